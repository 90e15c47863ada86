/*
 * Builds a small level in code for the level tests, advances it frame by frame and reads the
 * outcome back from a trace file. SetUp registers the engine and game types and opens the trace;
 * BuildLevel assembles camera, labels and GameManager under an inactive root and switches that
 * root on near the end; Step then runs the game. TraceEvents, SfxCount and Titles read the trace
 * again from its beginning on each call. The trace lasts as long as the test, so a test that
 * builds several levels still sees the events of the earlier ones.
 */
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/animation/AnimationTypes.h"
#include "engine/core/Trace.h"
#include "engine/input/Input.h"
#include "engine/particles/ParticleTypes.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/platform/Display.h"
#include "engine/render/Camera.h"
#include "engine/render/FollowCamera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"
#include "framework/ui/ProgressBar.h"
#include "game/level/GameManager.h"
#include "game/level/HUDController.h"
#include "game/level/LevelTypes.h"
#include "game/vehicle/CarRig.h"
#include "game/vehicle/VehicleTypes.h"
#include "support/EngineFixture.h"
#include "support/TraceReader.h"

namespace level_test {

// A level built in code around the vehicle tests' small car: the game manager with its heads-up display,
// follow camera, score and air labels, boost bar and a stunt title template, all wired before it wakes.
struct LevelRig {
    // These pointers own nothing: the objects belong to the scene, so a rig must not be used once
    // CreateEmptyScene has replaced the scene it was built in. Parts switched off in LevelOptions
    // stay null.
    GameManager* level = nullptr;
    vehicle_test::CarRig car;
    HUDController* hud = nullptr;
    engine::FollowCamera* camera = nullptr;
    engine::Text* scoreText = nullptr;
    engine::Text* airText = nullptr;
    engine::Text* timeText = nullptr;
    OrvandiLib::UI::ProgressBar* boostBar = nullptr;
    engine::GameObject* title = nullptr;
};

struct LevelOptions {
    std::vector<float> scores{100.0f, 200.0f, 300.0f};
    bool kinematicCar = true;
    // When false, the GameManager gets no car and the follow camera no target.
    bool withCar = true;
    // When false, only the HUDController, its time label and its medals are left out. The HUD
    // object is still made, because the other labels, the boost bar and the title hang from it.
    bool withHud = true;
    bool withCamera = true;
    bool drive = true;  // StartGame before the first frame
    std::string endgamePopup;  // the level complete popup's address; none by default
};

// A clean engine with every type a level needs, an empty scene without gravity (the car stays where a test
// puts it), fixed exact frames and a trace file of the test's own.
class LevelTest : public EngineTest {
protected:
    // The base fixture goes first and the types are registered before the scene exists, so that
    // they are known by the time a test adds components.
    void SetUp() override {
        EngineTest::SetUp();
        engine::RegisterPhysicsTypes();
        engine::RegisterRenderTypes();
        engine::RegisterUiTypes();
        engine::RegisterAnimationTypes();
        engine::RegisterParticleTypes();
        RegisterVehicleTypes();
        RegisterLevelTypes();
        engine::Screen::SetSizeForTests(1280, 720);
        engine::RenderSystem::Get().SetDrawScreen(false);
        engine::Runtime::Get().CreateEmptyScene("LevelTest");
        engine::Physics2D::SetGravity({0.0f, 0.0f});
        // These are statics and outlive a test, so they are set back here instead of keeping what
        // an earlier test left.
        GameManager::currentWorld = 0;
        GameManager::currentLevel = 0;
        // The running test's name is part of the path, so tests with different names never read
        // each other's events, even when run side by side.
        tracePath_ = (std::filesystem::temp_directory_path() /
                      ("bramblix-level-" +
                       std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".jsonl"))
                         .string();
        engine::Trace::Open(tracePath_);
    }
    // Closes the trace before deleting its file, then puts back the global settings that SetUp or
    // a test changed. Gravity, screen size, drawing and input state live outside the fixture and
    // would otherwise leak into the next test.
    void TearDown() override {
        engine::Trace::Close();
        std::remove(tracePath_.c_str());
        engine::Physics2D::SetGravity({0.0f, -9.81f});
        EngineTest::TearDown();
        engine::RenderSystem::Get().SetDrawScreen(true);
        engine::Screen::SetSizeForTests(0, 0);
        engine::Input::Driver::Reset();
    }

    // Frames of an eighth of a second: exact in binary, so that counters land on their thresholds exactly.
    static constexpr float kStep = 0.125f;
    static void Step(int n = 1) { Frames(n, kStep); }
    // One frame with these keys pressed, released again after it.
    static void StepWithKeys(const std::vector<engine::KeyCode>& keys, float dt = kStep) {
        engine::Input::Driver::BeginFrame(dt);
        for (auto k : keys) engine::Input::Driver::SetKey(k, true);
        engine::Runtime::Get().RunFrame(dt);
        // Opens a new input frame of no length, so that the release does not fall into the same
        // input frame as the press. No game frame runs here; the game meets the keys as released
        // on its next one.
        engine::Input::Driver::BeginFrame(0.0f);
        for (auto k : keys) engine::Input::Driver::SetKey(k, false);
    }

    static engine::Text* MakeText(const std::string& name, engine::Transform* parent) {
        engine::GameObject* go = engine::GameObject::Create(name, parent);
        go->AddComponent<engine::RectTransform>();
        return go->AddComponent<engine::Text>();
    }

    // Builds the car first, as an object outside the level root, because the camera target and the
    // GameManager both refer to it. Everything else is created below the root and wired by hand. A
    // test that needs its own scene must create it before calling this.
    static LevelRig BuildLevel(const LevelOptions& o = {}) {
        LevelRig rig;
        if (o.withCar) {
            vehicle_test::CarRig::Options co;
            co.kinematic = o.kinematicCar;
            rig.car = vehicle_test::CarRig::Build(co);
        }
        engine::GameObject* root = engine::GameObject::Create("Level");
        // Keeps the components added below from waking half wired: GameManager is given its
        // references after AddComponent, and would find them empty if it woke at that point.
        root->SetActive(false);
        if (o.withCamera) {
            engine::GameObject* cam = engine::GameObject::Create("Camera", root->transform());
            cam->AddComponent<engine::Camera>()->orthographicSize = 15.0f;
            rig.camera = cam->AddComponent<engine::FollowCamera>();
            rig.camera->orthographicSize = 15.0f;
            if (rig.car.car) rig.camera->target = rig.car.car->transform();
        }
        engine::GameObject* hudGo = engine::GameObject::Create("HUD", root->transform());
        hudGo->AddComponent<engine::RectTransform>();
        if (o.withHud) {
            rig.hud = hudGo->AddComponent<HUDController>();
            rig.timeText = MakeText("Time", hudGo->transform());
            rig.hud->timeRemainingText = rig.timeText;
            // One sprite more than there are thresholds, because a medal count runs from zero up
            // to the number of thresholds: three scores give four sprites, for 0, 1, 2 and 3
            // medals.
            for (int i = 0; i <= static_cast<int>(o.scores.size()); ++i) {
                rig.hud->medals.push_back(std::make_shared<engine::Sprite>());
            }
        }
        rig.scoreText = MakeText("Score", hudGo->transform());
        rig.airText = MakeText("Air", hudGo->transform());
        engine::GameObject* bar = engine::GameObject::Create("Boost", hudGo->transform());
        bar->AddComponent<engine::RectTransform>();
        rig.boostBar = bar->AddComponent<OrvandiLib::UI::ProgressBar>();

        rig.title = engine::GameObject::Create("StuntTitle", hudGo->transform());
        rig.title->AddComponent<engine::RectTransform>();
        // ScoringTest finds the two texts by path, as in StuntTitleHolder/StuntTitleText, so these
        // names and the nesting have to stay in step with it.
        engine::GameObject* holder = engine::GameObject::Create("StuntTitleHolder", rig.title->transform());
        holder->AddComponent<engine::RectTransform>();
        MakeText("StuntTitleText", holder->transform());
        MakeText("StuntPointsText", holder->transform());
        // The title is only a template to copy. Switched off itself, it stays hidden when the root
        // is activated.
        rig.title->SetActive(false);

        rig.level = root->AddComponent<GameManager>();
        rig.level->scores = o.scores;
        rig.level->car = rig.car.car;
        rig.level->hud = rig.hud;
        rig.level->virtualCamera = rig.camera;
        rig.level->manobraScoreText = rig.scoreText;
        rig.level->airAndWheelieText = rig.airText;
        rig.level->boostBar = rig.boostBar;
        rig.level->manobraAnimator = rig.title;
        rig.level->endgamePopup = engine::AssetReference{o.endgamePopup};
        root->SetActive(true);
        // Comes after the activation, so the level is awake when it starts, and before any frame
        // has run.
        if (o.drive) rig.level->StartGame();
        return rig;
    }

    // The trace lines of one event kind written so far (the trace flushes every line).
    std::vector<nlohmann::json> TraceEvents(const std::string& event) const {
        return testsupport::ReadTraceEvents(tracePath_, event);
    }
    // Counts exact matches of the name. An event without a name field reads as an empty string and
    // simply does not match, instead of throwing.
    int SfxCount(const std::string& name) const {
        int n = 0;
        for (const auto& j : TraceEvents("sfx")) n += j.value("name", "") == name ? 1 : 0;
        return n;
    }
    // The titles scored so far, in order.
    std::vector<std::string> Titles() const {
        std::vector<std::string> out;
        for (const auto& j : TraceEvents("score")) out.push_back(j.value("title", ""));
        return out;
    }

private:
    std::string tracePath_;
};

}  // namespace level_test
