/*
 * Tests pad input by feeding it through GameController::Driver, or as SDL events, and reading it
 * back through the calls a game uses. Button edges last until the next frame, so the tests step
 * frames between checks. Pads are addressed by a small number that is separate from SDL's instance
 * id.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/input/GameController.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class GameControllerTest : public EngineTest {
protected:
    // Pad state is static and outlives a test, so it is cleared before and after; a leftover pad
    // would keep Connect from returning 0.
    void SetUp() override {
        EngineTest::SetUp();
        GameController::Driver::Reset();
    }
    void TearDown() override {
        GameController::Driver::Reset();
        EngineTest::TearDown();
    }
};

TEST_F(GameControllerTest, ButtonsAreDownForOneFrameHeldUntilUp) {
    int pad = GameController::Driver::Connect("Test pad");
    ASSERT_EQ(pad, 0);
    GameController::Driver::SetButton(pad, GamepadButton::A, true);
    EXPECT_TRUE(GameController::GetButtonDown(pad, GamepadButton::A));
    EXPECT_TRUE(GameController::GetButton(pad, GamepadButton::A));
    // The new frame clears the down edge, while the held state stays until the button is released.
    Frames(1);
    EXPECT_FALSE(GameController::GetButtonDown(pad, GamepadButton::A));
    EXPECT_TRUE(GameController::GetButton(pad, GamepadButton::A));
    GameController::Driver::SetButton(pad, GamepadButton::A, false);
    EXPECT_TRUE(GameController::GetButtonUp(pad, GamepadButton::A));
    EXPECT_FALSE(GameController::GetButton(pad, GamepadButton::A));
    Frames(1);
    EXPECT_FALSE(GameController::GetButtonUp(pad, GamepadButton::A));
    EXPECT_FALSE(GameController::GetButton(1, GamepadButton::A)) << "no second pad";
}

TEST_F(GameControllerTest, AxesHaveADeadZoneAndStillReachTheirEnds) {
    int pad = GameController::Driver::Connect("Test pad");
    GameController::SetDeadZone(0.15f);
    struct Case {
        float raw, read;
    };
    // Past the dead zone the rest of the travel is stretched to the full range, sign kept: (0.575
    // - 0.15) / (1 - 0.15) = 0.5. A value right on the edge still reads 0.
    for (Case c : {Case{0.1f, 0.0f}, Case{-0.15f, 0.0f}, Case{1.0f, 1.0f}, Case{-1.0f, -1.0f}, Case{0.575f, 0.5f}}) {
        GameController::Driver::SetAxis(pad, GamepadAxis::LeftX, c.raw);
        EXPECT_NEAR(GameController::GetAxis(pad, GamepadAxis::LeftX), c.read, 1e-5f) << c.raw;
    }
}

TEST_F(GameControllerTest, PadsKeepTheirNumberAcrossHotPlug) {
    // The second argument is the instance id that SDL events carry; the returned value is the pad
    // number.
    int first = GameController::Driver::Connect("First", 10);
    int second = GameController::Driver::Connect("Second", 11);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    GameController::Driver::SetButton(first, GamepadButton::Start, true);
    GameController::Driver::Disconnect(first);
    EXPECT_FALSE(GameController::connected(first));
    EXPECT_FALSE(GameController::GetButton(first, GamepadButton::Start)) << "a gone pad reads nothing";
    EXPECT_EQ(GameController::name(second), "Second") << "the other pad keeps its number";
    EXPECT_EQ(GameController::Driver::Connect("Third", 12), 0) << "a new pad takes the free number";
    EXPECT_EQ(GameController::connectedCount(), 2);

    // SDL events for the pad with instance 11 reach pad 1.
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.which = 11;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_LEFT;
    EXPECT_TRUE(GameController::HandleEvent(e));
    EXPECT_TRUE(GameController::GetButton(1, GamepadButton::DPadLeft));
    // SDL_Event is a union, so it is cleared before it is filled as another kind.
    e = SDL_Event{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = 11;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    // SDL's y axis grows downwards, so the sign is flipped on the way in.
    e.caxis.value = -32767;  // pushed up
    EXPECT_TRUE(GameController::HandleEvent(e));
    EXPECT_FLOAT_EQ(GameController::GetAxis(1, GamepadAxis::LeftY), 1.0f) << "y counts up";
    e = SDL_Event{};
    e.type = SDL_KEYDOWN;
    EXPECT_FALSE(GameController::HandleEvent(e)) << "not a controller event";
}

}  // namespace
