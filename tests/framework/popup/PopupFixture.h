/*
 * Gives popup tests a small world of their own: a temporary content folder with popup templates, a
 * scene with a main camera, and helpers that make a manager and open popups. SetUp writes the
 * files and points the engine at them before the scene is made, and TearDown undoes this in
 * reverse. Time moves only when a test calls Frame or Frames, or waits through OpenAndWait, so
 * animation lengths can be counted in frames.
 */
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/assets/Addressables.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/object/GameObject.h"
#include "engine/platform/Display.h"
#include "engine/render/Camera.h"
#include "engine/runtime/CoreTypes.h"
#include "engine/runtime/ProjectSettings.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "framework/popup/PopupManager.h"
#include "framework/popup/PopupTypes.h"

namespace popup_test {

// An empty scene with a main camera, a small screen, the popup types, and a content folder of the test's own
// holding a popup template ("Popups/Test", labelled "popups"), a template without a PopupWindow
// ("Popups/Bare") and an address whose file is missing ("Popups/Missing").
class PopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Runtime::Get().Reset();
        engine::Input::Driver::Reset();
        engine::AssetDatabase::ClearCache();
        engine::RegisterCoreTypes();
        OrvandiLib::RegisterPopupTypes();
        engine::ProjectSettings::SetForTests({{"sortingLayers", {"Default", "UI"}}, {"tags", {"MainCamera"}}});
        engine::Screen::SetSizeForTests(320, 180);
        engine::Time::SetTimeScale(1.0f);
        // Process id and test name together keep tests that run at the same time out of each
        // other's folders.
        content_ = std::filesystem::temp_directory_path() /
                   ("bramblix-popup-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier run that was cut short may have left a folder of this name behind, and its
        // files would mix with the new ones.
        std::filesystem::remove_all(content_);
        WriteContent();
        // Saved before it is replaced, so that TearDown can put it back.
        oldContent_ = engine::Application::contentPath();
        engine::Application::SetContentPath(content_.string());
        engine::Runtime::Get().CreateEmptyScene("Test");
        auto* camera = engine::GameObject::Create("Main Camera");
        camera->SetTag("MainCamera");
        camera_ = camera->AddComponent<engine::Camera>();
    }
    // The scene and the cache are cleared first, while the content folder still exists. The folder
    // itself goes last, after the path no longer points to it.
    void TearDown() override {
        engine::Runtime::Get().Reset();
        engine::AssetDatabase::ClearCache();
        engine::Time::SetTimeScale(1.0f);
        engine::Application::SetContentPath(oldContent_);
        std::filesystem::remove_all(content_);
    }

    // One frame is 1/60 s, the step on which the frame counts in these tests rest.
    static void Frame() { engine::Runtime::Get().RunFrame(1.0f / 60.0f); }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    // Makes missing parent folders first. The stream is a temporary, so the file is written out
    // and closed by the end of that statement and can be read right after.
    void Write(const std::string& path, const nlohmann::json& json) {
        auto full = content_ / path;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full) << json.dump(1);
    }

    // The manager as the start-up scene carries it: its first child is the (inactive) canvas template.
    OrvandiLib::Popup::PopupManager* MakeManager() {
        auto* root = engine::GameObject::Create("PopupManager");
        auto* preset = engine::GameObject::Create("Canvas", root->transform());
        preset->AddComponent<engine::RectTransform>();
        preset->AddComponent<engine::Canvas>();
        // Finished and switched off before the manager is added, so the manager finds its template
        // complete as the first child.
        preset->SetActive(false);
        return root->AddComponent<OrvandiLib::Popup::PopupManager>();
    }

    // Opens a popup and runs frames until its callback came (at most a second).
    PopupWindow* OpenAndWait(OrvandiLib::Popup::PopupManager* manager, const std::string& address, int layer) {
        PopupWindow* opened = nullptr;
        manager->OpenPopup({address}, layer, [&](PopupWindow* w) { opened = w; });
        // Stops in the very frame the callback came, so a test sees the popup as it starts to
        // open. If the callback doesn't come within 60 frames the result is null, and callers
        // check for that.
        for (int i = 0; i < 60 && !opened; ++i) Frame();
        return opened;
    }

    // Anchors at both corners with no extra size make the rectangle fill its parent. The outer
    // list becomes a JSON object because each entry is a pair that starts with a string; {0, 0}
    // stays an array.
    static nlohmann::json Stretch() {
        return {{"type", "RectTransform"}, {"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}};
    }

    std::filesystem::path content_;
    std::string oldContent_;
    // The scene owns the camera, so this pointer is valid only until the runtime is reset.
    engine::Camera* camera_ = nullptr;

private:
    void WriteContent() {
        using nlohmann::json;
        // Opening and closing take six frames each at 60 frames a second.
        Write("prefabs/Popup.controller.json",
              {{"defaultState", "Open"},
               {"states",
                {{{"name", "Open"},
                  {"clip", {{"length", 0.1}, {"events", {{{"time", 0.1}, {"function", "OnEndShow"}}}}}}},
                 {{"name", "Close"},
                  {"clip", {{"length", 0.1}, {"events", {{{"time", 0.1}, {"function", "OnEndClose"}}}}}}}}}});
        // The animator runs on unscaled time, so the popup can open and close while the time scale
        // is 0. Its clips call OnEndShow and OnEndClose by name on their last moment, which ties
        // the popup's state changes to the length of the clips.
        Write("prefabs/TestPopup.prefab.json",
              {{"name", "TestPopup"},
               {"components",
                {Stretch(),
                 {{"type", "Image"}},
                 {{"type", "Animator"},
                  {"controller", "prefabs/Popup.controller.json"},
                  {"updateMode", "UnscaledTime"}},
                 {{"type", "PopupWindow"}}}},
               {"children", {{{"name", "Panel"}, {"components", {{{"type", "Image"}}}}}}}});
        Write("prefabs/Bare.prefab.json", {{"name", "Bare"}, {"components", {Stretch(), {{"type", "Image"}}}}});
        // Popups/Missing names a file that isn't written here, so the address is found but loading
        // it fails. It is left out of the "popups" label, which lists only templates that exist.
        Write("catalog.json", {{"addresses",
                                {{"Popups/Test", "prefabs/TestPopup.prefab.json"},
                                 {"Popups/Bare", "prefabs/Bare.prefab.json"},
                                 {"Popups/Missing", "prefabs/Nowhere.prefab.json"}}},
                               {"labels", {{"popups", {"Popups/Test", "Popups/Bare"}}}}});
    }
};

}  // namespace popup_test
