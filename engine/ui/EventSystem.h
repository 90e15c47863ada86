#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/UiNavigator.h"

namespace engine {

// Turns the mouse and every touch into pointer events for the topmost UI element under them, across all
// canvases: enter and exit as the pointer moves over elements, down on press, up on release (to the element
// that took the press, wherever the release happens), click when released over that same element, and
// begin-drag, drag and end-drag once a pressed pointer moves. One event system runs at a time; the first
// canvas to appear makes one if the scene has none.
class EventSystem : public Behaviour {
public:
    static void Reflect(TypeBuilder<EventSystem>& t);

    // Pixels a pressed pointer must travel before a drag begins.
    int pixelDragThreshold = 10;

    static EventSystem* current();
    static EventSystem& EnsureExists();

    // The topmost UI element under a screen position (pixels, origin bottom-left); invalid when none.
    RaycastResult Raycast(Vector2 screenPosition);
    // Everything under the position, topmost first.
    std::vector<RaycastResult> RaycastAll(Vector2 screenPosition);
    // Whether the pointer (-1 the mouse, else a finger id) is over a UI element.
    bool IsPointerOverGameObject(int pointerId = -1) const;

    // Presses and releases a UI element by object path with a finger at its centre, as the input script's
    // press, release and click do. False when there is no such element.
    bool ScriptPress(const std::string& path);
    bool ScriptRelease(const std::string& path);

    // Reads this frame's pointers and sends their events, then lets the keys and controllers move the focus.
    // Update calls it.
    void Process();
    UiNavigator& navigator() { return navigator_; }

    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void ProcessPointer(int id, Vector2 position, bool pressed, bool released, bool touch);
    void Press(PointerEventData& data, GameObject* over);
    void Release(PointerEventData& data, GameObject* over, bool touch);
    void Drag(PointerEventData& data);
    static void HandleEnterExit(PointerEventData& data, GameObject* newEnter);

    std::map<int, PointerEventData> pointers_;
    struct ScriptedFinger {
        int fingerId = 0;
        Vector2 position;
    };
    std::map<std::string, ScriptedFinger> scripted_;
    std::map<int, std::string> scriptedPaths_;  // finger id -> path, to report presses that hit something else
    int nextScriptFinger_ = 1 << 20;
    UiNavigator navigator_{*this};
};

}  // namespace engine
