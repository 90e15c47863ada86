#include "game/menus/TestSceneOnEditor.h"

#include "engine/core/Application.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/SceneManager.h"
#include "game/menus/InitialLoader.h"
#if __has_include("game/level/GameManager.h")
#include "game/level/GameManager.h"
#define BRAMBLIX_HAS_GAME_MANAGER 1
#else
#define BRAMBLIX_HAS_GAME_MANAGER 0
#endif

void TestSceneOnEditor::Reflect(engine::TypeBuilder<TestSceneOnEditor>& t) {
    t.Field("isLevel", &TestSceneOnEditor::isLevel).Field("level", &TestSceneOnEditor::level).Field("world", &TestSceneOnEditor::world);
}

void TestSceneOnEditor::Awake() {
    if (InitialLoader::Loaded) return;
    InitialLoader::OverrideScene = engine::SceneManager::activeSceneName();
    engine::SceneManager::LoadScene("Load");
    if (!isLevel) return;
    const int announcedWorld = engine::Application::startWorld() >= 0 ? engine::Application::startWorld() : world;
    const int announcedLevel = engine::Application::startLevel() >= 0 ? engine::Application::startLevel() : level;
#if BRAMBLIX_HAS_GAME_MANAGER
    GameManager::currentWorld = announcedWorld;
    GameManager::currentLevel = announcedLevel;
#else
    (void)announcedWorld;
    (void)announcedLevel;
#endif
}
