#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One recorded level run: what is needed to drive it again exactly (the generator state and fixed-step
// remainder it began with, every frame's step, the level's inputs stamped with the level update they belong to)
// and what a ghost car needs to show it (the car's poses every fifth of a second of drive), with the result the
// run reached. Plain data, no engine: the fuzz target links this alone.
struct Replay {
    static constexpr uint16_t kFormatVersion = 1;
    static constexpr float kPoseInterval = 0.2f;  // seconds of drive between pose samples
    static constexpr double kStepTick = 1.0 / 3840.0;  // a measured frame step is rounded to this
    static constexpr int kMaxWheels = 4;

    enum class Input : uint8_t {
        PedalBack = 0,   // the pedal reads -1 from this update on
        PedalNone = 1,   // 0
        PedalAhead = 2,  // +1
        BoostDown = 3,
        BoostUp = 4,
        Pause = 5,
        Resume = 6,
        TutorialSkip = 7,  // a tap that ended a tutorial freeze
        Count
    };
    struct Event {
        uint32_t stamp = 0;  // level updates begun when it happened
        Input input = Input::PedalNone;
        bool afterUpdate = false;  // it came in the same frame as update `stamp - 1`, after it
        bool operator==(const Event&) const = default;
    };
    struct StepRun {
        float dt = 0.0f;
        uint32_t count = 0;
        bool operator==(const StepRun&) const = default;
    };
    struct BodyPose {
        float x = 0.0f, y = 0.0f, angle = 0.0f;  // metres, radians
        bool operator==(const BodyPose&) const = default;
    };
    struct Pose {
        BodyPose chassis;
        std::vector<BodyPose> wheels;
        bool operator==(const Pose&) const = default;
    };

    uint16_t version = kFormatVersion;
    std::string scene;
    int32_t world = 0;
    int32_t level = 0;
    uint64_t fingerprint = 0;
    std::array<uint32_t, 4> randomState{};
    double fixedAccumulator = 0.0;
    std::vector<StepRun> steps;  // frame steps, run-length coded, one per level update
    std::vector<Event> events;   // in stamp order
    std::vector<Pose> poses;     // one per kPoseInterval of drive, from the drive's start
    int32_t score = 0;
    int32_t medals = 0;
    float finalX = 0.0f, finalY = 0.0f;

    // A measured frame step rounded to whole ticks (1/60 s is 64), so it is stored in a byte or two.
    static float QuantizeStep(float dt);

    uint64_t frameCount() const;
    // Adds one frame step, extending the last run when it is the same.
    void AddStep(float dt);
    // The step of frame i (0-based); 0 past the end.
    float StepAt(uint64_t frame) const;

    // Poses are stored at 1 cm and 1/1000 rad (wheels: relative to the chassis, their turn at 1/100 rad), so a
    // pose read back may differ by that much.
    std::string Encode() const;
    // Reads bytes written by Encode. On any fault (short, damaged, a newer format, values out of range) returns
    // false with a message saying what is wrong; out is then unspecified.
    static bool Decode(std::string_view bytes, Replay* out, std::string* error);

    static constexpr size_t kMaxFileBytes = 8u << 20;
};
