/*
 * Registers the behaviours of the menus with the engine in one call, the popup framework's types
 * ahead of them. The function keeps no state of its own, and a behaviour that is added to the
 * menus needs its own line in this list.
 */
#include "game/menus/MenuTypes.h"

#include "engine/reflect/Reflect.h"
#include "framework/popup/PopupTypes.h"
#include "game/menus/InitialLoader.h"
#include "game/menus/LevelButtonLook.h"
#include "game/menus/LevelSelectManager.h"
#include "game/menus/LevelSelectSample.h"
#include "game/menus/MainMenuManager.h"
#include "game/menus/MessagePopup.h"
#include "game/menus/QuickPressButton.h"
#include "game/menus/SettingsPopup.h"
#include "game/menus/TestSceneOnEditor.h"
#include "game/menus/WorldItemUI.h"

void RegisterMenuTypes() {
    // The popups derive from the framework's window; the menus use its transitions.
    OrvandiLib::RegisterPopupTypes();
    engine::RegisterType<InitialLoader>();
    engine::RegisterType<TestSceneOnEditor>();
    engine::RegisterType<MainMenuManager>();
    // SettingsPopup and MessagePopup both name PopupWindow as their base in Reflect, so they stay
    // below the RegisterPopupTypes call.
    engine::RegisterType<SettingsPopup>();
    engine::RegisterType<MessagePopup>();
    engine::RegisterType<QuickPressButton>();
    engine::RegisterType<WorldItemUI>();
    engine::RegisterType<LevelButtonLook>();
    engine::RegisterType<LevelSelectManager>();
    engine::RegisterType<LevelSelectSample>();
}
