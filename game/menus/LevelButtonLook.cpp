/*
 * Checks each frame whether the button can be used and matches the face sprite and the number to
 * it, so whatever locks or unlocks the button need not notify this component.
 */
#include "game/menus/LevelButtonLook.h"

#include "engine/object/GameObject.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"

void LevelButtonLook::Reflect(engine::TypeBuilder<LevelButtonLook>& t) {
    t.Field("button", &LevelButtonLook::button)
        .Field("face", &LevelButtonLook::face)
        .Field("usableSprite", &LevelButtonLook::usableSprite)
        .Field("lockedSprite", &LevelButtonLook::lockedSprite)
        .Field("number", &LevelButtonLook::number);
}

void LevelButtonLook::LateUpdate() {
    const engine::Selectable* b = button.get();
    if (!b) return;
    const bool usable = b->IsInteractable();
    if (engine::Image* image = face.get()) {
        const auto& want = usable ? usableSprite : lockedSprite;
        // A sprite that is not assigned leaves the current face in place, and one already shown is
        // not set again.
        if (want && image->sprite() != want) image->SetSprite(want);
    }
    if (engine::GameObject* n = number.get(); n && n->activeSelf() != usable) n->SetActive(usable);
}
