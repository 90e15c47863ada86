#pragma once
#include <functional>
#include <string>

#include "engine/object/Ref.h"
#include "framework/popup/PopupWindow.h"

namespace engine {
class Text;
}

// A popup with a title and a main button caption that runs its opener's actions: one for the main button,
// one for the secondary button. The level uses it as the lose popup.
class MessagePopup : public PopupWindow {
public:
    using Action = std::function<void()>;

    static void Reflect(engine::TypeBuilder<MessagePopup>& t);

    engine::Ref<engine::Text> titleText;
    engine::Ref<engine::Text> buttonText;
    Action OnClick;
    Action OnSecClick;

    // Either action may be empty.
    void SetMessage(const std::string& title, const std::string& button, Action onClick, Action onSecondaryClick);
    void ButtonClicked();
    void SecondaryButtonClick();
};
