/*
 * Shows a title and a button caption and holds two actions until a button is pressed. SetMessage
 * replaces both actions together, so passing an empty one clears the earlier one. Either button
 * closes the popup first and then runs its own action.
 */
#include "game/menus/MessagePopup.h"

#include "engine/reflect/Reflect.h"
#include "engine/ui/Text.h"
#include "framework/audio/SoundManager.h"

void MessagePopup::Reflect(engine::TypeBuilder<MessagePopup>& t) {
    t.Base<PopupWindow>()
        .Field("titleText", &MessagePopup::titleText)
        .Field("buttonText", &MessagePopup::buttonText)
        .Method("ButtonClicked", &MessagePopup::ButtonClicked)
        .Method("SecondaryButtonClick", &MessagePopup::SecondaryButtonClick);
}

void MessagePopup::SetMessage(const std::string& title, const std::string& button, Action onClick,
                              Action onSecondaryClick) {
    if (engine::Text* t = titleText.get()) t->SetText(title);
    if (engine::Text* t = buttonText.get()) t->SetText(button);
    OnClick = std::move(onClick);
    OnSecClick = std::move(onSecondaryClick);
}

void MessagePopup::ButtonClicked() {
    OrvandiLib::Audio::SoundManager::PlaySFX("button press");
    ClosePopup();
    // A copy: the action may set a new message on this popup.
    if (Action action = OnClick) action();
}

void MessagePopup::SecondaryButtonClick() {
    ClosePopup();
    // Copied as in ButtonClicked, since SetMessage would otherwise replace the function while it
    // runs. An empty action is skipped because calling it would throw.
    if (Action action = OnSecClick) action();
}
