#pragma once
#include "engine/object/Behaviour.h"
#include "engine/reflect/Reflect.h"

namespace engine {

// Fades, disables or lets pointers through a whole branch of UI at once (popups fading in, panels locked
// while they animate). Groups multiply down the hierarchy until one ignores its parents.
class CanvasGroup : public Behaviour {
public:
    static void Reflect(TypeBuilder<CanvasGroup>& t);

    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // The combined effect of every enabled group on the object and above it.
    static float AlphaAt(const GameObject* object);
    static bool InteractableAt(const GameObject* object);
    static bool BlocksRaycastsAt(const GameObject* object);
};

}  // namespace engine
