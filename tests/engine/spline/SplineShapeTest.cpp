/*
 * Draws a straight curve through a camera into a small texture and reads texels back, samples
 * splines without any rendering, and looks at the gizmo lines a shape emits. The fixture's Line()
 * builds the scene and leaves the camera, texture and shape in members, so RedAt() and shape_ are
 * usable only after it has been called. The texture changes when a frame is run, so a change to a
 * component shows in it one frame later.
 */
#include <gtest/gtest.h>

#include "../render/RenderTestSupport.h"
#include "engine/render/Gizmos.h"
#include "engine/render/RenderTexture.h"
#include "engine/spline/SplineRenderer.h"
#include "engine/spline/SplineShape.h"
#include "engine/spline/SplineTypes.h"

using namespace engine;

namespace {

class SplineShapeTest : public RenderTest {
protected:
    // A level line across the middle of a 10 x 10 unit view, drawn red and half a unit thick into 20 x 20 texels.
    SplineRenderer* Line(bool closed = false) {
        RegisterSplineTypes();
        cam_ = MakeCamera(5.0f, Color::black());
        rt_ = RenderTexture::Create(20, 20);
        cam_->targetTexture = rt_;
        GameObject* go = GameObject::Create("Curve");
        go->transform()->SetPosition({0, 1, 0});
        shape_ = go->AddComponent<SplineShape>();
        shape_->spline.points = {{{-4, 0}, {}, {}}, {{4, 0}, {}, {}}};
        shape_->spline.isOpenEnded = !closed;
        auto* r = go->AddComponent<SplineRenderer>();
        r->color = Color{1, 0, 0, 1};
        r->width = 0.5f;
        return r;
    }
    // Rows count upwards from the bottom: at two texels a unit, world y = 1 lands at (1 + 5) × 2 =
    // 12.
    bool RedAt(int x, int y) const { return rt_->GetPixel(x, y).r > 0.5f; }
    Camera* cam_ = nullptr;
    std::shared_ptr<RenderTexture> rt_;
    SplineShape* shape_ = nullptr;
};

TEST_F(SplineShapeTest, DrawsItsCurveInItsObjectsSpaceUntilSwitchedOff) {
    SplineRenderer* r = Line();
    Runtime::Get().RunFrame(1.0f / 60.0f);
    // y = 1 is two texels above the middle row; x −4…4 is texels 2…18.
    EXPECT_TRUE(RedAt(10, 12));
    EXPECT_TRUE(RedAt(4, 12));
    EXPECT_FALSE(RedAt(10, 9)) << "drawn where the object puts it, not at the origin";
    EXPECT_FALSE(RedAt(0, 12)) << "nothing past the curve's ends";
    // The texture still holds the last picture, so another frame must run before the texel can
    // turn black.
    r->SetEnabled(false);
    Runtime::Get().RunFrame(1.0f / 60.0f);
    EXPECT_FALSE(RedAt(10, 12));
    EXPECT_EQ(shape_->spline.GetPointCount(), 2) << "hiding the drawing leaves the curve alone";
}

TEST_F(SplineShapeTest, SamplesSegmentsWithoutRepeatingTheirJoints) {
    Spline s;
    s.points = {{{0, 0}, {}, {}}, {{2, 0}, {}, {}}, {{2, 2}, {}, {}}};
    // Two segments of 4 steps give 8 samples, plus the starting point; repeating the joint would
    // give 10.
    EXPECT_EQ(s.Sample(4).size(), 9u);
    s.isOpenEnded = false;
    const auto closed = s.Sample(4);
    // Closing adds a third segment from the last point to the first: 3 × 4 + 1 = 13.
    ASSERT_EQ(closed.size(), 13u);
    EXPECT_EQ(closed.back(), (Vector2{0, 0})) << "a closed curve comes back to its first point";
    Spline one;
    one.points = {{{1, 1}, {}, {}}};
    one.isOpenEnded = false;
    // A lone point has nothing to join, so even a closed spline yields no segment and no samples.
    EXPECT_EQ(one.GetSegmentCount(), 0);
    EXPECT_TRUE(one.Sample(4).empty());
}

TEST_F(SplineShapeTest, ShowsPointsAndHandlesAsGizmosInDevelopmentRunsOnly) {
    Line();
    // Tangents are relative to their point: (-4, 0) moved by the object's (0, 1) is (-4, 1), and
    // adding (1, 2) puts the handle's end at (-3, 3).
    shape_->spline.points[0].rightTangent = {1, 2};
    Runtime::Get().RunFrame(1.0f / 60.0f);
    // Dropping the frame's own lines first means that what is found below comes from the direct
    // LateUpdate() call.
    Gizmos::Clear();
    Application::SetDebugBuild(true);
    shape_->LateUpdate();
    bool handle = false;
    for (const auto& l : Gizmos::lines()) {
        if (l.from == Vector2{-4, 1} && l.to == Vector2{-3, 3}) handle = true;
    }
    EXPECT_TRUE(handle) << "the right handle of point 0, in world space";
    Gizmos::Clear();
    Application::SetDebugBuild(false);
    shape_->LateUpdate();
    EXPECT_TRUE(Gizmos::lines().empty());
}

}  // namespace
