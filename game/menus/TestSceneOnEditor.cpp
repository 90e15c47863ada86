/*
 * Sends a directly started scene through "Load" and leaves the way back in static fields, which
 * outlive the scene change. When InitialLoader::Loaded is set, Awake returns at once, so coming
 * back does not load "Load" again.
 */
#include "game/menus/TestSceneOnEditor.h"

#include "engine/core/Application.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/SceneManager.h"
#include "game/level/GameManager.h"
#include "game/menus/InitialLoader.h"

void TestSceneOnEditor::Reflect(engine::TypeBuilder<TestSceneOnEditor>& t) {
    t.Field("isLevel", &TestSceneOnEditor::isLevel)
        .Field("level", &TestSceneOnEditor::level)
        .Field("world", &TestSceneOnEditor::world);
}

void TestSceneOnEditor::Awake() {
    if (InitialLoader::Loaded) return;
    InitialLoader::OverrideScene = engine::SceneManager::activeSceneName();
    engine::SceneManager::LoadScene("Load");
    if (!isLevel) return;
    // A negative start value means none was given: -1 with an authored world of 2 gives 2, while 0
    // wins over it.
    GameManager::currentWorld = engine::Application::startWorld() >= 0 ? engine::Application::startWorld() : world;
    GameManager::currentLevel = engine::Application::startLevel() >= 0 ? engine::Application::startLevel() : level;
}
