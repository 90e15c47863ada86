/*
 * Holds keyboard, mouse and touch state in one static InputState, written by Driver and read by
 * the Input getters. A frame starts with Driver::BeginFrame, which clears the one-frame press and
 * release flags and ages the touches. The Driver setters then compare new state with held state
 * and raise those flags. Calling BeginFrame after the setters would erase the frame's presses
 * before the game could read them.
 */
#include "engine/input/Input.h"

#include <array>
#include <cstring>

namespace engine {
namespace {

constexpr int kKeys = static_cast<int>(KeyCode::Count);
constexpr int kButtons = 3;

// held lasts until a release arrives; down and up mark changes since BeginFrame. Index 0 of the
// key arrays belongs to KeyCode::None and is never set.
struct InputState {
    std::array<bool, kKeys> held{};
    std::array<bool, kKeys> down{};
    std::array<bool, kKeys> up{};
    std::array<bool, kButtons> mouseHeld{};
    std::array<bool, kButtons> mouseDown{};
    std::array<bool, kButtons> mouseUp{};
    Vector2 mouse;
    bool mouseSeen = false;
    std::vector<Touch> touches;
    std::vector<Vector2> lastPositions;  // per touch, at the previous frame
    float frameStep = 0.0f;
};
InputState& S() {
    static InputState state;
    return state;
}

const char* const kNames[] = {
    "None",
    "LeftArrow", "RightArrow", "UpArrow", "DownArrow",
    "Escape", "Space", "Return", "Backspace", "Tab",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V",
    "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
};
// Catches a name missing or added, but not two names swapped: the order has to follow KeyCode by
// hand.
static_assert(sizeof(kNames) / sizeof(kNames[0]) == kKeys);

// Folds None, Count and out-of-range values into 0, so the result is a valid index and also tests
// as false.
int K(KeyCode key) {
    int k = static_cast<int>(key);
    return (k > 0 && k < kKeys) ? k : 0;
}

// Skips finished touches, so a finger that lifts and lands again within one frame gets a second
// entry. The pointer goes into the vector and is good only until touches is next changed in size
// or replaced.
Touch* FindTouch(int fingerId) {
    for (Touch& t : S().touches) {
        if (t.fingerId == fingerId && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return &t;
    }
    return nullptr;
}

}  // namespace

// Matching is case-sensitive. The search starts at 1, so "None" and an unknown name give the same
// result.
KeyCode KeyCodeFromName(const std::string& name) {
    for (int i = 1; i < kKeys; ++i) {
        if (name == kNames[i]) return static_cast<KeyCode>(i);
    }
    return KeyCode::None;
}

const char* KeyCodeName(KeyCode key) { return kNames[K(key)]; }

bool Input::GetKey(KeyCode key) { return K(key) && S().held[static_cast<size_t>(K(key))]; }
bool Input::GetKeyDown(KeyCode key) { return K(key) && S().down[static_cast<size_t>(K(key))]; }
bool Input::GetKeyUp(KeyCode key) { return K(key) && S().up[static_cast<size_t>(K(key))]; }
// Since held stays set, a repeated SetKey(key, true) raises no new press until the key has been
// released.
void Input::UseKeyDown(KeyCode key) {
    if (K(key)) S().down[static_cast<size_t>(K(key))] = false;
}
// Mouse buttons count as keys here; touches do not.
bool Input::anyKey() {
    for (bool h : S().held) if (h) return true;
    for (bool h : S().mouseHeld) if (h) return true;
    return false;
}
bool Input::anyKeyDown() {
    for (bool d : S().down) if (d) return true;
    for (bool d : S().mouseDown) if (d) return true;
    return false;
}

bool Input::GetMouseButton(int b) { return b >= 0 && b < kButtons && S().mouseHeld[static_cast<size_t>(b)]; }
bool Input::GetMouseButtonDown(int b) { return b >= 0 && b < kButtons && S().mouseDown[static_cast<size_t>(b)]; }
bool Input::GetMouseButtonUp(int b) { return b >= 0 && b < kButtons && S().mouseUp[static_cast<size_t>(b)]; }
Vector2 Input::mousePosition() { return S().mouse; }
bool Input::mousePresent() { return S().mouseSeen; }

int Input::touchCount() { return static_cast<int>(S().touches.size()); }
// An index out of range gives a default Touch, whose phase is Began, so compare with touchCount
// first.
Touch Input::GetTouch(int index) {
    const auto& t = S().touches;
    return index >= 0 && index < static_cast<int>(t.size()) ? t[static_cast<size_t>(index)] : Touch{};
}
const std::vector<Touch>& Input::touches() { return S().touches; }

void Input::Driver::BeginFrame(float unscaledDeltaTime) {
    InputState& s = S();
    s.down.fill(false);
    s.up.fill(false);
    s.mouseDown.fill(false);
    s.mouseUp.fill(false);
    // Ended touches are seen for one frame, then go; the rest become stationary until they move again.
    std::vector<Touch> kept;
    for (Touch& t : s.touches) {
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
        t.deltaTime = unscaledDeltaTime;
        kept.push_back(t);
    }
    s.touches = std::move(kept);
    s.frameStep = unscaledDeltaTime;
}

// Flags are raised only on a change, so key repeat makes no further presses. Down and up within
// one frame leave both flags set and held false.
void Input::Driver::SetKey(KeyCode key, bool isDown) {
    int k = K(key);
    if (!k) return;
    InputState& s = S();
    auto i = static_cast<size_t>(k);
    if (isDown && !s.held[i]) s.down[i] = true;
    if (!isDown && s.held[i]) s.up[i] = true;
    s.held[i] = isDown;
}

void Input::Driver::SetMouseButton(int button, bool isDown) {
    if (button < 0 || button >= kButtons) return;
    InputState& s = S();
    auto i = static_cast<size_t>(button);
    if (isDown && !s.mouseHeld[i]) s.mouseDown[i] = true;
    if (!isDown && s.mouseHeld[i]) s.mouseUp[i] = true;
    s.mouseHeld[i] = isDown;
    // Stays true until Reset; a click or a position is enough to show there is a mouse.
    s.mouseSeen = true;
}

void Input::Driver::SetMousePosition(Vector2 position) {
    S().mouse = position;
    S().mouseSeen = true;
}

void Input::Driver::TouchDown(int fingerId, Vector2 position) {
    // A second down for a finger still on the screen is ignored, keeping one active touch per
    // finger.
    if (FindTouch(fingerId)) return;
    Touch t;
    t.fingerId = fingerId;
    t.position = position;
    t.phase = TouchPhase::Began;
    t.deltaTime = S().frameStep;
    S().touches.push_back(t);
}

void Input::Driver::TouchMove(int fingerId, Vector2 position) {
    Touch* t = FindTouch(fingerId);
    if (!t) return;
    // Adds up the moves of a frame: x going 100, 110, 125 gives 10 + 15 = 25. The delta must be
    // taken before position is overwritten.
    t->deltaPosition = t->deltaPosition + (position - t->position);
    t->position = position;
    // Began outlasts moves in the same frame, or readers would miss the start of the touch.
    if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
}

void Input::Driver::TouchUp(int fingerId, Vector2 position, bool canceled) {
    Touch* t = FindTouch(fingerId);
    if (!t) return;
    t->deltaPosition = t->deltaPosition + (position - t->position);
    t->position = position;
    // Overwrites even Began, so a touch that starts and ends in one frame is seen only as
    // finished.
    t->phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
}

// Held keys and buttons vanish without raising their up flags.
void Input::Driver::Reset() { S() = InputState{}; }

}  // namespace engine
