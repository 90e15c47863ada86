/*
 * Keeps the state of up to kMaxPads game controllers and answers polls for it. HandleEvent turns
 * SDL events into Driver calls, and Driver alone writes pad state, so scripted input and real
 * devices take the same path. SDL names a device by instance id, which PadOfInstance maps to a
 * slot; the getters go through PadAt, which hides empty slots. Presses and releases are stored as
 * frame numbers, so nothing is cleared between frames, but Time's frame count must be current both
 * when events arrive and when the game asks.
 */
#include "engine/input/GameController.h"

#include <SDL.h>

#include <array>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

constexpr int kButtons = static_cast<int>(GamepadButton::Count);
constexpr int kAxes = static_cast<int>(GamepadAxis::Count);

// Slots are reused: connected decides whether the other fields mean anything, and Connect resets
// the whole struct before handing it out.
struct Pad {
    bool connected = false;
    int instanceId = -1;
    std::string name;
    std::array<bool, kButtons> held{};
    // Frame numbers of the last press and release; "down this frame" compares them with the frame count.
    std::array<int, kButtons> downFrame{};
    std::array<int, kButtons> upFrame{};
    std::array<float, kAxes> axes{};
};

struct State {
    std::array<Pad, GameController::kMaxPads> pads;
    float deadZone = 0.15f;
    // Frame -1 stands for "never". The zeros the arrays start with would equal a frame count of 0
    // and read as presses there.
    State() {
        for (Pad& p : pads) {
            p.downFrame.fill(-1);
            p.upFrame.fill(-1);
        }
    }
};
State& S() {
    static State state;
    return state;
}

// The one check on pad numbers: out of range or unplugged gives null, which the getters answer
// with false, 0 or an empty name.
Pad* PadAt(int pad) {
    if (pad < 0 || pad >= GameController::kMaxPads) return nullptr;
    Pad& p = S().pads[static_cast<size_t>(pad)];
    return p.connected ? &p : nullptr;
}

// Compares connected slots only, so an id left behind in an unplugged slot cannot match. If ids
// are shared, as with Driver::Connect's default of -1, the lowest slot wins.
int PadOfInstance(int instanceId) {
    for (int i = 0; i < GameController::kMaxPads; ++i) {
        const Pad& p = S().pads[static_cast<size_t>(i)];
        if (p.connected && p.instanceId == instanceId) return i;
    }
    return -1;
}

// Count and values outside the enum become -1, which callers must test before indexing an array.
int ButtonIndex(GamepadButton b) {
    int i = static_cast<int>(b);
    return i >= 0 && i < kButtons ? i : -1;
}

// Count is the answer for an SDL button with no counterpart here; HandleEvent drops it.
GamepadButton FromSdlButton(Uint8 b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: return GamepadButton::A;
        case SDL_CONTROLLER_BUTTON_B: return GamepadButton::B;
        case SDL_CONTROLLER_BUTTON_X: return GamepadButton::X;
        case SDL_CONTROLLER_BUTTON_Y: return GamepadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK: return GamepadButton::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE: return GamepadButton::Guide;
        case SDL_CONTROLLER_BUTTON_START: return GamepadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return GamepadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return GamepadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return GamepadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return GamepadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return GamepadButton::DPadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return GamepadButton::DPadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return GamepadButton::DPadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return GamepadButton::DPadRight;
        default: return GamepadButton::Count;
    }
}

// Takes SDL's device index, which serves only to open the device; from then on the instance id
// identifies it. The handle is not kept in the pad, since Close gets it back from SDL by that id.
void Open(int deviceIndex) {
    SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
    if (!gc) {
        Log::Warning(std::string("A game controller was plugged in but cannot be opened: ") + SDL_GetError());
        return;
    }
    int id = static_cast<int>(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc)));
    if (PadOfInstance(id) >= 0) return;  // SDL reports pads present at start-up again
    const char* n = SDL_GameControllerName(gc);
    int pad = GameController::Driver::Connect(n ? n : "Game controller", id);
    if (pad < 0) {
        // With no slot to hold it, nothing here would follow this device, so its handle is given
        // back at once.
        SDL_GameControllerClose(gc);
        Log::Warning("Too many game controllers; this one is ignored");
        return;
    }
    Log::Info("Game controller " + std::to_string(pad) + " connected: " + GameController::name(pad));
}

// Closes the SDL handle even when no slot holds the device, as the pad lookup and the handle
// lookup are independent.
void Close(int instanceId) {
    int pad = PadOfInstance(instanceId);
    if (SDL_GameController* gc = SDL_GameControllerFromInstanceID(static_cast<SDL_JoystickID>(instanceId))) {
        SDL_GameControllerClose(gc);
    }
    if (pad < 0) return;
    Log::Info("Game controller " + std::to_string(pad) + " disconnected");
    GameController::Driver::Disconnect(pad);
}

}  // namespace

const char* GamepadButtonName(GamepadButton button) {
    // The order must match GamepadButton, because the enum value is the index.
    static const char* const kNames[] = {"A",           "B",          "X",         "Y",           "Back",
                                         "Guide",       "Start",      "LeftStick", "RightStick",  "LeftShoulder",
                                         "RightShoulder", "DPadUp",   "DPadDown",  "DPadLeft",    "DPadRight"};
    int i = ButtonIndex(button);
    return i < 0 ? "None" : kNames[i];
}

bool GameController::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        // The same field means two things: a device index when a device is added, an instance id
        // when it is removed.
        case SDL_CONTROLLERDEVICEADDED: Open(e.cdevice.which); return true;
        case SDL_CONTROLLERDEVICEREMOVED: Close(e.cdevice.which); return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            int pad = PadOfInstance(e.cbutton.which);
            GamepadButton b = FromSdlButton(e.cbutton.button);
            // A button event from an unknown pad or button changes nothing, yet still counts as
            // handled.
            if (pad >= 0 && b != GamepadButton::Count) Driver::SetButton(pad, b, e.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            int pad = PadOfInstance(e.caxis.which);
            if (pad < 0) return true;
            // SDL axes run from -32768 to 32767, so one end gives -32768 / 32767, about -1.00003,
            // which the clamp brings back to -1.
            float v = static_cast<float>(e.caxis.value) / 32767.0f;
            v = v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX: Driver::SetAxis(pad, GamepadAxis::LeftX, v); break;
                case SDL_CONTROLLER_AXIS_LEFTY: Driver::SetAxis(pad, GamepadAxis::LeftY, -v); break;  // y up
                case SDL_CONTROLLER_AXIS_RIGHTX: Driver::SetAxis(pad, GamepadAxis::RightX, v); break;
                case SDL_CONTROLLER_AXIS_RIGHTY: Driver::SetAxis(pad, GamepadAxis::RightY, -v); break;
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT: Driver::SetAxis(pad, GamepadAxis::LeftTrigger, v); break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: Driver::SetAxis(pad, GamepadAxis::RightTrigger, v); break;
                default: break;
            }
            return true;
        }
        default: return false;
    }
}

int GameController::connectedCount() {
    int n = 0;
    for (const Pad& p : S().pads) n += p.connected ? 1 : 0;
    return n;
}

bool GameController::connected(int pad) { return PadAt(pad) != nullptr; }

std::string GameController::name(int pad) {
    Pad* p = PadAt(pad);
    return p ? p->name : std::string();
}

bool GameController::GetButton(int pad, GamepadButton b) {
    Pad* p = PadAt(pad);
    int i = ButtonIndex(b);
    return p && i >= 0 && p->held[static_cast<size_t>(i)];
}

// Stays true for the whole frame of the press, however often it is asked. A button pressed and
// released within one frame reports both down and up, while GetButton is already false.
bool GameController::GetButtonDown(int pad, GamepadButton b) {
    Pad* p = PadAt(pad);
    int i = ButtonIndex(b);
    return p && i >= 0 && p->downFrame[static_cast<size_t>(i)] == Time::frameCount();
}

bool GameController::GetButtonUp(int pad, GamepadButton b) {
    Pad* p = PadAt(pad);
    int i = ButtonIndex(b);
    return p && i >= 0 && p->upFrame[static_cast<size_t>(i)] == Time::frameCount();
}

// The dead zone is applied on reading, so changing it affects stored values at once. With 0.15, a
// stick at 0.1 reads 0, one at 0.575 reads (0.575 - 0.15) / 0.85 = 0.5, and one at -1 reads -1.
float GameController::GetAxis(int pad, GamepadAxis axis) {
    Pad* p = PadAt(pad);
    int i = static_cast<int>(axis);
    if (!p || i < 0 || i >= kAxes) return 0.0f;
    float v = p->axes[static_cast<size_t>(i)];
    float dz = S().deadZone;
    if (std::fabs(v) <= dz) return 0.0f;
    // Rescaled past the dead zone so that a stick still reaches 1 at its end.
    float sign = v < 0.0f ? -1.0f : 1.0f;
    return sign * (std::fabs(v) - dz) / (1.0f - dz);
}

float GameController::deadZone() { return S().deadZone; }
// The upper limit keeps 1 - deadZone, the divisor in GetAxis, from getting near zero.
void GameController::SetDeadZone(float value) { S().deadZone = value < 0.0f ? 0.0f : (value > 0.95f ? 0.95f : value); }

// Returns the lowest free slot, or -1 when all are taken: with pads 0 and 2 connected, the next
// one becomes 1.
int GameController::Driver::Connect(const std::string& padName, int instanceId) {
    for (int i = 0; i < kMaxPads; ++i) {
        Pad& p = S().pads[static_cast<size_t>(i)];
        if (p.connected) continue;
        // Wipes what the slot's previous pad left behind. This also zeroes the frame numbers,
        // hence the two fills after it.
        p = Pad{};
        p.downFrame.fill(-1);
        p.upFrame.fill(-1);
        p.connected = true;
        p.instanceId = instanceId;
        p.name = padName;
        return i;
    }
    return -1;
}

void GameController::Driver::Disconnect(int pad) {
    Pad* p = PadAt(pad);
    if (!p) return;
    // Buttons held at the moment of unplugging count as released.
    for (int i = 0; i < kButtons; ++i) {
        if (p->held[static_cast<size_t>(i)]) p->upFrame[static_cast<size_t>(i)] = Time::frameCount();
    }
    p->held.fill(false);
    p->axes.fill(0.0f);
    p->connected = false;
}

// Stamps a frame only when the held state changes. Down on frame 10 and again on frame 12, with no
// release between, leaves downFrame at 10.
void GameController::Driver::SetButton(int pad, GamepadButton b, bool down) {
    Pad* p = PadAt(pad);
    int i = ButtonIndex(b);
    if (!p || i < 0) return;
    auto k = static_cast<size_t>(i);
    if (down && !p->held[k]) p->downFrame[k] = Time::frameCount();
    if (!down && p->held[k]) p->upFrame[k] = Time::frameCount();
    // Written last, because both tests above need the previous state.
    p->held[k] = down;
}

// NaN and infinities are dropped and the last value stays; finite values are stored as given,
// without clamping.
void GameController::Driver::SetAxis(int pad, GamepadAxis axis, float value) {
    Pad* p = PadAt(pad);
    int i = static_cast<int>(axis);
    if (!p || i < 0 || i >= kAxes || !std::isfinite(value)) return;
    p->axes[static_cast<size_t>(i)] = value;
}

// Frees the slots and forgets presses, but carries the dead zone over as a setting.
void GameController::Driver::Reset() {
    float dz = S().deadZone;
    S() = State{};
    S().deadZone = dz;
}

}  // namespace engine
