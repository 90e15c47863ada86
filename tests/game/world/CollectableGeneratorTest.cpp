/*
 * Checks how a generator lays copies of a pickup along a spline, and when it leaves them alone.
 * Make builds a curve object, hands it to the runtime and keeps pointers to its parts; a test then
 * changes the curve, runs frames and reads the children's x positions. Layout happens while an
 * EditMode::Scope is alive, so its lifetime decides whether a test runs at edit time or in play.
 * Further tests feed in unusable settings and expect a single error and no copies.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/RegisterTypes.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/runtime/EditMode.h"
#include "engine/spline/SplineRenderer.h"
#include "engine/spline/SplineShape.h"
#include "game/world/CollectableGenerator.h"
#include "support/EngineFixture.h"

using engine::GameObject;
using engine::Vector3;

namespace {

// The raw pointers refer to the object of the latest Make call, which the runtime owns. After
// Runtime::Reset they must not be used until Make has set them again.
class CollectableGeneratorTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        bramblix::RegisterAllTypes();
        pickup_ = std::make_shared<engine::Prefab>(std::make_unique<GameObject>("Pickup"));
    }

    // A straight curve along +x on an object at (5, 2); built and woken at edit time.
    CollectableGenerator* Make(float length, float spacing, bool withTemplate = true, int points = 2) {
        auto go = std::make_unique<GameObject>("Curve");
        go->transform()->SetLocalPosition({5, 2, 3});
        shape_ = go->AddComponent<engine::SplineShape>();
        for (int i = 0; i < points; ++i) {
            // Points are spread evenly from 0 to length: length 10 with two points gives x = 0 and
            // 10. With one point the divisor would be 0, so max lifts it to 1 and the point lands
            // at 0.
            shape_->spline.points.push_back({{length * static_cast<float>(i) / std::max(1, points - 1), 0}, {}, {}});
        }
        drawing_ = go->AddComponent<engine::SplineRenderer>();
        auto* g = go->AddComponent<CollectableGenerator>();
        g->distanceBetweenCollectables = spacing;
        if (withTemplate) g->collectableTemplate = pickup_;
        // The object joins the scene after its components and settings are complete, so the
        // generator never wakes half configured.
        root_ = engine::Runtime::Get().AddRoot(std::move(go));
        return g;
    }
    // Moves the last point, so at least one must exist. With the default two points this sets the
    // curve's whole length.
    void SetLength(float length) { shape_->spline.points.back().position = {length, 0}; }
    std::vector<float> ChildXs() const {
        std::vector<float> xs;
        for (auto& c : root_->children()) xs.push_back(c->transform()->position().x);
        return xs;
    }
    static void ExpectXs(const std::vector<float>& got, const std::vector<float>& want) {
        // The sizes are asserted first because the loop indexes got by want's length. A failed
        // assert leaves this helper, not the calling test.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 2e-3f) << i;
    }

    std::shared_ptr<engine::Prefab> pickup_;
    engine::SplineShape* shape_ = nullptr;
    engine::SplineRenderer* drawing_ = nullptr;
    GameObject* root_ = nullptr;
};

TEST_F(CollectableGeneratorTest, LaysCopiesAtTheSpacingFromTheCurveStartAtDepthZero) {
    engine::EditMode::Scope editTime;
    Make(10.0f, 3.0f);
    Frames(1);
    // 10 / 3 gives three whole spacings, hence three copies at distances 0, 3 and 6 from the start
    // at x = 5. Distance 9 is still on the curve but gets no copy.
    ExpectXs(ChildXs(), {5.0f, 8.0f, 11.0f});
    for (auto& c : root_->children()) {
        EXPECT_FLOAT_EQ(c->transform()->position().y, 2.0f);
        // The curve object itself stands at z = 3, so a copy that inherited its depth would fail
        // here.
        EXPECT_FLOAT_EQ(c->transform()->position().z, 0.0f);
    }
    EXPECT_FALSE(drawing_->enabled()) << "the curve itself is never drawn once the generator starts";
}

TEST_F(CollectableGeneratorTest, FollowsTheCurveAsItShrinksAndGrows) {
    engine::EditMode::Scope editTime;
    auto* g = Make(10.0f, 3.0f);
    Frames(1);
    GameObject* first = root_->children()[0].get();
    SetLength(5.0f);  // 3 × 2 > 5: child 2 goes
    Frames(1);
    ExpectXs(ChildXs(), {5.0f, 8.0f});
    EXPECT_EQ(root_->children()[0].get(), first) << "surviving copies are kept, not rebuilt";
    SetLength(10.0f);
    Frames(1);
    ExpectXs(ChildXs(), {5.0f, 8.0f, 11.0f});
    // 6.5 counts only 2, but child 2 at distance 6 still lies on the curve and stays.
    SetLength(6.5f);
    Frames(1);
    ExpectXs(ChildXs(), {5.0f, 8.0f, 11.0f});
    EXPECT_NEAR(g->splineDistance(), 6.5f, 1e-3f);
    // A fresh layout counts again.
    g->GeneratePoints();
    // 6.5 / 3 counts two whole spacings, so the copy at distance 6, which following the curve had
    // spared, is now dropped.
    ExpectXs(ChildXs(), {5.0f, 8.0f});
}

TEST_F(CollectableGeneratorTest, TheObjectsRotationAndScaleDoNotBendTheLayout) {
    engine::EditMode::Scope editTime;
    Make(5.0f, 2.0f);
    root_->transform()->SetLocalRotation(engine::Quaternion::AngleZ(90.0f));
    root_->transform()->SetLocalScale({2, 2, 1});
    Frames(1);
    // Two copies at distances 0 and 2. Had the quarter turn and the doubled scale been applied,
    // the second would stand 4 units above the first instead of 2 units to its right.
    ExpectXs(ChildXs(), {5.0f, 7.0f});
    for (auto& c : root_->children()) EXPECT_NEAR(c->transform()->position().y, 2.0f, 1e-4f);
}

TEST_F(CollectableGeneratorTest, InPlayItLeavesTheCopiesAloneAndOnlyHidesTheCurve) {
    {
        // The inner block ends the edit-time scope while the laid-out object stays in the scene,
        // so the same copies are then seen in play.
        engine::EditMode::Scope editTime;
        Make(10.0f, 3.0f);
        Frames(1);
    }
    // Playing now: a changed curve moves nothing.
    SetLength(4.0f);
    Frames(2);
    ExpectXs(ChildXs(), {5.0f, 8.0f, 11.0f});

    // Second half: an object that first wakes in play, with no copies made beforehand.
    engine::Runtime::Get().Reset();
    Make(10.0f, 3.0f);
    Frames(1);
    EXPECT_TRUE(ChildXs().empty()) << "no layout while playing";
    EXPECT_FALSE(drawing_->enabled());
}

struct BadCase {
    const char* name;
    float spacing;
    bool withTemplate;
    int points;
    const char* message;
};

class CollectableGeneratorBadInput : public CollectableGeneratorTest, public ::testing::WithParamInterface<BadCase> {};

// Five frames with exactly one error show that the complaint is not repeated every frame. The
// capture starts before Make so that a message logged on waking is caught too.
TEST_P(CollectableGeneratorBadInput, NamesTheObjectOnceAndLaysNothingOut) {
    const BadCase& c = GetParam();
    engine::LogCapture log;
    engine::EditMode::Scope editTime;
    Make(10.0f, c.spacing, c.withTemplate, c.points);
    Frames(5);
    EXPECT_TRUE(root_->children().empty());
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("CollectableGenerator on Curve")) << log.Lines()[0].text;
    EXPECT_TRUE(log.Contains(c.message)) << log.Lines()[0].text;
}

// The case name becomes the test's suffix, so it must be unique and hold only letters, digits and
// underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Cases, CollectableGeneratorBadInput,
    ::testing::Values(BadCase{"NoTemplate", 2.0f, false, 2, "collectableTemplate is not set"},
                      BadCase{"ZeroSpacing", 0.0f, true, 2, "distanceBetweenCollectables must be above 0"},
                      BadCase{"NegativeSpacing", -1.0f, true, 2, "distanceBetweenCollectables must be above 0"},
                      BadCase{"OnePoint", 2.0f, true, 1, "at least two points, it has 1"},
                      BadCase{"NoPoints", 2.0f, true, 0, "at least two points, it has 0"}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(CollectableGeneratorTest, WithoutASplineShapeItSaysSo) {
    engine::LogCapture log;
    engine::EditMode::Scope editTime;
    auto go = std::make_unique<GameObject>("Loose");
    // The template is set so that the missing shape is what gets reported.
    go->AddComponent<CollectableGenerator>()->collectableTemplate = pickup_;
    GameObject* loose = engine::Runtime::Get().AddRoot(std::move(go));
    Frames(3);
    EXPECT_TRUE(loose->children().empty());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("CollectableGenerator on Loose: has no SplineShape"));
}

TEST_F(CollectableGeneratorTest, EditTimeWakesOnlyWhatRunsThere) {
    // A play-only behaviour beside the generator stays asleep at edit time.
    engine::EditMode::Scope editTime;
    Make(4.0f, 2.0f);
    // Added to the object already in the scene; the frame that follows would start it if edit time
    // woke every component.
    auto* other = root_->AddComponent<engine::SplineRenderer>();
    Frames(1);
    EXPECT_FALSE(other->hasStarted());
    EXPECT_FALSE(engine::Application::isPlaying());
}

}  // namespace
