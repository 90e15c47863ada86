/*
 * Copies the offer's state onto the widgets in every Update, so SetRewardedLoaded just has to
 * store a flag. The flag starts as true, which leaves the button usable until a provider reports
 * otherwise.
 */
#include "framework/prizes/ComposedButton.h"

#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace OrvandiLib::Prizes {

void ComposedButton::Reflect(engine::TypeBuilder<ComposedButton>& t) {
    t.Field("adLoadingImage", &ComposedButton::adLoadingImage)
        .Field("secondaryTextUI", &ComposedButton::secondaryTextUI)
        .Field("secondaryText", &ComposedButton::secondaryText)
        .Method("SetRewardedLoaded", &ComposedButton::SetRewardedLoaded);
}

void ComposedButton::Start() {
    button = GetComponent<engine::Button>();
    if (!button) {
        engine::Log::Warning("ComposedButton on " + gameObject()->path() +
                             " has no Button beside it: it shows the offer's state but blocks nothing");
    }
}

void ComposedButton::Update() {
    if (engine::Text* line = secondaryTextUI.get()) {
        if (!rewardedLoaded) {
            line->SetText("Loading Ad");
            // The line is switched on for the loading text only; when the offer is ready its text
            // changes and its active state is left alone.
            line->gameObject()->SetActive(true);
        } else {
            line->SetText(secondaryText);
        }
    }
    // Written each frame, so an interactable state set elsewhere on this button lasts only until
    // the next Update.
    if (engine::Button* b = button.get()) b->SetInteractable(rewardedLoaded);
    if (engine::GameObject* spinner = adLoadingImage.get()) spinner->SetActive(!rewardedLoaded);
}

}  // namespace OrvandiLib::Prizes
