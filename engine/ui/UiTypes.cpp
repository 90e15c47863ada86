/*
 * Makes the UI known to the rest of the engine: its types to reflection, its font loader to the
 * asset database, its pass to the runtime and its press and release actions to scripted input.
 */
#include "engine/ui/UiTypes.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/input/InputScript.h"
#include "engine/reflect/Reflect.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Font.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/WorldText.h"

namespace engine {

void RegisterUiTypes() {
    RegisterType<RectTransform>();
    RegisterType<Canvas>();
    RegisterType<CanvasScaler>();
    RegisterType<CanvasGroup>();
    RegisterType<Graphic>();
    RegisterType<Image>();
    RegisterType<Text>();
    RegisterType<WorldText>();
    RegisterType<Selectable>();
    RegisterType<Button>();
    RegisterType<Slider>();
    RegisterType<EventTrigger>();
    RegisterType<EventSystem>();
    RegisterType<LayoutElement>();
    RegisterType<HorizontalLayoutGroup>();
    RegisterType<VerticalLayoutGroup>();
    RegisterType<GridLayoutGroup>();
    RegisterType<Font>();
    // Both extensions lead to the same loader function.
    AssetDatabase::RegisterLoader(".ttf", &Font::LoadFile);
    AssetDatabase::RegisterLoader(".otf", &Font::LoadFile);
    // The runtime gets a bare pointer, which stays valid because Get keeps the system in a
    // function-local static.
    Runtime::Get().AddSystem(&UiSystem::Get());
    // The result is the event system's own answer, or false for an unknown action. The event
    // system is looked up on each call rather than captured, and it is ensured to exist even when
    // the action turns out to be unknown.
    InputScript::SetUiHandler([](const std::string& action, const std::string& path) {
        EventSystem& events = EventSystem::EnsureExists();
        if (action == "press") return events.ScriptPress(path);
        if (action == "release") return events.ScriptRelease(path);
        return false;
    });
}

}  // namespace engine
