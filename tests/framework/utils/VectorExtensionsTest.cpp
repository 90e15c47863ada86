/*
 * Compares the 2D vector helpers with values worked out by hand, then checks that an animation
 * event reaches the action at its index. The vector tests are plain calls that share no state. The
 * forwarder test needs the engine fixture: it registers its types, puts a counter and a forwarder
 * on one object, and links them through a method name.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "framework/utils/AnimationEventForwarder.h"
#include "framework/utils/VectorExtensions.h"
#include "support/EngineFixture.h"

using engine::Vector2;
namespace VE = OrvandiLib::Utils::VectorExtensions;

namespace {

TEST(VectorExtensions, AnglesAndPolarConversion) {
    EXPECT_FLOAT_EQ(VE::DeltaToAngle({0, 1}), 90.0f);
    EXPECT_FLOAT_EQ(VE::DeltaToAngle({-1, 0}), 180.0f);
    EXPECT_FLOAT_EQ(VE::AngleBetweenPoints({1, 1}, {1, 3}), 90.0f);
    Vector2 up = VE::AngularToCartesian({90, 2});
    EXPECT_NEAR(up.x, 0.0f, 1e-6f);
    EXPECT_NEAR(up.y, 2.0f, 1e-6f);
}

TEST(VectorExtensions, RotateTurnsCounterClockwiseForPositiveAngles) {
    struct Case {
        Vector2 v;
        float degrees;
        Vector2 expected;
    };
    // Positive angles turn from +x towards +y: {1, 0} by 90 degrees gives (cos 90, sin 90) = {0,
    // 1}. The tolerance absorbs the float error of the sine and cosine.
    const Case cases[] = {{{1, 0}, 90, {0, 1}}, {{1, 0}, -90, {0, -1}}, {{0, 2}, 180, {0, -2}}, {{3, 4}, 0, {3, 4}}};
    for (const Case& c : cases) {
        Vector2 r = VE::Rotate(c.v, c.degrees);
        EXPECT_NEAR(r.x, c.expected.x, 1e-5f) << c.degrees;
        EXPECT_NEAR(r.y, c.expected.y, 1e-5f) << c.degrees;
    }
}

TEST(VectorExtensions, DistanceToSegmentClampsToTheEnds) {
    struct Case {
        Vector2 pt, p1, p2;
        float distance;
        Vector2 closest;
    };
    // For {-3, 4} the projection on the segment falls at x = -3, before p1, so the closest point
    // is p1 and the distance is sqrt(9 + 16) = 5. The zero-length segment has no direction to
    // project on and must give its single point: sqrt(2*2 + 3*3) = sqrt(13).
    const Case cases[] = {
        {{2, 3}, {0, 0}, {4, 0}, 3, {2, 0}},    // above the middle
        {{-3, 4}, {0, 0}, {4, 0}, 5, {0, 0}},   // beyond p1
        {{7, 4}, {0, 0}, {4, 0}, 5, {4, 0}},    // beyond p2
        {{3, 4}, {1, 1}, {1, 1}, std::sqrt(13.0f), {1, 1}},  // a zero-length segment
        {{4, 0}, {0, 0}, {4, 0}, 0, {4, 0}},    // the end itself
    };
    for (const Case& c : cases) {
        Vector2 closest;
        EXPECT_NEAR(VE::DistanceToSegment(c.pt, c.p1, c.p2, closest), c.distance, 1e-5f);
        EXPECT_NEAR(closest.x, c.closest.x, 1e-5f);
        EXPECT_NEAR(closest.y, c.closest.y, 1e-5f);
        EXPECT_NEAR(VE::DistanceToSegment(c.pt, c.p1, c.p2), c.distance, 1e-5f);
    }
}

class Counter : public engine::Behaviour {
public:
    int hits = 0;
    void Hit() { ++hits; }
    // The action names its target method as the string "Hit", so the method has to be registered
    // under exactly that name.
    static void Reflect(engine::TypeBuilder<Counter>& t) { t.Method("Hit", &Counter::Hit); }
};

class AnimationEventForwarderTest : public EngineTest {};

TEST_F(AnimationEventForwarderTest, CallEventInvokesTheIndexedActionAndReportsABadIndex) {
    engine::RegisterType<Counter>();
    engine::RegisterType<OrvandiLib::Utils::AnimationEventForwarder>();
    auto* go = engine::GameObject::Create("Anim");
    auto* counter = go->AddComponent<Counter>();
    auto* fwd = go->AddComponent<OrvandiLib::Utils::AnimationEventForwarder>();
    // Slot 0 stays without calls, so index 0 is valid yet changes nothing, while index 2 is the
    // first one past the end.
    fwd->actions.resize(2);
    fwd->actions[1].calls.push_back({engine::Ref<engine::Object>(counter), "Hit", {}});
    engine::SendMessage(go, "CallEvent", engine::MethodArg{1});  // the way an animation event calls it
    EXPECT_EQ(counter->hits, 1);
    fwd->CallEvent(0);
    EXPECT_EQ(counter->hits, 1);
    engine::LogCapture capture;
    fwd->CallEvent(2);
    EXPECT_TRUE(capture.Contains("no action 2 (it has 2)"));
}

}  // namespace
