/*
 * Checks how cameras map points, which camera is the main one, how a follow camera drives it, and
 * when gizmos and hooks draw. Mapping is compared with hand-worked coordinates, while drawing is
 * run for a frame and then read back from single pixels. Screen size, the main camera, gizmo lines
 * and hooks are state reached through static calls, so the order of setup, Frame and check
 * matters. In the drawing tests a 40x30 display with a half-height of 1.5 units gives 10 pixels
 * per unit, which is how pixel positions follow from world positions.
 */
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/render/Draw2D.h"
#include "engine/render/FollowCamera.h"
#include "engine/render/Gizmos.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "tests/engine/render/RenderTestSupport.h"

using namespace engine;

namespace {

TEST_F(RenderTest, WorldAndScreenPointsMapBothWaysAtSeveralSizesAndAspects) {
    struct Case {
        int w, h;
        float size;
        Vector2 camera;
    };
    // Landscape, portrait, square and 2:1 screens, with cameras off the origin in all but the
    // first. For 1280x720 at size 20 the aspect is 1.778, so the top-right corner lies 35.56
    // across and 20 up.
    const Case cases[] = {{1280, 720, 20, {0, 0}}, {720, 1280, 5, {3, -2}}, {100, 100, 1, {-50, 10}},
                          {1024, 512, 12.5f, {7.5f, 0.25f}}};
    for (const Case& c : cases) {
        // Starts each case without the camera of the case before, so only one camera exists while
        // mapping.
        Runtime::Get().Reset();
        Screen::SetSizeForTests(c.w, c.h);
        Camera* cam = MakeCamera(c.size, Color::black(), c.camera);
        const float aspect = static_cast<float>(c.w) / static_cast<float>(c.h);
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_FLOAT_EQ(cam->aspect(), aspect);
        // The camera's position is the screen centre; the top-right corner is size * aspect across, size up.
        Vector3 centre = cam->WorldToScreenPoint({c.camera.x, c.camera.y, 0});
        EXPECT_NEAR(centre.x, c.w / 2.0f, 1e-3f);
        EXPECT_NEAR(centre.y, c.h / 2.0f, 1e-3f);
        EXPECT_NEAR(centre.z, 10.0f, 1e-4f) << "z is the distance in front of the camera";
        Vector3 corner = cam->ScreenToWorldPoint({static_cast<float>(c.w), static_cast<float>(c.h), 10});
        // The tolerance grows with the size because one pixel spans more world units in a larger
        // view.
        EXPECT_NEAR(corner.x, c.camera.x + c.size * aspect, 1e-3f * c.size);
        EXPECT_NEAR(corner.y, c.camera.y + c.size, 1e-3f * c.size);
        EXPECT_NEAR(corner.z, 0.0f, 1e-4f);
        Vector3 origin = cam->ViewportToWorldPoint({0, 0, 10});
        EXPECT_NEAR(origin.x, c.camera.x - c.size * aspect, 1e-3f * c.size);
        EXPECT_NEAR(origin.y, c.camera.y - c.size, 1e-3f * c.size);
        Vector3 p{c.camera.x + 1.25f, c.camera.y - 0.5f, 0};
        // A point off both axes goes to the screen and back, which catches a swapped axis or a
        // flipped sign that the centre would hide.
        Vector3 back = cam->ScreenToWorldPoint(cam->WorldToScreenPoint(p));
        EXPECT_NEAR(back.x, p.x, 1e-3f);
        EXPECT_NEAR(back.y, p.y, 1e-3f);
        Vector3 v = cam->WorldToViewportPoint(p);
        // Viewport x runs from 0 to 1 over the full width of 2 * size * aspect. In the first case
        // 1.25 / 71.1 puts the point at about 0.5176.
        EXPECT_NEAR(v.x, 0.5f + 1.25f / (2 * c.size * aspect), 1e-4f);
    }
    Screen::SetSizeForTests(0, 0);
}

TEST_F(RenderTest, ARotatedCameraAndAStretchedAspectMapAsTheyShow) {
    Screen::SetSizeForTests(200, 100);
    Camera* cam = MakeCamera(5, Color::black());
    cam->transform()->SetEulerAngles({0, 0, 90});
    // A camera turned a quarter counter-clockwise sees the world turned the other way: +x points down.
    Vector3 s = cam->WorldToScreenPoint({1, 0, 0});
    // A height of 100 pixels over 2 * 5 units is 10 pixels per unit. World (1, 0) appears one unit
    // below the centre, so y is 50 - 10 = 40 and x stays at 100.
    EXPECT_NEAR(s.x, 100, 1e-3f);
    EXPECT_NEAR(s.y, 40, 1e-3f);
    cam->transform()->SetEulerAngles({0, 0, 0});
    cam->SetAspect(1.0f);  // a square view stretched over a 2:1 screen
    // The right edge lies at size * aspect: 5 * 1 with the set aspect, and 5 * 2 once ResetAspect
    // returns to the screen's own 200:100.
    EXPECT_NEAR(cam->ScreenToWorldPoint({200, 100, 0}).x, 5.0f, 1e-4f);
    cam->ResetAspect();
    EXPECT_NEAR(cam->ScreenToWorldPoint({200, 100, 0}).x, 10.0f, 1e-4f);
    Screen::SetSizeForTests(0, 0);
}

// Goes through the choice step by step: no camera gives null, the lower depth wins between
// untagged cameras, the tag beats depth, and a disabled camera is passed over even when tagged.
TEST_F(RenderTest, MainCameraIsTheTaggedOneElseTheFirstByDepth) {
    EXPECT_EQ(Camera::main(), nullptr);
    auto* a = GameObject::Create("A")->AddComponent<Camera>();
    auto* b = GameObject::Create("B")->AddComponent<Camera>();
    a->depth = 2;
    b->depth = 1;
    EXPECT_EQ(Camera::main(), b);
    a->gameObject()->SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), a);
    a->SetEnabled(false);
    EXPECT_EQ(Camera::main(), b);
}

TEST_F(RenderTest, FollowCameraDampsTowardsItsTargetAndDrivesTheCameraSize) {
    Camera* cam = MakeCamera(5, Color::black());
    GameObject* car = GameObject::Create("Car");
    auto* follow = GameObject::Create("Follow")->AddComponent<FollowCamera>();
    follow->target = car->transform();
    follow->damping = {1.0f, 0.0f};
    follow->orthographicSize = 20.0f;
    // This frame runs with the car still at the origin, so the gap measured afterwards comes from
    // the move alone.
    Frame();
    EXPECT_FLOAT_EQ(cam->orthographicSize, 20.0f);
    car->transform()->SetPosition({10, 4, 0});
    Frame();
    Vector3 p = cam->transform()->position();
    EXPECT_GT(p.x, 0.0f);
    EXPECT_LT(p.x, 1.0f) << "one frame closes only a little of the gap";
    EXPECT_FLOAT_EQ(p.y, 4.0f) << "no damping on y follows exactly";
    EXPECT_FLOAT_EQ(p.z, -10.0f) << "the camera keeps its depth";
    // Together with the frame above this makes 60 frames, which the check takes as the damping
    // time of 1. One per cent of the 10 unit gap is 0.1, inside the tolerance of 0.15.
    for (int i = 0; i < 59; ++i) Frame();
    EXPECT_NEAR(cam->transform()->position().x, 10.0f, 0.15f) << "about 1% of the gap is left after the damping time";
}

TEST_F(RenderTest, OnScreensWiderThanItsWidestAspectTheFollowedTargetKeepsItsSizeAndPlace) {
    struct Case {
        int w, h;
        float scale;  // of the size and the offset
    };
    // widestAspect 1.5: 4:3 and 3:2 see the authored view; 16:9 and 2340x1080 keep the width of 3:2.
    const Case cases[] = {{1024, 768, 1.0f}, {1200, 800, 1.0f}, {1280, 720, 1.5f / (1280.0f / 720.0f)},
                          {2340, 1080, 1.5f / (2340.0f / 1080.0f)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Runtime::Get().Reset();
        Screen::SetSizeForTests(c.w, c.h);
        Camera* cam = MakeCamera(5, Color::black());
        GameObject* car = GameObject::Create("Car");
        car->transform()->SetPosition({10, 4, 0});
        auto* follow = GameObject::Create("Follow")->AddComponent<FollowCamera>();
        follow->target = car->transform();
        follow->offset = {6, 2};
        follow->orthographicSize = 12.0f;
        follow->widestAspect = 1.5f;
        Frame();
        EXPECT_NEAR(cam->orthographicSize, 12.0f * c.scale, 1e-4f);
        EXPECT_NEAR(cam->transform()->position().x, 10.0f + 6.0f * c.scale, 1e-4f);
        EXPECT_NEAR(cam->transform()->position().y, 4.0f + 2.0f * c.scale, 1e-4f);
        // The visible width never passes that of 3:2 at the authored size, so the car is as wide on screen.
        EXPECT_LE(2.0f * cam->orthographicSize * cam->aspect(), 2.0f * 12.0f * 1.5f + 1e-3f);
        // The car sits at the same fraction of the screen height whatever the width.
        const Vector3 onScreen = cam->WorldToScreenPoint({10, 4, 0});
        // The car is 2 * scale below the centre of a view 24 * scale high, so the scale cancels
        // and the fraction is 0.5 - 2 / 24, about 0.417.
        EXPECT_NEAR(onScreen.y / static_cast<float>(c.h), 0.5f - 2.0f / (2.0f * 12.0f), 1e-3f);
    }
}

TEST_F(RenderTest, FollowCameraNoiseShakesSmoothlyByItsGains) {
    Camera* cam = MakeCamera(5, Color::black());
    // With no target set, the camera would rest at the origin, so its position is the shake
    // itself.
    auto* follow = GameObject::Create("Follow")->AddComponent<FollowCamera>();
    follow->noise.amplitude = {1, 1};
    follow->noise.frequency = {2, 2};
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(cam->transform()->position().xy(), (Vector2{0, 0})) << "gain 0: no shake";

    follow->noise.amplitudeGain = 0.5f;
    float biggest = 0.0f, biggestStep = 0.0f;
    Vector2 last = cam->transform()->position().xy();
    for (int i = 0; i < 240; ++i) {
        Frame();
        Vector2 now = cam->transform()->position().xy();
        // The limit holds for each axis by itself, so the larger of |x| and |y| is kept, while the
        // step below is the full distance moved between two frames.
        biggest = std::max(biggest, std::max(std::fabs(now.x), std::fabs(now.y)));
        biggestStep = std::max(biggestStep, (now - last).magnitude());
        last = now;
    }
    EXPECT_GT(biggest, 0.05f) << "the view moves";
    EXPECT_LE(biggest, 0.5f * 1.01f) << "never beyond amplitude times gain";
    EXPECT_LT(biggestStep, 0.1f) << "smooth from frame to frame, not jitter";

    follow->noise.amplitudeGain = 0.0f;
    // One frame at gain 0 brings the camera back to exactly the origin, which shows that the shake
    // is an offset and does not add up in the position.
    Frame();
    EXPECT_EQ(cam->transform()->position().xy(), (Vector2{0, 0}));
}

TEST_F(RenderTest, GizmosDrawOnTopOnlyInDevelopmentRuns) {
    OpenDisplay(40, 30);
    MakeCamera(1.5f, Color{0, 0, 1, 1});
    MakeSprite("Red", Color{1, 0, 0, 1}, {0, 0, 0}, 3.0f);
    // The line runs along the middle row across the full 4 units of the view, while the sprite
    // covers columns 5 to 34. Pixel (5, 15) is therefore red without the line and green with it.
    auto drawCross = [] {
        Gizmos::SetColor(Color{0, 1, 0, 1});
        Gizmos::DrawLine({-2, 0, 0}, {2, 0, 0});
    };
    drawCross();
    EXPECT_TRUE(Gizmos::lines().empty()) << "outside --dev the calls collect nothing";
    Frame();
    EXPECT_TRUE(Near(Screenshot().At(20, 15), Color{1, 0, 0, 1}));

    Application::SetDebugBuild(true);
    drawCross();
    Gizmos::DrawWireCircle({0, 0, 0}, 1.0f);
    // One line for the cross plus 32 segments for the circle.
    EXPECT_EQ(Gizmos::lines().size(), 33u);
    Frame();
    Shot s = Screenshot();
    // The circle has radius 1 and reaches only columns 10 to 30, so green at column 5 must come
    // from the line.
    EXPECT_TRUE(Near(s.At(5, 15), Color{0, 1, 0, 1})) << Str(s.At(5, 15));
    EXPECT_TRUE(Gizmos::lines().empty()) << "collected afresh every frame";
    Frame();
    EXPECT_TRUE(Near(Screenshot().At(5, 15), Color{1, 0, 0, 1}));
}

TEST_F(RenderTest, CanvasHooksDrawAfterTheCamerasInOrderAndCameraHooksIntoTheirTarget) {
    OpenDisplay(40, 30);
    Camera* cam = MakeCamera(1.5f, Color{0, 0, 1, 1});
    MakeSprite("Red", Color{1, 0, 0, 1}, {0, 0, 0}, 3.0f);
    std::vector<int> calls;
    auto& rs = RenderSystem::Get();
    // The hook with the higher order is added first, so the expected -5, 10 cannot come from the
    // order of adding. Were they swapped, the full-width green would cover the yellow half.
    int late = rs.AddCanvasHook(10, [&] {
        calls.push_back(10);
        Draw2D::FillRect({0, 0, 20, 30}, Color{1, 1, 0, 1});
    });
    rs.AddCanvasHook(-5, [&] {
        calls.push_back(-5);
        Draw2D::FillRect({0, 0, 40, 30}, Color{0, 1, 0, 1});
    });
    Frame();
    EXPECT_EQ(calls, (std::vector<int>{-5, 10}));
    Shot s = Screenshot();
    EXPECT_TRUE(Near(s.At(5, 15), Color{1, 1, 0, 1}));
    EXPECT_TRUE(Near(s.At(35, 15), Color{0, 1, 0, 1}));

    rs.RemoveHook(late);
    calls.clear();
    auto rt = RenderTexture::Create(8, 8);
    rs.AddCameraHook(cam, 0, [&] {
        calls.push_back(Draw2D::targetWidth());
        Draw2D::PushClipRect({0, 0, 4, 8});
        Draw2D::FillRect({0, 0, 8, 8}, Color::white());
        Draw2D::PopClipRect();
    });
    cam->targetTexture = rt;
    // Renders this camera directly instead of running a frame. The canvas hook of order -5 is
    // still registered, so the single entry in calls also shows that canvas hooks do not run here.
    cam->Render();
    EXPECT_EQ(calls, (std::vector<int>{8})) << "a camera hook draws into what its camera renders into";
    EXPECT_TRUE(Near(rt->GetPixel(1, 4), Color::white()));
    EXPECT_TRUE(Near(rt->GetPixel(6, 4), Color{1, 0, 0, 1})) << "the clip rectangle kept the right half";
}

}  // namespace
