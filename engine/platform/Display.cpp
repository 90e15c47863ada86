/*
 * Opens the window, passes its events to Input and brings each frame to the screen, with the state
 * held in one static DisplayState. A frame takes one of two paths: LockFrame hands out the
 * texture's own pixels to draw into, or SetFrame names a buffer that ShowFrame copies during
 * Present. Present then holds the pace, by vsync or by sleeping. Init comes first, and Shutdown
 * can undo it from a half-finished state. Headless, PumpEvents and LockFrame return early and
 * Present only looks at the screenshot key.
 */
#include "engine/platform/Display.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/input/GameController.h"
#include "engine/input/Input.h"
#include "engine/platform/PicturesFolder.h"
#include "engine/platform/PngWriter.h"
#include "engine/render/RenderWorkers.h"
#include "engine/storage/PlayerPrefs.h"

namespace engine {
namespace {

// The frame whose present starts the game controllers (a sixth of a second in; see Init).
constexpr int kControllersAtPresent = 10;

// Shutdown destroys the window, renderer and texture and then resets the whole struct to these
// defaults. The frame pointer is only borrowed from the caller and is not freed here.
struct DisplayState {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    // The window's copy of the frame, made again when the frame's size changes.
    SDL_Texture* texture = nullptr;
    int textureW = 0;
    int textureH = 0;
    uint32_t* locked = nullptr;  // the texture's pixels while LockFrame holds them
    // Stays set after the unlock, so that FitTexture can still tell whether the current frame
    // lives inside the texture it is about to destroy.
    uint32_t* texturePixels = nullptr;  // where they were last locked
    // The frame as SetFrame handed it over.
    const uint32_t* frame = nullptr;
    int frameW = 0;
    int frameH = 0;
    int width = 1280;
    int height = 720;
    bool headless = true;
    bool initialized = false;
    bool sdlVideo = false;
    bool controllers = false;  // SDL's game controller subsystem, started once the first frames are shown
    bool fullscreen = false;
    bool vsync = false;
    int windowedW = 0;  // the window's size in points while not fullscreen, to store and to come back to
    int windowedH = 0;
    // Frame pacing: the next present's earliest time, and how fast vsync presents really return.
    std::chrono::steady_clock::time_point nextFrame{};
    std::chrono::steady_clock::time_point lastPresent{};
    // Starts at a normal 60 Hz interval, so it takes a run of quick presents, not a single one, to
    // make vsync look broken.
    double presentAverage = 1.0 / 60.0;
    int presents = 0;
};
// Held apart from DisplayState because Shutdown clears that one, and Init itself may call
// Shutdown; the choice has to outlive both.
struct WindowMemory {
    bool remember = false;
    bool sizeFromPrefs = true;
};
WindowMemory& Memory() {
    static WindowMemory memory;
    return memory;
}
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
        // Both Enter keys arrive as Return, so Alt with the keypad's Enter toggles fullscreen too.
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Return;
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
    // The ranges below rely on KeyCode listing letters, digits and function keys consecutively in
    // SDL's order: SDLK_c is 2 past SDLK_a and becomes A + 2.
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    return KeyCode::None;
}

void StoreWindowState() {
    DisplayState& s = S();
    if (!Memory().remember || !s.window) return;
    PlayerPrefs::SetInt(Display::kPrefFullscreen, s.fullscreen ? 1 : 0);
    // The size stored is the windowed one even while fullscreen, so leaving fullscreen in a later
    // run does not give a window as large as the display.
    if (s.windowedW > 0 && s.windowedH > 0) {
        PlayerPrefs::SetInt(Display::kPrefWidth, s.windowedW);
        PlayerPrefs::SetInt(Display::kPrefHeight, s.windowedH);
    }
}

}  // namespace

void Display::SetRememberWindow(bool remember, bool sizeFromPrefs) { Memory() = {remember, sizeFromPrefs}; }

void Display::CheckedWindowSize(int storedW, int storedH, int displayW, int displayH, int defaultW, int defaultH,
                                int* w, int* h) {
    // A display size of zero or less means unknown and sets no limit. Width and height stand or
    // fall together: a stored 1600x900 on a 1366x768 display gives the default for both, not a
    // mix.
    bool fits = storedW > 0 && storedH > 0 && (displayW <= 0 || storedW <= displayW) && (displayH <= 0 || storedH <= displayH);
    *w = fits ? storedW : defaultW;
    *h = fits ? storedH : defaultH;
}

Vector2 Display::WindowPointToPixel(int x, int y, int windowW, int windowH, int pixelW, int pixelH) {
    const float sx = windowW > 0 ? static_cast<float>(pixelW) / static_cast<float>(windowW) : 1.0f;
    const float sy = windowH > 0 ? static_cast<float>(pixelH) / static_cast<float>(windowH) : 1.0f;
    // With a 1280x720 window on 2560x1440 pixels the scale is 2, so the point (100, 20) becomes
    // (200, 1400): y is scaled first and then measured from the bottom.
    return {static_cast<float>(x) * sx, static_cast<float>(pixelH) - static_cast<float>(y) * sy};
}

bool Display::Init(int width, int height, bool headless, const std::string& title, std::string* error) {
    DisplayState& s = S();
    if (s.initialized) Shutdown();
    s.width = width;
    s.height = height;
    s.headless = headless;
    // The SDL error is read before Shutdown, whose own SDL calls could replace it. Shutdown then
    // releases whatever had been made so far.
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + SDL_GetError();
        Shutdown();
        return false;
    };
    // Headless, nothing is made: the frame the game draws is all there is to see (and screenshot).
    if (!headless) {
        // Game controllers start with the kControllersAtPresent-th frame instead: looking for them walks the
        // system's device lists, which the first frame need not wait for (pads present then are announced as
        // plugged in when the subsystem starts).
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            return fail("cannot start SDL video");
        }
        // Set as soon as the subsystem runs, so that a failure further down still shuts it off.
        s.sdlVideo = true;
        // Without any display SDL settles for a driver that shows nothing; unless asked for, that is no window.
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
            // Gives fail a reason to report, since SDL itself saw no error here.
            SDL_SetError("no display to open a window on");
            return fail("no window");
        }
        // Stops SDL from turning touches into mouse events and the other way round. PumpEvents
        // handles both kinds, so one tap would otherwise count twice.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        if (Memory().remember) {
            SDL_Rect usable{0, 0, 0, 0};
            // Zero bounds make CheckedWindowSize skip the display limit instead of refusing every
            // stored size.
            if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 0, 0};
            if (Memory().sizeFromPrefs) {
                // The defaults go in by value and the result comes back through the pointers, so
                // width and height can be both at once.
                CheckedWindowSize(PlayerPrefs::GetInt(kPrefWidth, width), PlayerPrefs::GetInt(kPrefHeight, height),
                                  usable.w, usable.h, width, height, &width, &height);
            }
            s.fullscreen = PlayerPrefs::GetInt(kPrefFullscreen, 0) == 1;
        }
        Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
        if (s.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        s.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
        if (!s.window) return fail("cannot open the window");
        SDL_SetWindowMinimumSize(s.window, 320, 180);
        // Fullscreen has the display's size; the windowed size is the one asked for, to come back to.
        s.windowedW = width;
        s.windowedH = height;
        s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC |
                                                          SDL_RENDERER_TARGETTEXTURE);
        // The fallback does not ask for vsync, so Present normally paces the frames itself with
        // this renderer.
        if (!s.renderer) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        if (!s.renderer) return fail("cannot make a renderer");
        SDL_RendererInfo info{};
        // Asks what the renderer really got, since the flags passed at creation are a request.
        s.vsync = SDL_GetRendererInfo(s.renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        if (!s.vsync) Log::Info("The display offers no vsync; frames are paced at 60 per second");
        // Writes back the size really used, which replaces a stored one that was refused.
        StoreWindowState();
        int w = width, h = height;
        // The output can have more pixels than the window has points; w and h start at the
        // requested size in case the query fails.
        SDL_GetRendererOutputSize(s.renderer, &w, &h);
        s.width = w;
        s.height = h;
    }
    s.initialized = true;
    return true;
}

void Display::Shutdown() {
    DisplayState& s = S();
    // Taken down in reverse order of making: the texture belongs to the renderer and the renderer
    // to the window. Each step tests its own handle, so this works after a partial Init and when
    // called twice.
    if (s.locked) SDL_UnlockTexture(s.texture);
    if (s.texture) SDL_DestroyTexture(s.texture);
    if (s.renderer) SDL_DestroyRenderer(s.renderer);
    if (s.window) SDL_DestroyWindow(s.window);
    if (s.controllers) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (s.sdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    // Has to come before the reset below, which clears the window pointer this tests and the sizes
    // it stores.
    StoreWindowState();
    // The last size outlives the reset, so width() and height() keep answering with it after a
    // shutdown.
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

bool Display::fullscreen() { return S().fullscreen; }
bool Display::vsync() { return S().vsync; }

void Display::SetFullscreen(bool on) {
    DisplayState& s = S();
    if (!s.window || on == s.fullscreen) return;
    if (SDL_SetWindowFullscreen(s.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning(std::string("Fullscreen cannot be changed: ") + SDL_GetError());
        return;
    }
    // Changed only once SDL has agreed, so the flag and the preference never record a switch that
    // failed.
    s.fullscreen = on;
    // Without a window manager nothing restores the old size by itself.
    if (!on && s.windowedW > 0) SDL_SetWindowSize(s.window, s.windowedW, s.windowedH);
    // Taken at once, so the size is right before the next PumpEvents sees the resize event.
    SDL_GetRendererOutputSize(s.renderer, &s.width, &s.height);
    StoreWindowState();
}

bool Display::PumpEvents() {
    DisplayState& s = S();
    // Without a window nobody can ask to close it, so the game keeps running.
    if (!s.window) return true;
    bool open = true;
    // Window events come in points; the game works in the renderer's pixels.
    int ww = 0, wh = 0;
    SDL_GetWindowSize(s.window, &ww, &wh);
    auto pixel = [&](int x, int y) { return WindowPointToPixel(x, y, ww, wh, s.width, s.height); };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            // The loop goes on after a quit, so the events queued behind it still reach Input.
            case SDL_QUIT: open = false; break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Auto-repeat is dropped, so a held key arrives as a single press.
                if (!e.key.repeat) Input::Driver::SetKey(MapKey(e.key.keysym.sym), e.type == SDL_KEYDOWN);
                break;
            }
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID) Input::Driver::SetMousePosition(pixel(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID) {
                    // The position goes first, so the click lands where the button changed even if
                    // no motion event came before it.
                    Input::Driver::SetMousePosition(pixel(e.button.x, e.button.y));
                    // The left button is 0 and the right one 1; the middle and any extra buttons
                    // all become 2.
                    int button = e.button.button == SDL_BUTTON_LEFT ? 0 : (e.button.button == SDL_BUTTON_RIGHT ? 1 : 2);
                    Input::Driver::SetMouseButton(button, e.type == SDL_MOUSEBUTTONDOWN);
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // SDL gives finger positions as fractions from the top-left. At 1280x720 the
                // finger (0.25, 0.25) becomes (320, 540).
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
                    // Both this state and SDL must say windowed; otherwise the size of the whole
                    // display would be kept as the size to come back to.
                    if (!s.fullscreen && !(SDL_GetWindowFlags(s.window) & SDL_WINDOW_FULLSCREEN)) {
                        SDL_GetWindowSize(s.window, &s.windowedW, &s.windowedH);
                    }
                    StoreWindowState();
                }
                break;
            default:
                // The audio device is asked first, and controllers see only what it did not take.
                if (!AudioDevice::HandleEvent(e)) GameController::HandleEvent(e);
                break;
        }
    }
    return open;
}

void Display::SetFrame(const uint32_t* pixels, int width, int height) {
    DisplayState& s = S();
    // One bad argument clears all three fields, so a frame that is not null has a positive size
    // wherever it is read.
    const bool any = pixels && width > 0 && height > 0;
    s.frame = any ? pixels : nullptr;
    s.frameW = any ? width : 0;
    s.frameH = any ? height : 0;
}

namespace {

// The frame's one copy on its way to the window: into the streaming texture, in bands on the render workers,
// then drawn over the whole output.
bool FitTexture(DisplayState& s, int w, int h) {
    if (s.texture && s.textureW == w && s.textureH == h) return true;
    if (s.locked) SDL_UnlockTexture(s.texture);
    s.locked = nullptr;
    // A frame drawn into the old texture goes with it.
    if (s.frame && s.frame == s.texturePixels) s.frame = nullptr;
    s.texturePixels = nullptr;
    if (s.texture) SDL_DestroyTexture(s.texture);
    // Zero until the new texture exists, so a failed creation leaves no stale size behind.
    s.textureW = s.textureH = 0;
    s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!s.texture) {
        // Reported once per run, because a failure here would likely come back with each frame.
        static bool reported = false;
        if (!reported) Log::Error(std::string("Cannot show the frame: ") + SDL_GetError());
        reported = true;
        return false;
    }
    // Pixels replace what is below them, whatever their alpha byte holds.
    SDL_SetTextureBlendMode(s.texture, SDL_BLENDMODE_NONE);
    s.textureW = w;
    s.textureH = h;
    return true;
}

// Puts the frame on the renderer without presenting it. Pixels drawn in place win over a SetFrame
// buffer; with neither, nothing is drawn.
void ShowFrame(DisplayState& s) {
    if (s.locked) {
        // Drawn in place: nothing to copy.
        SDL_UnlockTexture(s.texture);
        // The pixel pointer ends with the unlock, and clearing it makes the next LockFrame lock
        // again.
        s.locked = nullptr;
        SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
        return;
    }
    if (!s.frame || !FitTexture(s, s.frameW, s.frameH)) return;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(s.texture, nullptr, &pixels, &pitch) == 0) {
        const int rows = s.frameH;
        const size_t rowBytes = static_cast<size_t>(s.frameW) * 4;
        // At least 32 rows to a band, so small frames are not split for nothing: 720 rows allow 22
        // bands, cut to the worker count, while 20 rows give 0, raised to 1.
        const int bands = std::max(1, std::min(RenderWorkers::count(), rows / 32));
        // Bands write separate rows and need no lock among themselves, but Run must not return
        // before all are done, since the texture is unlocked right after.
        RenderWorkers::Run(bands, [&](int band) {
            // Each band ends where the next begins, so uneven divisions lose no row: 100 rows in 3
            // bands give 0-32, 33-65 and 66-99.
            for (int y = rows * band / bands; y < rows * (band + 1) / bands; ++y) {
                // Copied row by row because the texture's rows may be padded to the pitch, while
                // the frame's rows are packed.
                std::memcpy(static_cast<uint8_t*>(pixels) + static_cast<size_t>(y) * static_cast<size_t>(pitch),
                            s.frame + static_cast<size_t>(y) * static_cast<size_t>(s.frameW), rowBytes);
            }
        });
        SDL_UnlockTexture(s.texture);
    } else {
        SDL_UpdateTexture(s.texture, nullptr, s.frame, s.frameW * 4);
    }
    SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
}

}  // namespace

uint32_t* Display::LockFrame(int width, int height) {
    DisplayState& s = S();
    if (!s.renderer || !s.window || width <= 0 || height <= 0) return nullptr;
    // A second call at the same size before Present gives the same pixels again. Another size goes
    // through FitTexture, which unlocks and replaces the texture.
    if (s.locked && s.textureW == width && s.textureH == height) return s.locked;
    if (!FitTexture(s, width, height)) return nullptr;
    void* pixels = nullptr;
    int pitch = 0;
    // SDL locks a texture for writing only and does not promise the old contents, so the caller
    // has to draw the whole frame.
    if (SDL_LockTexture(s.texture, nullptr, &pixels, &pitch) != 0) return nullptr;
    // The caller gets a bare pointer and no pitch, so padded rows are refused: a width of 100
    // needs a pitch of exactly 400 bytes.
    if (pitch != width * 4) {
        SDL_UnlockTexture(s.texture);
        return nullptr;
    }
    s.locked = s.texturePixels = static_cast<uint32_t*>(pixels);
    return s.locked;
}

uint32_t* Display::lockedFrame() { return S().locked; }

void Display::Present() {
    DisplayState& s = S();
    // Comes before ShowFrame, because the frame may be the locked texture's own pixels, which are
    // gone after the unlock. It also comes before the window test, so that it works headless.
    if (Input::GetKeyDown(KeyCode::F12) && s.initialized) SavePlayerScreenshot();
    if (!s.renderer || !s.window) return;
    ShowFrame(s);
    // Read from Input rather than the raw events, so scripted runs can toggle too.
    const bool alt = Input::GetKey(KeyCode::LeftAlt) || Input::GetKey(KeyCode::RightAlt);
    if (Input::GetKeyDown(KeyCode::F11) || (alt && Input::GetKeyDown(KeyCode::Return))) SetFullscreen(!s.fullscreen);
    using Clock = std::chrono::steady_clock;
    SDL_RenderPresent(s.renderer);
    Clock::time_point now = Clock::now();
    // The first present has no earlier one to measure from.
    if (s.vsync && s.presents > 0) {
        // A driver can claim vsync and still return at once (some virtual and remote displays): watch it.
        double took = std::chrono::duration<double>(now - s.lastPresent).count();
        // A moving average where each interval weighs 5 percent. The 0.1 s cap means that one long
        // stall raises it by at most 5 ms.
        s.presentAverage += (std::min(took, 0.1) - s.presentAverage) * 0.05;
        // After 120 presents, an average under 5 ms turns vsync off, and it stays off until the
        // next Init.
        if (s.presents > 120 && s.presentAverage < 1.0 / 200.0) {
            s.vsync = false;
            Log::Info("The display does not wait for vsync; frames are paced at 60 per second");
        }
    }
    ++s.presents;
    // The exact match gives a single attempt; a failure is logged once and not tried again with
    // later frames.
    if (s.presents == kControllersAtPresent && s.sdlVideo && !s.controllers) {
        s.controllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        if (!s.controllers) Log::Warning(std::string("Game controllers cannot be used: ") + SDL_GetError());
    }
    if (!s.vsync) {
        const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
        // Deadlines advance by whole steps, so sleep jitter does not add up; a long stall starts afresh.
        if (s.nextFrame == Clock::time_point{} || now - s.nextFrame > step * 4) s.nextFrame = now;
        // One step past the last deadline, or past now after a restart. If that moment has already
        // gone, sleep_until returns at once and the loop catches up; only a lag of more than four
        // steps, about 67 ms, drops the old schedule.
        s.nextFrame += step;
        std::this_thread::sleep_until(s.nextFrame);
        now = Clock::now();
    }
    // Taken after any sleep, so the next interval runs from the end of one Present to the next
    // one's return from SDL.
    s.lastPresent = now;
}

std::string Display::SavePlayerScreenshot() {
    std::string folder = PicturesFolder::Find(Application::persistentDataPath());
    std::error_code ec;
    // An error here is not reported on its own; if the folder cannot be used, writing the file
    // below fails and says so.
    std::filesystem::create_directories(folder, ec);
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string path = folder + "/bramblix-" + stamp + ".png";
    // The stamp counts whole seconds, so a second picture within the same second gets "-2", the
    // next "-3", and no earlier one is overwritten.
    for (int n = 2; std::filesystem::exists(path, ec); ++n) path = folder + "/bramblix-" + stamp + "-" + std::to_string(n) + ".png";
    std::string error;
    if (!SaveScreenshot(path, &error)) {
        Log::Warning("Screenshot not written: " + error);
        return {};
    }
    Log::Info("Screenshot saved to " + path);
    return path;
}

bool Display::SaveScreenshot(const std::string& path, std::string* error) {
    DisplayState& s = S();
    if (!s.initialized) {
        if (error) *error = "nothing to capture: no display";
        return false;
    }
    // Before any frame: a black picture of the display's size.
    if (!s.frame) return WritePngRgb(path, nullptr, s.width, s.height, s.width, error);
    return WritePngRgb(path, s.frame, s.frameW, s.frameH, s.frameW, error);
}

namespace {
// Zero means no override, in which case Screen reports the display's real size.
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
// Each side is overridden on its own, and passing 0 for one gives the real size back.
void Screen::SetSizeForTests(int width, int height) {
    TestW() = width;
    TestH() = height;
}

}  // namespace engine
