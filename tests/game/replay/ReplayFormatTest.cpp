/*
 * Builds replays in memory, sends them through Encode and Decode, and compares what comes back
 * with what went in. WindowedRun makes a deterministic run, so the same length gives the same
 * input each time. Steps, events and the other compared fields must return exactly, while poses
 * may lose a little precision. The later tests hand Decode cut, altered, foreign and oversized
 * input and expect false together with a message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/replay/Replay.h"

namespace {

// A run like a 100 s level driven in a window: uneven steps, a few hundred pedal changes, a pose every 0.1 s.
Replay WindowedRun(int seconds) {
    Replay r;
    r.scene = "Level1";
    r.world = 0;
    r.level = 1;
    r.fingerprint = 0x0123456789abcdefull;
    r.randomState = {1, 2, 3, 4};
    r.fixedAccumulator = 0.0123;
    for (int f = 0; f < seconds * 60; ++f) {
        // Measured steps: a frame a little late or early every few frames, now and then a long one.
        const float measured = f % 5 == 0 ? 0.0171f : f % 7 == 0 ? 0.0162f : f % 97 == 0 ? 0.0413f : 1.0f / 60.0f;
        // The remainders are tried in the order 5, 7, 97, so frame 35 gets 0.0171, frame 7 gets
        // 0.0162, and frame 97 is the first long one at 0.0413.
        r.AddStep(Replay::QuantizeStep(measured));
        if (f % 20 == 0) {
            r.events.push_back({static_cast<uint32_t>(f), f % 40 == 0 ? Replay::Input::PedalAhead : Replay::Input::PedalBack, false});
        }
        // 600 is a multiple of 20, so remainders 1 and 90 never meet a pedal frame: a frame
        // carries at most one event, and the list stays in rising frame order.
        if (f % 600 == 1) r.events.push_back({static_cast<uint32_t>(f), Replay::Input::BoostDown, true});
        if (f % 600 == 90) r.events.push_back({static_cast<uint32_t>(f), Replay::Input::BoostUp, false});
    }
    for (int i = 0; i < seconds * 5; ++i) {
        const float t = static_cast<float>(i) * Replay::kPoseInterval;
        Replay::Pose p;
        p.chassis = {t * 16.0f, 3.0f + std::sin(t) * 4.0f, std::fmod(t * 2.0f, 3.0f) - 1.5f};
        p.wheels = {{p.chassis.x - 1.2f, p.chassis.y - 0.7f, -t * 20.0f}, {p.chassis.x + 1.2f, p.chassis.y - 0.7f, -t * 21.0f}};
        r.poses.push_back(p);
    }
    r.score = 1234;
    r.medals = 2;
    r.finalX = 1600.5f;
    r.finalY = -3.25f;
    return r;
}

// Wheel angles in WindowedRun grow far past a full turn, so the angle difference is wrapped to the
// nearest multiple of 2 pi before the check. The tolerance is about half of angleStep: a step of
// 0.01 allows 0.00511.
void ExpectSamePose(const Replay::BodyPose& a, const Replay::BodyPose& b, float angleStep) {
    EXPECT_NEAR(a.x, b.x, 0.0101f);
    EXPECT_NEAR(a.y, b.y, 0.0101f);
    EXPECT_NEAR(std::remainder(a.angle - b.angle, 6.2831853f), 0.0f, angleStep * 0.51f + 1e-5f);
}

TEST(ReplayFormat, ReadsBackWhatItWroteExceptPosesWithinTheirPrecision) {
    const Replay original = WindowedRun(100);
    const std::string bytes = original.Encode();
    Replay back;
    std::string error;
    ASSERT_TRUE(Replay::Decode(bytes, &back, &error)) << error;
    EXPECT_EQ(back.scene, original.scene);
    EXPECT_EQ(back.world, original.world);
    EXPECT_EQ(back.level, original.level);
    EXPECT_EQ(back.fingerprint, original.fingerprint);
    EXPECT_EQ(back.randomState, original.randomState);
    EXPECT_EQ(back.fixedAccumulator, original.fixedAccumulator);
    EXPECT_EQ(back.steps, original.steps) << "the steps come back bit for bit";
    EXPECT_EQ(back.frameCount(), 6000u);
    EXPECT_EQ(back.events, original.events);
    EXPECT_EQ(back.score, original.score);
    EXPECT_EQ(back.medals, original.medals);
    EXPECT_EQ(back.finalX, original.finalX);
    ASSERT_EQ(back.poses.size(), original.poses.size());
    for (size_t i = 0; i < back.poses.size(); ++i) {
        ExpectSamePose(back.poses[i].chassis, original.poses[i].chassis, 0.001f);
        ASSERT_EQ(back.poses[i].wheels.size(), 2u);
        ExpectSamePose(back.poses[i].wheels[1], original.poses[i].wheels[1], 0.01f);
    }
    // The run holds 6000 frames, 320 events and 500 poses with two wheels each, so 20480 bytes
    // leave under 3.5 bytes a frame.
    EXPECT_LT(bytes.size(), 20u * 1024u) << "a 100 s windowed run with a ghost track stays small";
}

// A value that returns after a different one opens a new run, so seven frames make runs of 5, 1
// and 1. Frame 4 is the last of the first run, and frame 7, one past the end, reads as 0.
TEST(ReplayFormat, StepsAreRunLengthCodedAndReadByFrame) {
    Replay r;
    for (int i = 0; i < 5; ++i) r.AddStep(0.02f);
    r.AddStep(0.03f);
    r.AddStep(0.02f);
    ASSERT_EQ(r.steps.size(), 3u);
    EXPECT_EQ(r.steps[0].count, 5u);
    EXPECT_FLOAT_EQ(r.StepAt(4), 0.02f);
    EXPECT_FLOAT_EQ(r.StepAt(5), 0.03f);
    EXPECT_FLOAT_EQ(r.StepAt(6), 0.02f);
    EXPECT_EQ(r.StepAt(7), 0.0f);
}

TEST(ReplayFormat, StepsOffTheTickGridComeBackBitForBit) {
    Replay r;
    for (float dt : {Replay::QuantizeStep(1.0f / 60.0f), 0.0173f, 1.0f / 60.0f, 0.1f, Replay::QuantizeStep(0.1f), 1e-4f}) r.AddStep(dt);
    EXPECT_EQ(Replay::QuantizeStep(1.0f / 60.0f), 1.0f / 60.0f) << "the headless step is on the grid";
    Replay back;
    std::string error;
    ASSERT_TRUE(Replay::Decode(r.Encode(), &back, &error)) << error;
    EXPECT_EQ(back.steps, r.steps);
}

TEST(ReplayFormat, EveryTruncationAndEveryFlippedByteIsRefusedWithAMessage) {
    const std::string bytes = WindowedRun(3).Encode();
    for (size_t n = 0; n < bytes.size(); ++n) {
        Replay out;
        std::string error;
        EXPECT_FALSE(Replay::Decode(std::string_view(bytes).substr(0, n), &out, &error)) << "cut to " << n;
        EXPECT_FALSE(error.empty());
    }
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::string damaged = bytes;
        // XOR with a nonzero mask changes a byte whatever its value, so each round really decodes
        // altered input.
        damaged[i] = static_cast<char>(damaged[i] ^ 0x24);
        Replay out;
        std::string error;
        EXPECT_FALSE(Replay::Decode(damaged, &out, &error)) << "byte " << i;
        EXPECT_FALSE(error.empty());
    }
}

TEST(ReplayFormat, RefusesANewerFormatAndOtherFiles) {
    struct Case {
        std::string bytes;
        const char* why;
    };
    std::string newer = WindowedRun(1).Encode();
    // Only the byte at offset 4 changes, yet the message must name the version and not report
    // general damage.
    newer[4] = static_cast<char>(Replay::kFormatVersion + 1);
    const Case cases[] = {
        {newer, "newer version"},
        {"{\"frame\":1}", "not a replay"},
        {"", "not a replay"},
        {std::string(Replay::kMaxFileBytes + 1, 'B'), "too large"},
    };
    for (const Case& c : cases) {
        Replay out;
        std::string error;
        EXPECT_FALSE(Replay::Decode(c.bytes, &out, &error));
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

}  // namespace
