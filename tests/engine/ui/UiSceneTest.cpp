/*
 * Builds a screen from scene data and plays a scripted click on it. The JSON holds a scaled canvas
 * with a title and a button, and the button's click is wired by name to the title's text setter.
 * The loaded roots are handed to the runtime, three frames run with the script, and then the
 * title's text and position on screen are checked.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/input/InputScript.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

class UiSceneTest : public UiTest {};

// The UI as designers write it: authored fields by name, a button wired to a label, a font that is missing.
TEST_F(UiSceneTest, SceneFileBuildsAWorkingScreen) {
    auto scene = nlohmann::json::parse(R"({"objects": [
      {"name": "Canvas", "components": [
        {"type": "RectTransform"},
        {"type": "Canvas", "sortingOrder": 5},
        {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [400, 300]}],
       "children": [
        {"name": "Title", "components": [
          {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 40]},
          {"type": "Text", "text": "WORLD SELECT", "font": "fonts/Missing.ttf", "fontSize": 20,
           "alignment": "MiddleCenter", "color": "#ffffff", "raycastTarget": false}]},
        {"name": "Play", "components": [
          {"type": "RectTransform", "anchoredPosition": [0, -50], "sizeDelta": [120, 40]},
          {"type": "Image", "imageType": "Sliced", "color": "#ff8800"},
          {"type": "Button", "onClick": [{"target": {"ref": "Canvas/Title", "component": "Text"},
                                          "method": "SetText", "arg": "Mortal!"}]}]}]}]})");
    std::vector<std::unique_ptr<GameObject>> roots;
    std::vector<std::string> errors;
    // Must exist before the roots are built, as the missing font is reported during that call.
    LogCapture log;
    ASSERT_TRUE(SceneLoader::BuildRoots(scene["objects"], "scenes/Ui.scene.json", roots, errors))
        << (errors.empty() ? "" : errors.front());
    EXPECT_TRUE(log.Contains("Font \"fonts/Missing.ttf\" cannot be used"));
    // The roots are moved, so the runtime owns the objects from here and they are looked up by
    // path below.
    Runtime::Get().ActivateScene("Ui", "", std::move(roots));

    InputScript script;
    std::string error;
    ASSERT_TRUE(script.Parse("{\"frame\":1,\"click\":\"Canvas/Play\"}\n", "test", &error)) << error;
    for (int f = 0; f < 3; ++f) {
        // The script has to act after the input reset and before the frame runs, or its click
        // would be wiped or come a frame late. The click is set for frame 1, so one plain frame
        // comes before it and one after.
        Input::Driver::BeginFrame(1.0f / 60.0f);
        script.Apply(f, 600);
        Runtime::Get().RunFrame(1.0f / 60.0f);
    }
    auto* title = GameObject::Find("Canvas/Title")->GetComponent<Text>();
    EXPECT_EQ(title->text(), "Mortal!");

    // The canvas scales 400x300 up to the 800x600 screen: the title band is the top 80 pixels.
    auto corners = static_cast<RectTransform*>(title->transform())->GetWorldCorners();
    // Corner 0 is the lower left and corner 2 the upper right. The title is 40 units high at scale
    // 2, so it spans 600 - 80 = 520 to 600.
    EXPECT_NEAR(corners[0].x, 0.0f, 1e-3f);
    EXPECT_NEAR(corners[0].y, 520.0f, 1e-3f);
    EXPECT_NEAR(corners[2].x, 800.0f, 1e-3f);
    EXPECT_NEAR(corners[2].y, 600.0f, 1e-3f);
}

}  // namespace
