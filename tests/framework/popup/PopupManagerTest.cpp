/*
 * Follows popups through PopupManager from request to release, with the templates and
 * frame-by-frame clock of PopupTest. A request puts up a canvas for its layer with a touch blocker
 * on it, loads the template, hands the finished window to the callback, and takes the blocker
 * away. Closing plays an animation, after which the manager lets go of the popup and then of the
 * empty canvas. The tests check the order of these steps frame by frame, what is drawn on top and
 * touched meanwhile, and what remains after a failed opening.
 */
#include "framework/popup/PopupManager.h"

#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"
#include "framework/blur/BlurRenderer.h"
#include "tests/framework/popup/PopupFixture.h"

namespace {

using OrvandiLib::Popup::PopupManager;
using popup_test::PopupTest;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class PopupManagerTest : public PopupTest {};

// Looks at direct children only and returns null when none matches. A destroyed object can stay in
// the child list for a while, so objects marked for destruction are passed over and count as gone.
engine::GameObject* ChildNamed(engine::GameObject* parent, const std::string& name) {
    for (const auto& c : parent->children()) {
        if (c->name() == name && !c->isMarkedForDestroy()) return c.get();
    }
    return nullptr;
}

TEST_F(PopupManagerTest, AnOpeningAskedForInTheFirstFrameCompletesAfterTheStartUpWait) {
    PopupManager* manager = MakeManager();
    int calls = 0;
    PopupWindow* opened = nullptr;
    // Asked for before any frame has run, so the manager has to keep the request until its
    // start-up is done.
    manager->OpenPopup({"Popups/Test"}, 50, [&](PopupWindow* w) {
        ++calls;
        opened = w;
    });
    EXPECT_FALSE(manager->isInitialized());
    EXPECT_EQ(manager->CanvasOf(50), nullptr) << "nothing happens before the popup locations are known";
    int frames = 0;
    // Gives up after 30 frames, so a lost request fails the assertion below and doesn't hang the
    // test.
    while (!opened && frames < 30) {
        Frame();
        ++frames;
        if (!manager->isInitialized()) {
            EXPECT_EQ(manager->CanvasOf(50), nullptr);
        }
    }
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(manager->isInitialized());
    // Counted because a request kept over the start-up wait could also be answered twice.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(manager->LoadedPopup.get(), opened);
    EXPECT_TRUE(opened->IsOpen());
    EXPECT_TRUE(opened->InScene());
    EXPECT_EQ(opened->gameObject()->parent(), manager->CanvasOf(50));
    auto* animator = opened->GetComponent<engine::Animator>();
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).nameHash, engine::AnimatorStringToHash("Open"));
    // The backdrop is the snapshot material, shown by the popup's own image.
    auto* image = opened->GetComponent<engine::Image>();
    ASSERT_NE(image->material(), nullptr);
    EXPECT_EQ(image->material()->shaderName(), "OrvandiLib/Blur/GaussianBlur");
    EXPECT_NE(image->material()->GetTexture("_MobileBlur"), nullptr);
    // The renderer that takes the snapshot sits on the main camera's object, and the popup keeps a
    // reference to that same one.
    EXPECT_EQ(opened->blurRenderer.get(), camera_->GetComponent<OrvandiLib::Blur::BlurRenderer>());
}

TEST_F(PopupManagerTest, PopupsShareTheCanvasOfTheirLayerAndHigherLayersDrawOnTop) {
    PopupManager* manager = MakeManager();
    // Each popup is up before the next is asked for, so the order of the children can't depend on
    // which one loads first.
    PopupWindow* first = OpenAndWait(manager, "Popups/Test", 50);
    PopupWindow* second = OpenAndWait(manager, "Popups/Test", 50);
    PopupWindow* overlay = OpenAndWait(manager, "Popups/Test", 100);
    ASSERT_TRUE(first && second && overlay);

    engine::GameObject* at50 = manager->CanvasOf(50);
    engine::GameObject* at100 = manager->CanvasOf(100);
    ASSERT_TRUE(at50 && at100);
    EXPECT_NE(at50, at100);
    EXPECT_EQ(first->gameObject()->parent(), at50);
    EXPECT_EQ(second->gameObject()->parent(), at50);
    EXPECT_EQ(overlay->gameObject()->parent(), at100);
    EXPECT_EQ(manager->openPopupCount(), 3u);
    EXPECT_EQ(at50->parent(), manager->gameObject());
    EXPECT_TRUE(at50->activeSelf()) << "copies of the inactive template are switched on";

    // The later popup is the later child, so it draws over the earlier one.
    const auto& kids = at50->children();
    // Gives a child's place, or -1 when it isn't there. The parent checks above already prove that
    // both popups are children, so -1 can't make the comparison pass by accident.
    auto index = [&](engine::GameObject* g) {
        for (size_t i = 0; i < kids.size(); ++i) {
            if (kids[i].get() == g) return static_cast<int>(i);
        }
        return -1;
    };
    EXPECT_LT(index(first->gameObject()), index(second->gameObject()));

    for (auto* canvasObject : {at50, at100}) {
        auto* canvas = canvasObject->GetComponent<engine::Canvas>();
        EXPECT_EQ(canvas->renderMode(), engine::Canvas::RenderMode::ScreenSpaceCamera);
        EXPECT_EQ(canvas->worldCamera(), camera_);
        EXPECT_EQ(canvas->sortingLayerName(), "UI");
    }
    EXPECT_EQ(at50->GetComponent<engine::Canvas>()->sortingOrder(), 50);
    EXPECT_EQ(at100->GetComponent<engine::Canvas>()->sortingOrder(), 100);

    // What the UI pass draws last is on top: the order-100 canvas comes after the order-50 one.
    engine::UiSystem::Get().UpdateLayout();
    // The loop keeps the last batch of each canvas, since a canvas can have several and the last
    // one is drawn over the others.
    int pos50 = -1, pos100 = -1;
    const auto& batches = engine::UiSystem::Get().batches();
    for (size_t i = 0; i < batches.size(); ++i) {
        if (batches[i].canvas.get() == at50->GetComponent<engine::Canvas>()) pos50 = static_cast<int>(i);
        if (batches[i].canvas.get() == at100->GetComponent<engine::Canvas>()) pos100 = static_cast<int>(i);
    }
    ASSERT_GE(pos50, 0);
    // pos50 is known to be 0 or more here, so this also fails when the order-100 canvas has no
    // batch at all and pos100 is still -1.
    EXPECT_GT(pos100, pos50);
}

TEST_F(PopupManagerTest, WhileAPopupLoadsTheBlockerTakesEveryTouch) {
    PopupManager* manager = MakeManager();
    OpenAndWait(manager, "Popups/Test", 50);  // the start-up wait is over from here on

    // A button on a canvas under the popups', where the touch would land.
    auto* canvasObject = engine::GameObject::Create("Menu");
    // The menu uses the same camera and sorting layer as the popups and keeps its default order,
    // so only the order decides who gets the touch.
    canvasObject->AddComponent<engine::RectTransform>();
    auto* canvas = canvasObject->AddComponent<engine::Canvas>();
    canvas->SetRenderMode(engine::Canvas::RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(camera_);
    canvas->SetSortingLayerName("UI");
    auto* buttonObject = engine::GameObject::Create("Button", canvasObject->transform());
    auto* rect = buttonObject->AddComponent<engine::RectTransform>();
    // The button fills the whole canvas, so without a blocker a touch anywhere would land on it.
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({1, 1});
    rect->SetSizeDelta({0, 0});
    buttonObject->AddComponent<engine::Image>();
    int clicks = 0;
    buttonObject->AddComponent<engine::Button>()->onClick.AddListener([&] { ++clicks; });

    // A new layer order: its canvas is made for this opening and holds only the blocker while it loads.
    PopupWindow* opened = nullptr;
    manager->OpenPopup({"Popups/Test"}, 60, [&](PopupWindow* w) { opened = w; });
    // No frame runs between the request and this lookup: with the start-up wait over, canvas and
    // blocker must exist when OpenPopup returns.
    engine::GameObject* blocker = ChildNamed(manager->CanvasOf(60), "Preto");
    ASSERT_NE(blocker, nullptr) << "the blocker goes up as the opening starts";
    auto* blockRect = dynamic_cast<engine::RectTransform*>(blocker->transform());
    ASSERT_NE(blockRect, nullptr);
    EXPECT_EQ(blockRect->anchorMin(), (engine::Vector2{0, 0}));
    EXPECT_EQ(blockRect->anchorMax(), (engine::Vector2{1, 1}));
    EXPECT_EQ(blockRect->offsetMin(), (engine::Vector2{0, 0}));
    EXPECT_EQ(blockRect->offsetMax(), (engine::Vector2{0, 0}));
    // Fully transparent, so the player sees nothing of it, yet the raycasts below still hit it.
    EXPECT_EQ(blocker->GetComponent<engine::Image>()->color(), (engine::Color{1, 1, 1, 0}));

    engine::UiSystem::Get().UpdateLayout();
    // Two opposite corners and the centre of the 320 x 180 screen, to show that the blocker covers
    // all of it.
    for (engine::Vector2 at : {engine::Vector2{5, 5}, engine::Vector2{160, 90}, engine::Vector2{315, 175}}) {
        auto hit = engine::EventSystem::EnsureExists().Raycast(at);
        ASSERT_TRUE(hit.isValid());
        EXPECT_EQ(hit.gameObject.get(), blocker) << at.x << "," << at.y;
    }
    // Press and release both report success, since the button is found by its path. What counts is
    // that no click comes of it.
    ASSERT_TRUE(engine::EventSystem::EnsureExists().ScriptPress("Menu/Button"));
    Frame();
    ASSERT_TRUE(engine::EventSystem::EnsureExists().ScriptRelease("Menu/Button"));
    for (int i = 0; i < 30 && !opened; ++i) Frame();
    ASSERT_NE(opened, nullptr);
    // Checked after the popup is up, so a click that was only put off until loading ended would
    // show here too.
    EXPECT_EQ(clicks, 0);
    // The blocker may still be there in the frame of the callback, so it gets one more frame to
    // go.
    Frame();
    EXPECT_EQ(ChildNamed(manager->CanvasOf(60), "Preto"), nullptr) << "the blocker is gone once the popup is up";
}

TEST_F(PopupManagerTest, AClosedPopupIsReleasedAFrameAfterItsCloseAnimationAndItsCanvasAFrameLater) {
    PopupManager* manager = MakeManager();
    PopupWindow* window = OpenAndWait(manager, "Popups/Test", 50);
    ASSERT_NE(window, nullptr);
    // Opening takes six frames, so ten leave the popup fully open before it is closed.
    Frames(10);
    // Refs turn false when their object is destroyed, so each can be checked after its popup or
    // canvas has gone.
    engine::Ref<engine::GameObject> popupObject(window->gameObject());
    engine::Ref<engine::GameObject> canvas(manager->CanvasOf(50));
    engine::Ref<PopupWindow> ref(window);
    // Material and texture are held here as shared pointers. The texture object therefore outlives
    // the popup's use of it, and IsCreated can tell whether its memory was given back.
    auto backdrop = window->backdrop();
    ASSERT_NE(backdrop, nullptr);
    auto texture = std::dynamic_pointer_cast<engine::RenderTexture>(backdrop->GetTexture("_MobileBlur"));
    ASSERT_NE(texture, nullptr);

    window->ClosePopup();
    // IsOpen changes at once, while InScene stays true until the close animation has ended. The
    // loop below waits for the second.
    EXPECT_FALSE(window->IsOpen());
    int frames = 0;
    while (ref && ref->InScene() && frames < 30) {
        Frame();
        ++frames;
        EXPECT_TRUE(canvas) << "the canvas stays while its popup closes";
    }
    // The window has left the scene but still exists. Letting go of it is the manager's step in
    // the next frame.
    ASSERT_TRUE(ref);
    EXPECT_FALSE(ref->InScene());
    EXPECT_FALSE(texture->IsCreated()) << "the backdrop is freed when the close animation ends";
    EXPECT_EQ(ref->backdrop(), nullptr);
    EXPECT_TRUE(canvas);

    Frame();  // the manager releases the instance; it goes at the end of this frame
    EXPECT_FALSE(popupObject);
    EXPECT_TRUE(canvas);
    EXPECT_EQ(manager->openPopupCount(), 0u);
    Frame();  // the empty canvas goes now
    EXPECT_FALSE(canvas);
    EXPECT_EQ(manager->CanvasOf(50), nullptr);

    PopupWindow* again = OpenAndWait(manager, "Popups/Test", 50);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(manager->CanvasOf(50), nullptr) << "the next popup at that order gets a fresh canvas";
}

TEST_F(PopupManagerTest, ClosingTwicePlaysCloseAgainAndRaisesOnCloseAgain) {
    PopupManager* manager = MakeManager();
    PopupWindow* window = OpenAndWait(manager, "Popups/Test", 50);
    ASSERT_NE(window, nullptr);
    int closes = 0;
    window->OnClose.Add([&](PopupWindow* sender, const PopupWindow::EventArgs&) {
        EXPECT_EQ(sender, window);
        ++closes;
    });
    auto* animator = window->GetComponent<engine::Animator>();
    window->ClosePopup();
    // Three of the animation's six frames, so about half of it has played.
    Frames(3);
    float halfway = animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
    EXPECT_GT(halfway, 0.0f);
    window->ClosePopup();
    Frame();
    auto state = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(state.nameHash, engine::AnimatorStringToHash("Close"));
    // One frame after the second close about a sixth has played. Had the animation simply gone on,
    // the value would be above halfway.
    EXPECT_LT(state.normalizedTime, halfway) << "the second close starts the animation over";
    // Only one frame has passed since the second close, so both events belong to the calls and not
    // to the end of an animation.
    EXPECT_EQ(closes, 2);
}

TEST_F(PopupManagerTest, PopupsOpenAndCloseWhileTheGameIsPaused) {
    PopupManager* manager = MakeManager();
    engine::Time::SetTimeScale(0.0f);
    PopupWindow* window = OpenAndWait(manager, "Popups/Test", 50);
    ASSERT_NE(window, nullptr);
    engine::Ref<PopupWindow> ref(window);
    window->ClosePopup();
    // Six frames for the animation and one for the release, with a few to spare. The time scale is
    // still 0 throughout.
    Frames(12);
    EXPECT_FALSE(ref) << "the close animation runs on real time and the popup is released";
}

TEST_F(PopupManagerTest, ATemplateThatCannotBeShownIsReportedAndTheGameGoesOn) {
    struct Case {
        const char* address;
        const char* message;
    };
    // Three ways to fail: a template that loads but has no PopupWindow, an address whose file
    // isn't there, and an address the catalog doesn't list.
    const Case cases[] = {
        {"Popups/Bare", "has no PopupWindow"},
        {"Popups/Missing", "could not be opened"},
        {"Popups/Unknown", "could not be opened"},
    };
    PopupManager* manager = MakeManager();
    // Gets the start-up wait out of the way and stays open, which is why the popup count below is
    // 1 and not 0.
    ASSERT_NE(OpenAndWait(manager, "Popups/Test", 50), nullptr);
    for (const Case& c : cases) {
        // A new capture for each case, so a message from the case before can't satisfy this one.
        engine::LogCapture log;
        bool called = false;
        // A failed opening is reported in the log only. The callback isn't called, not even with
        // null, so a caller that waits for it has to allow for that.
        manager->OpenPopup({c.address}, 70, [&](PopupWindow*) { called = true; });
        Frames(10);
        EXPECT_FALSE(called) << c.address;
        EXPECT_TRUE(log.Contains(c.message)) << c.address;
        EXPECT_TRUE(log.Contains(c.address)) << c.address;
        EXPECT_EQ(manager->CanvasOf(70), nullptr) << c.address << ": blocker and canvas are gone";
        EXPECT_EQ(manager->openPopupCount(), 1u) << c.address;
        // With as many free temporary textures as there are in all, none is still on loan from the
        // failed opening.
        EXPECT_EQ(engine::RenderTexture::freeTemporaryCount(), engine::RenderTexture::temporaryCount()) << c.address;
    }
    EXPECT_NE(OpenAndWait(manager, "Popups/Test", 50), nullptr) << "popups still open afterwards";
}

TEST_F(PopupManagerTest, ASecondManagerRemovesItselfAndTheFirstSurvivesSceneLoads) {
    PopupManager* first = MakeManager();
    PopupManager* second = MakeManager();
    // Taken before the frame runs, because the second manager's object may be gone after it.
    engine::Ref<engine::GameObject> secondObject(second->gameObject());
    Frame();
    EXPECT_EQ(PopupManager::Instance.get(), first);
    EXPECT_FALSE(secondObject);
    // Being in this scene is what carries the manager, and the canvases under it, over a scene
    // load.
    EXPECT_EQ(first->gameObject()->scene(), engine::Runtime::Get().dontDestroyOnLoadScene());
}

}  // namespace
