#pragma once
#include <string>
#include <vector>

#include "engine/math/Vector.h"

namespace engine {

enum class KeyCode {
    None,
    LeftArrow, RightArrow, UpArrow, DownArrow,
    Escape, Space, Return, Backspace, Tab,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

// "RightArrow" -> KeyCode::RightArrow; None when unknown.
KeyCode KeyCodeFromName(const std::string& name);
const char* KeyCodeName(KeyCode key);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;       // pixels, origin at the bottom-left of the screen
    Vector2 deltaPosition;  // since the last frame
    float deltaTime = 0.0f;
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
};

// Keyboard, mouse and touch state for this frame. Positions are in pixels with the origin at the bottom-left
// (y up), like world and UI coordinates. Touches come only from the touch screen (or a script's touch entries);
// the mouse synthesises no touches.
class Input {
public:
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // Takes this frame's press of the key: whoever acted on it says so, and later readers this frame see no
    // press (Escape that closed a popup must not also restart the level under it). The key stays held.
    static void UseKeyDown(KeyCode key);
    static bool anyKey();
    static bool anyKeyDown();

    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mousePosition();
    static bool mousePresent();

    static int touchCount();
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();

    // Fed by the platform's events or by the input script, at the start of a frame.
    struct Driver {
        static void BeginFrame(float unscaledDeltaTime);
        static void SetKey(KeyCode key, bool down);
        static void SetMouseButton(int button, bool down);
        static void SetMousePosition(Vector2 position);
        static void TouchDown(int fingerId, Vector2 position);
        static void TouchMove(int fingerId, Vector2 position);
        static void TouchUp(int fingerId, Vector2 position, bool canceled = false);
        static void Reset();
    };
};

}  // namespace engine
