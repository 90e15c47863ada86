/*
 * Plays small JSON-lines input scripts against a live UI and checks what the elements, the touch
 * state and the log show afterwards. Each run parses a new script and counts its frames from 0,
 * while the scene and the input state carry over, so a press left held by one run can be released
 * by the next.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/input/InputScript.h"
#include "engine/ui/Slider.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

class InputScriptUiTest : public UiTest {
protected:
    // Runs frames 0..n-1 of a script the way the main loop does.
    void Run(const std::string& script, int frames) {
        InputScript s;
        std::string error;
        // A fatal failure here leaves only this function; the calling test goes on to its own
        // checks.
        ASSERT_TRUE(s.Parse(script, "test", &error)) << error;
        for (int f = 0; f < frames; ++f) {
            // Input for the frame is opened, then filled by the script, then consumed by the
            // runtime. Applying the script after RunFrame would delay each action by a frame.
            Input::Driver::BeginFrame(1.0f / 60.0f);
            s.Apply(f, 600);
            Runtime::Get().RunFrame(1.0f / 60.0f);
        }
    }
};

TEST_F(InputScriptUiTest, ClickPressAndReleaseActOnElementsByPath) {
    Canvas* menu = MakeCanvas("Menu");
    Button* play = MakeButton("Play", menu, {400, 300}, {200, 80});
    std::vector<int> clickFrames;
    play->onClick.AddListener([&] { clickFrames.push_back(Time::frameCount()); });
    Button* pedal = MakeButton("Accelerate", menu, {700, 100}, {100, 100});

    // Only frames 0 to 3 run, so the release written for frame 6 is not reached and the pedal is
    // still held at the checks below.
    Run("{\"frame\":1,\"click\":\"Menu/Play\"}\n"
        "{\"frame\":3,\"press\":\"Menu/Accelerate\"}\n"
        "{\"frame\":6,\"release\":\"Menu/Accelerate\"}\n",
        4);
    EXPECT_EQ(clickFrames, std::vector<int>{2}) << "pressed on frame 1, released and clicked on frame 2";
    EXPECT_TRUE(pedal->isPointerDown()) << "held from frame 3";
    EXPECT_EQ(Input::touchCount(), 1) << "a scripted press is a finger on the screen, as game code sees it";
    Run("{\"frame\":2,\"release\":\"Menu/Accelerate\"}\n", 3);
    EXPECT_FALSE(pedal->isPointerDown());
    EXPECT_EQ(clickFrames.size(), 1u);
}

TEST_F(InputScriptUiTest, MissingOrCoveredElementsAreReported) {
    Canvas* menu = MakeCanvas("Menu");
    Button* play = MakeButton("Play", menu, {400, 300}, {200, 80});
    int clicks = 0;
    play->onClick.AddListener([&] { ++clicks; });
    Canvas* popup = MakeCanvas("Popup", 50);
    MakeRect("Preto", popup, {0, 0}, {1, 1}, {0, 0}, {0, 0})->gameObject()->AddComponent<Image>()->SetColor({1, 1, 1, 0});

    // Capturing starts before the run so that messages logged during it are seen.
    LogCapture log;
    // The missing element on frame 0 does not stop the script: the entry for frame 1 is still
    // carried out and reports the cover.
    Run("{\"frame\":0,\"click\":\"Menu/Nowhere\"}\n"
        "{\"frame\":1,\"click\":\"Menu/Play\"}\n",
        3);
    EXPECT_TRUE(log.Contains("no UI element \"Menu/Nowhere\" to click"));
    EXPECT_TRUE(log.Contains("pressing \"Menu/Play\" reached \"Popup/Preto\""));
    EXPECT_EQ(clicks, 0) << "a finger on a covered button reaches the cover, not the button";
}

TEST_F(InputScriptUiTest, ScriptedFingerDragsASlider) {
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* root = MakeRect("Volume", canvas, {0, 0}, {0, 0}, {400, 300}, {200, 20});
    root->gameObject()->AddComponent<Image>();
    RectTransform* area = MakeRect("Area", root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    RectTransform* fill = MakeRect("Fill", area, {0, 0}, {0, 1}, {0, 0}, {0, 0});
    auto* slider = root->gameObject()->AddComponent<Slider>();
    slider->SetFillRect(fill);
    // Script y counts from the top: 300 is the slider's row on a 600-high screen.
    Run("{\"frame\":1,\"pointer\":[320,300],\"down\":true,\"finger\":0}\n"
        "{\"frame\":2,\"pointer\":[450,300],\"finger\":0}\n"
        "{\"frame\":3,\"pointer\":[450,300],\"down\":false,\"finger\":0}\n",
        4);
    // The bar spans x 300 to 500, so (450 - 300) / 200 = 0.75. The value follows the finger's
    // place on the bar, not the 130 pixels it travelled, which would give 0.65.
    EXPECT_NEAR(slider->value(), 0.75f, 1e-4f);
}

}  // namespace
