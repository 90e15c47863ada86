/*
 * Drives a component that widens a button's touch area, using simulated touches on a test canvas.
 * The tests build a button under the fixture's canvas and deactivate it, add the component and set
 * its size, then activate it and run a frame so that the zone exists before any input arrives.
 * Touches are fed one frame at a time, and the results are read from click counts, pointer events
 * or the child object that the component creates.
 */
#include "framework/ui/ButtonHitZone.h"

#include <gtest/gtest.h>

#include "engine/ui/EventTrigger.h"
#include "engine/ui/UiFixture.h"

using engine::Vector2;
using OrvandiLib::UI::ButtonHitZone;

namespace {

class ButtonHitZoneTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        engine::RegisterType<ButtonHitZone>();
        engine::RegisterType<ButtonHitZone::EmptyGraphic>();
        canvas = MakeCanvas("Canvas");
    }
    // A 60 x 60 button at (400, 300) with a hit zone of the given size, made the way a scene file makes it.
    engine::Button* ButtonWithZone(Vector2 zone) {
        engine::Button* b = MakeButton("Pause", canvas, {400, 300}, {60, 60});
        // Adding the component to an inactive object lets width and height be set before it wakes,
        // so the zone is built from these numbers and not from the defaults.
        b->gameObject()->SetActive(false);
        auto* hz = b->gameObject()->AddComponent<ButtonHitZone>();
        hz->width = zone.x;
        hz->height = zone.y;
        b->gameObject()->SetActive(true);
        Frame();
        return b;
    }
    static void Tap(Vector2 p) {
        // Press and release go into separate frames, so that the button sees a held touch before
        // it ends.
        FrameWith([&] { engine::Input::Driver::TouchDown(2, p); });
        FrameWith([&] { engine::Input::Driver::TouchUp(2, p); });
    }
    engine::Canvas* canvas = nullptr;
};

TEST_F(ButtonHitZoneTest, APressInTheZoneButOutsideTheButtonPressesTheButton) {
    engine::Button* button = ButtonWithZone({160, 120});
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    struct Case {
        Vector2 at;
        int clicks;
    };
    // The zone around (400, 300) reaches from x 320 to 480 and y 240 to 360, so (470, 350) is
    // inside and (490, 300) is 10 px past its edge.
    const Case cases[] = {
        {{400, 300}, 1},  // on the button itself
        {{470, 350}, 1},  // outside its 60 x 60, inside the 160 x 120 zone
        {{490, 300}, 0},  // beyond the zone
    };
    for (const Case& c : cases) {
        clicks = 0;
        Tap(c.at);
        EXPECT_EQ(clicks, c.clicks) << c.at;
    }
}

TEST_F(ButtonHitZoneTest, TheZoneHandsOnPressAndReleaseSoHoldButtonsWork) {
    engine::Button* pad = MakeButton("Boost", canvas, {200, 200}, {40, 40});
    pad->gameObject()->SetActive(false);
    auto* trigger = pad->gameObject()->AddComponent<engine::EventTrigger>();
    int downs = 0, ups = 0;
    trigger->AddListener(engine::EventTriggerType::PointerDown, [&](engine::BaseEventData&) { ++downs; });
    trigger->AddListener(engine::EventTriggerType::PointerUp, [&](engine::BaseEventData&) { ++ups; });
    auto* hz = pad->gameObject()->AddComponent<ButtonHitZone>();
    hz->width = hz->height = 120;
    pad->gameObject()->SetActive(true);
    Frame();
    // This point is 50 px right of and 40 px above the centre: beyond the button's reach of 20 but
    // within the zone's 60, so the events can only come through the zone.
    FrameWith([] { engine::Input::Driver::TouchDown(1, {250, 240}); });
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 0);
    FrameWith([] { engine::Input::Driver::TouchUp(1, {250, 240}); });
    EXPECT_EQ(ups, 1);
}

TEST_F(ButtonHitZoneTest, TheZoneIsAnInvisibleChildNeverSmallerThanTheButton) {
    engine::Button* button = ButtonWithZone({20, 200});
    engine::GameObject* zone = nullptr;
    for (const auto& c : button->gameObject()->children()) {
        if (c->name() == "Button Hit Zone") zone = c.get();
    }
    ASSERT_NE(zone, nullptr);
    auto* rect = dynamic_cast<engine::RectTransform*>(zone->transform());
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->rect().width, 60.0f) << "raised to the button's width";
    EXPECT_EQ(rect->rect().height, 200.0f);
    auto* graphic = zone->GetComponent<ButtonHitZone::EmptyGraphic>();
    ASSERT_NE(graphic, nullptr);
    // The mesh starts with a quad in it, so an empty result proves that PopulateMesh clears what
    // it is given and does not merely add nothing.
    engine::UiMesh mesh;
    mesh.AddQuad({0, 0}, {1, 1}, {0, 0}, {1, 1}, engine::Color::white());
    graphic->PopulateMesh(mesh);
    EXPECT_TRUE(mesh.empty()) << "it draws nothing";

    // 90 px above the centre is past the button's own 30 but within the zone's 100. Drawing
    // nothing must not stop the zone from being hit.
    EXPECT_EQ(engine::EventSystem::current()->Raycast({400, 390}).gameObject.get(), zone);
}

}  // namespace
