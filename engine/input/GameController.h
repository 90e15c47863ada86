#pragma once
#include <string>

union SDL_Event;

namespace engine {

enum class GamepadButton {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DPadUp, DPadDown, DPadLeft, DPadRight, Count
};
enum class GamepadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

// Game controllers through SDL, for the game to map to its own actions. Pads keep their number from
// connection until they are unplugged; a pad plugged in later takes the first free number. Sticks read
// -1..1 with y up, triggers 0..1, both inside a small dead zone as 0.
class GameController {
public:
    static constexpr int kMaxPads = 8;

    // Takes controller events (hot-plug, buttons, axes); true when the event was one. The window's event
    // pump hands it every event.
    static bool HandleEvent(const SDL_Event& event);

    static int connectedCount();
    static bool connected(int pad);
    static std::string name(int pad);

    static bool GetButton(int pad, GamepadButton button);
    static bool GetButtonDown(int pad, GamepadButton button);
    static bool GetButtonUp(int pad, GamepadButton button);
    static float GetAxis(int pad, GamepadAxis axis);

    static float deadZone();
    static void SetDeadZone(float value);

    // Feeds state without SDL (tests, scripted runs). Axis values are already in the -1..1 / 0..1 ranges.
    struct Driver {
        static int Connect(const std::string& name, int instanceId = -1);
        static void Disconnect(int pad);
        static void SetButton(int pad, GamepadButton button, bool down);
        static void SetAxis(int pad, GamepadAxis axis, float value);
        static void Reset();
    };
};

const char* GamepadButtonName(GamepadButton button);

}  // namespace engine
