#include "engine/platform/Display.h"

#include <SDL.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/input/GameController.h"
#include "engine/input/Input.h"
#include "engine/platform/PngWriter.h"

namespace engine {
namespace {

struct DisplayState {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;
    int width = 1280;
    int height = 720;
    bool headless = true;
    bool initialized = false;
    bool sdlVideo = false;
};
DisplayState& S() {
    static DisplayState state;
    return state;
}

KeyCode MapKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_RETURN: return KeyCode::Return;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_RALT: return KeyCode::RightAlt;
        default: break;
    }
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    return KeyCode::None;
}

}  // namespace

bool Display::Init(int width, int height, bool headless, const std::string& title, std::string* error) {
    DisplayState& s = S();
    if (s.initialized) Shutdown();
    s.width = width;
    s.height = height;
    s.headless = headless;
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + SDL_GetError();
        Shutdown();
        return false;
    };
    if (headless) {
        s.surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!s.surface) return fail("cannot make the headless surface");
        s.renderer = SDL_CreateSoftwareRenderer(s.surface);
        if (!s.renderer) return fail("cannot make the software renderer");
    } else {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
            return fail("cannot start SDL video");
        }
        s.sdlVideo = true;
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        s.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                    SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!s.window) return fail("cannot open the window");
        s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC |
                                                          SDL_RENDERER_TARGETTEXTURE);
        if (!s.renderer) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        if (!s.renderer) return fail("cannot make a renderer");
        int w = width, h = height;
        SDL_GetRendererOutputSize(s.renderer, &w, &h);
        s.width = w;
        s.height = h;
    }
    SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_BLEND);
    s.initialized = true;
    return true;
}

void Display::Shutdown() {
    DisplayState& s = S();
    if (s.renderer) SDL_DestroyRenderer(s.renderer);
    if (s.surface) SDL_FreeSurface(s.surface);
    if (s.window) SDL_DestroyWindow(s.window);
    if (s.sdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    int w = s.width, h = s.height;
    s = DisplayState{};
    s.width = w;
    s.height = h;
}

bool Display::initialized() { return S().initialized; }
bool Display::headless() { return S().headless; }
SDL_Renderer* Display::renderer() { return S().renderer; }
SDL_Window* Display::window() { return S().window; }
int Display::width() { return S().width; }
int Display::height() { return S().height; }

bool Display::PumpEvents() {
    DisplayState& s = S();
    if (!s.window) return true;
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: open = false; break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (!e.key.repeat) Input::Driver::SetKey(MapKey(e.key.keysym.sym), e.type == SDL_KEYDOWN);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID) {
                    Input::Driver::SetMousePosition({static_cast<float>(e.motion.x),
                                                     static_cast<float>(s.height - e.motion.y)});
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID) {
                    Input::Driver::SetMousePosition({static_cast<float>(e.button.x),
                                                     static_cast<float>(s.height - e.button.y)});
                    int button = e.button.button == SDL_BUTTON_LEFT ? 0 : (e.button.button == SDL_BUTTON_RIGHT ? 1 : 2);
                    Input::Driver::SetMouseButton(button, e.type == SDL_MOUSEBUTTONDOWN);
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                Vector2 p{e.tfinger.x * static_cast<float>(s.width), (1.0f - e.tfinger.y) * static_cast<float>(s.height)};
                int id = static_cast<int>(e.tfinger.fingerId);
                if (e.type == SDL_FINGERDOWN) Input::Driver::TouchDown(id, p);
                else if (e.type == SDL_FINGERMOTION) Input::Driver::TouchMove(id, p);
                else Input::Driver::TouchUp(id, p);
                break;
            }
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    SDL_GetRendererOutputSize(s.renderer, &s.width, &s.height);
                }
                break;
            default: GameController::HandleEvent(e); break;
        }
    }
    return open;
}

void Display::Present() {
    if (S().renderer && S().window) SDL_RenderPresent(S().renderer);
}

bool Display::SaveScreenshot(const std::string& path, std::string* error) {
    DisplayState& s = S();
    if (!s.renderer) {
        if (error) *error = "nothing to capture: no renderer";
        return false;
    }
    std::vector<unsigned char> pixels(static_cast<size_t>(s.width) * static_cast<size_t>(s.height) * 4);
    if (SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, pixels.data(), s.width * 4) != 0) {
        if (error) *error = std::string("cannot read the frame: ") + SDL_GetError();
        return false;
    }
    // Opaque screenshots: the frame's alpha channel means nothing to a viewer.
    return WritePngRgb(path, pixels.data(), s.width, s.height, error);
}

namespace {
int& TestW() {
    static int w = 0;
    return w;
}
int& TestH() {
    static int h = 0;
    return h;
}
}  // namespace

int Screen::width() { return TestW() > 0 ? TestW() : Display::width(); }
int Screen::height() { return TestH() > 0 ? TestH() : Display::height(); }
void Screen::SetSizeForTests(int width, int height) {
    TestW() = width;
    TestH() = height;
}

}  // namespace engine
