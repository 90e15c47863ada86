/*
 * Feeds synthetic touches and mouse input through whole frames and checks which UI object is hit
 * and which pointer, click and drag callbacks follow, in order. Objects built by the fixture's
 * helper carry a logger that appends "name:event" strings to one vector on the fixture, so events
 * from several objects can be compared as a single sequence. Input is set inside a frame callback,
 * and a frame runs after each scene change before the next raycast, so the raycast sees the
 * updated scene. Tests that reuse the vector clear it between sequences.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/ExecuteEvents.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

// Writes down every pointer event its object receives.
class EventLog : public Behaviour,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IPointerEnterHandler,
                 public IPointerExitHandler {
public:
    // Borrowed, not owned. It is still null when AddComponent returns, so Note drops events until
    // Target points it at the fixture's vector.
    std::vector<std::string>* out = nullptr;
    void Note(const char* what) {
        if (out) out->push_back(gameObject()->name() + ":" + what);
    }
    void OnPointerDown(PointerEventData&) override { Note("down"); }
    void OnPointerUp(PointerEventData&) override { Note("up"); }
    void OnPointerClick(PointerEventData&) override { Note("click"); }
    void OnPointerEnter(PointerEventData&) override { Note("enter"); }
    void OnPointerExit(PointerEventData&) override { Note("exit"); }
};

class EventSystemTest : public UiTest {
protected:
    // Shared by every log that Target creates, which is what makes the order between two objects
    // visible, such as "A:exit" before "B:enter".
    std::vector<std::string> events;

    // A full-screen canvas child with an image and an event log, centred at a pixel.
    GameObject* Target(const std::string& name, Component* parent, Vector2 centre, Vector2 size = {100, 100}) {
        // Both anchors sit at {0, 0}, so the centre counts from the canvas's bottom-left corner:
        // {400, 300} with the default size covers x 350 to 450 and y 250 to 350.
        RectTransform* rt = MakeRect(name, parent, {0, 0}, {0, 0}, centre, size);
        rt->gameObject()->AddComponent<Image>();
        rt->gameObject()->AddComponent<EventLog>()->out = &events;
        return rt->gameObject();
    }
    // A button of 1 presses and 0 releases the left button. The default -1 only moves the pointer
    // and leaves the button as it was, which is how a case drags with the button held.
    static void MouseAt(Vector2 p, int button = -1) {
        FrameWith([&] {
            Input::Driver::SetMousePosition(p);
            if (button >= 0) Input::Driver::SetMouseButton(0, button == 1);
        });
    }
};

TEST_F(EventSystemTest, TopmostTargetAcrossCanvasesTakesThePress) {
    Canvas* low = MakeCanvas("Low", 0);
    Canvas* high = MakeCanvas("High", 10);
    // Stays empty while the table below runs, so its order of 500 cannot affect those hits.
    Canvas* camera = MakeCanvas("CameraCanvas", 500, Canvas::RenderMode::ScreenSpaceCamera);
    Target("Under", low, {400, 300});
    Target("LowSibling", low, {400, 300});  // later sibling: above "Under" in its canvas
    // Covers only x 400 to 440, while "LowSibling" covers 350 to 450. That leaves {370, 300} as a
    // point where the lower canvas is reachable.
    Target("Over", high, {420, 300}, {40, 40});
    Target("Side", low, {100, 100});
    Frame();

    struct Case {
        Vector2 at;
        const char* expect;  // name of the element hit, or "" for nothing
    };
    const Case cases[] = {
        {{420, 300}, "Over"},        // the canvas of higher sorting order wins
        {{370, 300}, "LowSibling"},  // outside "Over": the later sibling in the lower canvas
        {{100, 100}, "Side"},
        {{700, 550}, ""},            // outside every element
    };
    for (const Case& c : cases) {
        RaycastResult hit = EventSystem::current()->Raycast(c.at);
        // A miss becomes an empty string instead of reading the name through an invalid hit.
        EXPECT_EQ(hit.isValid() ? hit.gameObject->name() : std::string(), c.expect) << c.at;
    }

    // A camera canvas without a camera draws and hits like an overlay of its order.
    Target("OnCamera", camera, {100, 100});
    Frame();
    // "Side" won at this pixel in the table; order 500 now puts the camera canvas above it.
    EXPECT_EQ(EventSystem::current()->Raycast({100, 100}).gameObject->name(), "OnCamera");

    // Things that let pointers through.
    GameObject* over = GameObject::Find("High/Over");
    over->GetComponent<Image>()->SetRaycastTarget(false);
    Frame();
    EXPECT_EQ(EventSystem::current()->Raycast({420, 300}).gameObject->name(), "LowSibling") << "not a raycast target";
    // Each obstacle is undone before the next is tried, so a later miss of "Over" can only come
    // from the one being tested.
    over->GetComponent<Image>()->SetRaycastTarget(true);
    high->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    Frame();
    EXPECT_EQ(EventSystem::current()->Raycast({420, 300}).gameObject->name(), "LowSibling") << "group lets through";
    high->gameObject()->GetComponent<CanvasGroup>()->blocksRaycasts = true;
    high->SetEnabled(false);
    Frame();
    EXPECT_EQ(EventSystem::current()->Raycast({420, 300}).gameObject->name(), "LowSibling") << "canvas switched off";
}

TEST_F(EventSystemTest, FullScreenInvisibleBlockerCatchesEveryTouch) {
    Canvas* menu = MakeCanvas("Menu", 0);
    Button* play = MakeButton("Play", menu, {400, 300}, {200, 80});
    int clicks = 0;
    play->onClick.AddListener([&] { ++clicks; });
    Canvas* popup = MakeCanvas("Popup", 50);
    // Anchors from {0, 0} to {1, 1} with no size delta stretch the rectangle over the whole
    // canvas, whatever the screen size.
    RectTransform* blocker = MakeRect("Preto", popup, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    // Alpha 0 makes the image invisible, yet it must still be hit: transparency alone does not let
    // pointers through.
    blocker->gameObject()->AddComponent<Image>()->SetColor({1, 1, 1, 0});
    Frame();

    // The middle lies over the button; the other two points are opposite corners of the screen,
    // which check that the stretched rectangle reaches its edges.
    for (Vector2 p : {Vector2{400, 300}, Vector2{0, 0}, Vector2{799, 599}}) {
        FrameWith([&] { Input::Driver::TouchDown(3, p); });
        FrameWith([&] { Input::Driver::TouchUp(3, p); });
        EXPECT_EQ(EventSystem::current()->Raycast(p).gameObject.get(), blocker->gameObject()) << p;
    }
    EXPECT_EQ(clicks, 0);

    // The same tap is repeated with only the blocker gone, proving that the zero clicks above were
    // its doing and not a badly placed button.
    DestroyImmediate(blocker->gameObject());
    FrameWith([&] { Input::Driver::TouchDown(3, {400, 300}); });
    FrameWith([&] { Input::Driver::TouchUp(3, {400, 300}); });
    EXPECT_EQ(clicks, 1) << "without the blocker the button takes the tap";
}

TEST_F(EventSystemTest, PressReleaseAndClickSemantics) {
    Canvas* canvas = MakeCanvas("Canvas");
    GameObject* a = Target("A", canvas, {200, 300});
    Target("B", canvas, {600, 300});
    Frame();
    struct Case {
        const char* what;
        bool touch;
        Vector2 press, release;
        std::vector<std::string> expect;
    };
    // The release is reported to the object that took the press, wherever the pointer is by then;
    // a click also needs the release to land on that object. So sliding from A to B gives "A:up"
    // but no "B:up" and no click, and a press on empty space gives A only enter and exit. A lifted
    // finger leaves what it was over, hence the exit that closes each touch case ending on an
    // element.
    const Case cases[] = {
        {"tap on A", true, {200, 300}, {210, 310}, {"A:enter", "A:down", "A:up", "A:click", "A:exit"}},
        {"release outside every element", true, {200, 300}, {400, 500}, {"A:enter", "A:down", "A:exit", "A:up"}},
        {"slide onto B and release there", true, {200, 300}, {600, 300},
         {"A:enter", "A:down", "A:exit", "B:enter", "A:up", "B:exit"}},
        {"press outside, release on A", true, {400, 500}, {200, 300}, {"A:enter", "A:exit"}},
        // The mouse keeps hovering after a release; moving it away afterwards ends with the exit.
        {"mouse click on A", false, {200, 300}, {200, 300}, {"A:enter", "A:down", "A:up", "A:click", "A:exit"}},
        {"mouse released outside", false, {200, 300}, {400, 500}, {"A:enter", "A:down", "A:exit", "A:up"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        if (c.touch) {
            FrameWith([&] { Input::Driver::TouchDown(1, c.press); });
            // The move gets a frame of its own before the release, so leaving A is seen first and
            // "A:exit" comes before "A:up" when the finger ends elsewhere.
            FrameWith([&] { Input::Driver::TouchMove(1, c.release); });
            FrameWith([&] { Input::Driver::TouchUp(1, c.release); });
        } else {
            MouseAt(c.press, 1);
            MouseAt(c.release);
            MouseAt(c.release, 0);
            MouseAt({790, 590});  // away, so the next case starts outside
        }
        Frame();
        EXPECT_EQ(events, c.expect);
    }

    // Down and up between two frames still taps.
    events.clear();
    // Both changes arrive in the same frame. The press must not be lost because the finger is
    // already up when the frame is processed.
    FrameWith([&] {
        Input::Driver::TouchDown(2, {200, 300});
        Input::Driver::TouchUp(2, {200, 300});
    });
    EXPECT_EQ(events, (std::vector<std::string>{"A:enter", "A:down", "A:up", "A:click", "A:exit"}));

    // Two fingers at once are two pointers.
    events.clear();
    FrameWith([&] {
        Input::Driver::TouchDown(1, {200, 300});
        Input::Driver::TouchDown(2, {600, 300});
    });
    // Finger 2 lifts first. B completes its whole sequence while A stays pressed, and A's click
    // still arrives afterwards, so each finger keeps its own pressed object.
    FrameWith([&] { Input::Driver::TouchUp(2, {600, 300}); });
    FrameWith([&] { Input::Driver::TouchUp(1, {200, 300}); });
    EXPECT_EQ(events, (std::vector<std::string>{"A:enter", "A:down", "B:enter", "B:down", "B:up", "B:click", "B:exit",
                                                "A:up", "A:click", "A:exit"}));
    (void)a;
}

TEST_F(EventSystemTest, ButtonClicksOnlyWhenInteractableAndTintsItsState) {
    Canvas* canvas = MakeCanvas("Canvas");
    Button* b = MakeButton("Button", canvas, {400, 300}, {100, 50});
    // With no fade the tint reaches its target at once; otherwise the exact colour comparisons
    // below could read a blend of two states.
    b->colors.fadeDuration = 0.0f;
    int clicks = 0;
    b->onClick.AddListener([&] { ++clicks; });
    auto* image = b->GetComponent<Image>();
    // Taps the button's centre and returns the tint read while the finger is still down, since the
    // release changes it again.
    auto tap = [&] {
        FrameWith([&] { Input::Driver::TouchDown(0, {400, 300}); });
        Color pressedTint = image->tint();
        FrameWith([&] { Input::Driver::TouchUp(0, {400, 300}); });
        return pressedTint;
    };
    Frame();
    EXPECT_EQ(image->tint(), b->colors.normalColor);
    EXPECT_EQ(tap(), b->colors.pressedColor);
    EXPECT_EQ(clicks, 1);

    b->SetInteractable(false);
    tap();
    EXPECT_EQ(clicks, 1) << "not interactable: no click";
    EXPECT_EQ(image->tint(), b->colors.disabledColor);

    // The button itself is made interactable again, so the group on the canvas is the only thing
    // left that can stop the click.
    b->SetInteractable(true);
    canvas->gameObject()->AddComponent<CanvasGroup>()->interactable = false;
    tap();
    EXPECT_EQ(clicks, 1) << "a group above forbids it";
}

TEST_F(EventSystemTest, DragsBeginPastTheThresholdAndTakeOverFromThePress) {
    Canvas* canvas = MakeCanvas("Canvas");
    // Spans x 100 to 700, so the whole drag from 300 to 340 stays on the object.
    GameObject* area = Target("Area", canvas, {400, 300}, {600, 400});
    auto* trigger = area->AddComponent<EventTrigger>();
    std::vector<std::string> drags;
    // std::pair deduces const char* for the literals, so the three pairs share one type in spite
    // of their different string lengths.
    for (auto [type, name] : {std::pair{EventTriggerType::BeginDrag, "begin"}, std::pair{EventTriggerType::Drag, "drag"},
                              std::pair{EventTriggerType::EndDrag, "end"}}) {
        // A plain copy for the lambda to capture, because structured bindings cannot be captured
        // before C++20. It points at a string literal, so it stays valid after the loop.
        const char* n = name;
        trigger->AddListener(type, [&drags, n](BaseEventData& d) {
            // The cast is unchecked and relies on these three trigger types delivering pointer
            // data.
            auto& p = static_cast<PointerEventData&>(d);
            drags.push_back(std::string(n) + "@" + std::to_string(static_cast<int>(p.position.x)));
        });
    }
    Frame();
    FrameWith([&] { Input::Driver::TouchDown(0, {300, 300}); });
    FrameWith([&] { Input::Driver::TouchMove(0, {305, 300}); });  // under the 10 pixel threshold
    FrameWith([&] { Input::Driver::TouchMove(0, {320, 300}); });
    FrameWith([&] { Input::Driver::TouchMove(0, {340, 300}); });
    FrameWith([&] { Input::Driver::TouchUp(0, {340, 300}); });
    // At 305 the finger is 5 pixels from the press and nothing is reported. At 320 it is 20 away,
    // so begin and the first drag come in the same frame, both with the current position and not
    // that of the press.
    EXPECT_EQ(drags, (std::vector<std::string>{"begin@320", "drag@320", "drag@340", "end@340"}));
    // The press went to the same object (the trigger), so the release still clicks.
    std::vector<std::string> tail(events.end() - 2, events.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"Area:click", "Area:exit"}));
}

}  // namespace
