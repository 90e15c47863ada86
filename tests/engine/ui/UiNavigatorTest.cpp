/*
 * Moves the UI focus with keys and a simulated controller, and checks which control has it and
 * which buttons were pressed. The fixture lays out four buttons whose listeners append their names
 * to one list, so a test can read the order of presses. Keys and pad buttons go down in one frame
 * and up in the next, and the focus is read back from the current event system by object name.
 * Later tests add a popup, a slider and pointer movement to the same menu.
 */
#include <gtest/gtest.h>

#include "engine/input/GameController.h"
#include "engine/ui/Slider.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

// Four buttons in a square on a full screen canvas, each counting its presses:
//   TopLeft (200,450)     TopRight (600,450)
//   BottomLeft (200,150)  BottomRight (600,150)
class UiNavigatorTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Controller state is held outside the fixture, so it is cleared here and again in
        // teardown to keep a pad from one test out of the next.
        GameController::Driver::Reset();
        canvas = MakeCanvas("Menu");
        Add("TopLeft", {200, 450});
        Add("TopRight", {600, 450});
        Add("BottomLeft", {200, 150});
        Add("BottomRight", {600, 150});
        Frame();
    }
    void TearDown() override {
        GameController::Driver::Reset();
        UiTest::TearDown();
    }
    void Add(const std::string& name, Vector2 at, Component* parent = nullptr) {
        Button* b = MakeButton(name, parent ? parent : canvas, at, {120, 80});
        // The name is copied into the listener because the parameter is gone by the time the
        // button is pressed.
        b->onClick.AddListener([this, name] { pressed.push_back(name); });
    }
    // Two frames, down then up, so that a second tap of the same key counts as a new press.
    // Captures by reference are fine, since the input runs before the call returns.
    static void Tap(KeyCode key) {
        FrameWith([&] { Input::Driver::SetKey(key, true); });
        FrameWith([&] { Input::Driver::SetKey(key, false); });
    }
    static void Pad(int pad, GamepadButton button) {
        FrameWith([&] { GameController::Driver::SetButton(pad, button, true); });
        FrameWith([&] { GameController::Driver::SetButton(pad, button, false); });
    }
    static std::string Focus() {
        // No event system and no focus both give an empty string, so tests can compare names
        // without a null check.
        Selectable* s = EventSystem::current() ? EventSystem::current()->navigator().focus() : nullptr;
        return s ? s->gameObject()->name() : "";
    }

    Canvas* canvas = nullptr;
    std::vector<std::string> pressed;
};

TEST_F(UiNavigatorTest, ArrowsMoveTheFocusToTheNeighbourInThatDirection) {
    Tap(KeyCode::DownArrow);
    EXPECT_EQ(Focus(), "TopLeft") << "the first key shows the focus on the first control in reading order";
    Selectable* first = EventSystem::current()->navigator().focus();
    EXPECT_TRUE(first->isSelected());
    EXPECT_GT(first->transform()->localScale().x, 1.0f) << "the focus is drawn larger";

    struct Step {
        KeyCode key;
        const char* to;
    };
    const Step steps[] = {{KeyCode::RightArrow, "TopRight"}, {KeyCode::DownArrow, "BottomRight"},
                          {KeyCode::DownArrow, "BottomRight"},  // nothing further down: it stays
                          {KeyCode::LeftArrow, "BottomLeft"}, {KeyCode::UpArrow, "TopLeft"}};
    // Each step starts from the focus the previous one left, going clockwise round the square and
    // back to TopLeft.
    for (const Step& s : steps) {
        Tap(s.key);
        EXPECT_EQ(Focus(), s.to) << KeyCodeName(s.key);
    }
    EXPECT_FALSE(GameObject::Find("BottomLeft")->GetComponent<Button>()->isSelected());
    EXPECT_FLOAT_EQ(GameObject::Find("BottomLeft")->transform()->localScale().x, 1.0f) << "the old focus shrank back";
    Tap(KeyCode::Return);
    Tap(KeyCode::Space);
    // One entry for each key: neither the release nor the earlier arrow keys may press anything.
    EXPECT_EQ(pressed, (std::vector<std::string>{"TopLeft", "TopLeft"}));
}

TEST_F(UiNavigatorTest, TheControllerMovesWithTheDPadPressesWithAAndGoesBackWithB) {
    int pad = GameController::Driver::Connect("Test pad");
    // The first press only shows the focus on TopLeft; the second one moves it.
    Pad(pad, GamepadButton::DPadRight);
    Pad(pad, GamepadButton::DPadRight);
    EXPECT_EQ(Focus(), "TopRight");
    Pad(pad, GamepadButton::A);
    EXPECT_EQ(pressed, (std::vector<std::string>{"TopRight"}));

    Add("Back", {60, 560});
    Frame();
    // The focus was last seen on TopRight, so this press reaches Back without the D-pad being
    // moved there.
    Pad(pad, GamepadButton::B);
    EXPECT_EQ(pressed.back(), "Back");
}

TEST_F(UiNavigatorTest, APopupOverTheMenuTakesTheFocusAndEscapeClosesItOnce) {
    Tap(KeyCode::DownArrow);
    ASSERT_EQ(Focus(), "TopLeft");
    // Order 50 puts the popup above the menu, whose canvas has the default order 0.
    Canvas* popup = MakeCanvas("Popup", 50);
    MakeRect("Backdrop", popup, {0, 0}, {1, 1}, {0, 0}, {0, 0})->gameObject()->AddComponent<Image>();
    Add("Close", {400, 300}, popup);
    // No key is pressed in this frame, so the focus has to move to the popup by itself.
    Frame();
    EXPECT_EQ(Focus(), "Close") << "the covered menu lost the focus; the keys brought it to the popup";
    Tap(KeyCode::LeftArrow);
    EXPECT_EQ(Focus(), "Close") << "nothing under the backdrop can be reached";

    bool seenByLaterReader = true;
    FrameWith([&] { Input::Driver::SetKey(KeyCode::Escape, true); });
    // Read before the next frame begins. After that the key would no longer count as just pressed,
    // and a false here would prove nothing.
    seenByLaterReader = Input::GetKeyDown(KeyCode::Escape);
    EXPECT_EQ(pressed, (std::vector<std::string>{"Close"}));
    EXPECT_FALSE(seenByLaterReader) << "the Escape that closed the popup is taken";
}

TEST_F(UiNavigatorTest, AFocusedSliderTakesLeftAndRightAsSteps) {
    // At y = 300 the slider lies between TopLeft at 450 and BottomLeft at 150, so Down passes
    // through it.
    RectTransform* rt = MakeRect("Volume", canvas, {0, 0}, {0, 0}, {200, 300}, {300, 40});  // under TopLeft
    rt->gameObject()->AddComponent<Image>();
    auto* slider = rt->gameObject()->AddComponent<Slider>();
    slider->SetValue(0.5f);
    Frame();
    Tap(KeyCode::DownArrow);  // TopLeft
    Tap(KeyCode::DownArrow);
    ASSERT_EQ(Focus(), "Volume");
    // A step is a tenth of the default range: 0.5 goes to 0.6, then back over 0.5 to 0.4.
    Tap(KeyCode::RightArrow);
    EXPECT_NEAR(slider->value(), 0.6f, 1e-5f);
    Tap(KeyCode::LeftArrow);
    Tap(KeyCode::LeftArrow);
    EXPECT_NEAR(slider->value(), 0.4f, 1e-5f);
    Tap(KeyCode::DownArrow);
    EXPECT_EQ(Focus(), "BottomLeft") << "up and down still leave a horizontal slider";
}

TEST_F(UiNavigatorTest, ControlsMarkedNotNavigableAreSkippedAndPointerUseDropsTheFocus) {
    GameObject::Find("TopLeft")->GetComponent<Button>()->SetNavigation(Selectable::Navigation::None);
    Tap(KeyCode::DownArrow);
    EXPECT_EQ(Focus(), "TopRight");
    // The first position gives the pointer a starting point and the second moves it 290 pixels.
    // Neither is over a button, so it is the movement that drops the focus, not a hover or click.
    FrameWith([] { Input::Driver::SetMousePosition({10, 10}); });
    FrameWith([] { Input::Driver::SetMousePosition({300, 10}); });
    EXPECT_EQ(Focus(), "");
}

}  // namespace
