/*
 * Turns a recorded run into a compact byte string and back. Encode writes a ten-byte header, then
 * the scene, start state, frame steps, inputs, poses and result through Writer, and closes with a
 * checksum. Decode checks header, length and checksum first, then takes the same fields in the
 * same order through Reader, refusing values out of range. The fields carry no tags, so a change
 * to one side must be matched on the other. Frame steps come back with their exact value, while
 * poses are rounded.
 */
#include "game/replay/Replay.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>

namespace {

constexpr char kMagic[4] = {'B', 'X', 'R', 'P'};
constexpr uint32_t kMaxSceneName = 256;
// Low enough that a stamp of one past the last frame still fits the 32 bits of Event::stamp.
constexpr uint64_t kMaxFrames = 1ull << 31;

// Each round is reversible for a given byte, so changing a single byte always changes the result.
uint32_t Checksum(std::string_view bytes) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : bytes) h = (h ^ c) * 16777619u;
    return h;
}

class Writer {
public:
    std::string out;
    void Byte(uint8_t b) { out.push_back(static_cast<char>(b)); }
    // Low byte first whatever the machine's own order: 0x1234 in 2 bytes becomes 34 12.
    void Fixed(uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) Byte(static_cast<uint8_t>(v >> (8 * i)));
    }
    // Seven bits per byte, lowest first, with the top bit set while more follow: 300 becomes AC
    // 02. Values below 128 take one byte.
    void Var(uint64_t v) {
        while (v >= 0x80) {
            Byte(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        Byte(static_cast<uint8_t>(v));
    }
    // Interleaves the signs so that small changes either way stay short: 0, -1, 1, -2 become 0, 1,
    // 2, 3.
    void Signed(int64_t v) { Var((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
    void Float(float f) { Fixed(std::bit_cast<uint32_t>(f), 4); }
    void Double(double d) { Fixed(std::bit_cast<uint64_t>(d), 8); }
};

// After the first failure every read returns zero or an empty view, so callers may read several
// fields in a row and test ok() later.
class Reader {
public:
    Reader(std::string_view bytes, std::string* error) : in_(bytes), error_(error) {}
    bool ok() const { return ok_; }
    size_t left() const { return in_.size() - at_; }
    // Only the first reason is kept; reads that fail as a consequence don't replace it.
    bool Fail(const std::string& why) {
        if (ok_ && error_) *error_ = why;
        ok_ = false;
        return false;
    }
    uint8_t Byte() {
        if (!ok_) return 0;
        if (at_ >= in_.size()) {
            Fail("the file ends early (truncated)");
            return 0;
        }
        return static_cast<uint8_t>(in_[at_++]);
    }
    uint64_t Fixed(int bytes) {
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(Byte()) << (8 * i);
        return v;
    }
    uint64_t Var() {
        uint64_t v = 0;
        // Ten bytes at most, as shifts 0 to 63 cover 64 bits; a tenth byte that still asks for
        // more is refused.
        for (int shift = 0; shift < 64; shift += 7) {
            uint8_t b = Byte();
            if (!ok_) return 0;
            v |= static_cast<uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        Fail("a number is too long (damaged file)");
        return 0;
    }
    int64_t Signed() {
        uint64_t v = Var();
        return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
    }
    float Float() { return std::bit_cast<float>(static_cast<uint32_t>(Fixed(4))); }
    double Double() { return std::bit_cast<double>(Fixed(8)); }
    // A count of entries that each take at least minBytes: never more than the bytes left can hold.
    uint64_t Count(size_t minBytes, uint64_t limit, const char* what) {
        // Bounding by the bytes left keeps a damaged count from driving a huge reserve: with 10
        // bytes left and entries of at least 2, a count of 6 fails. A failed count comes back as
        // 0, so the caller's loop doesn't run.
        uint64_t n = Var();
        if (ok_ && (n > limit || n > left() / minBytes)) Fail(std::string("the ") + what + " count is impossible (" + std::to_string(n) + ")");
        return ok_ ? n : 0;
    }
    std::string_view Bytes(size_t n) {
        if (!ok_ || n > left()) {
            Fail("the file ends early (truncated)");
            return {};
        }
        std::string_view v = in_.substr(at_, n);
        at_ += n;
        return v;
    }

private:
    std::string_view in_;
    std::string* error_;
    size_t at_ = 0;
    bool ok_ = true;
};

int64_t Quantize(float v, float scale) {
    double q = std::round(static_cast<double>(v) * scale);
    // Positions are held to sane ranges elsewhere; a runaway value must still not overflow.
    if (!(q > -1e12)) q = -1e12;
    // Both tests are negated so that NaN, which fails every comparison, is caught by the first and
    // becomes -1e12 before the integer cast.
    if (!(q < 1e12)) q = 1e12;
    return static_cast<int64_t>(q);
}

constexpr float kPosScale = 100.0f;     // 1 cm
constexpr float kAngleScale = 1000.0f;      // 1/1000 rad
constexpr float kWheelAngleScale = 100.0f;  // 1/100 rad

// Brings an angle to within half a turn of zero, so 7.0 becomes about 0.717. Whole turns are lost,
// and a car rolling past half a turn shows a jump of nearly 2π between samples.
float WrapAngle(float a) {
    if (!std::isfinite(a)) return 0.0f;
    return std::remainder(a, 6.2831853f);
}

}  // namespace

// A measured 0.0167 s is 64.128 ticks, rounds to 64 and comes back as 1/60 s.
float Replay::QuantizeStep(float dt) {
    const double ticks = std::round(static_cast<double>(dt) / kStepTick);
    return static_cast<float>(ticks * kStepTick);
}

namespace {
// A step that is a whole number of ticks is stored as 2 × ticks, any other as 1 followed by its 4 bytes.
uint64_t StepCode(float dt) {
    const double ticks = std::round(static_cast<double>(dt) / Replay::kStepTick);
    // Compares bits, not nearness: the short form is used only when Decode's own multiplication
    // gives back the same float. Even codes are ticks, so 64 ticks is 128, and the odd 1 can't be
    // mistaken for one.
    if (ticks >= 0.0 && ticks < 1e6 && std::bit_cast<uint32_t>(static_cast<float>(ticks * Replay::kStepTick)) == std::bit_cast<uint32_t>(dt)) {
        return static_cast<uint64_t>(ticks) * 2;
    }
    return 1;
}
}  // namespace

uint64_t Replay::frameCount() const {
    uint64_t n = 0;
    for (const StepRun& r : steps) n += r.count;
    return n;
}

void Replay::AddStep(float dt) {
    // Comparing bits means only an identical step extends the run; a full counter starts a new
    // one.
    if (!steps.empty() && std::bit_cast<uint32_t>(steps.back().dt) == std::bit_cast<uint32_t>(dt) &&
        steps.back().count < UINT32_MAX) {
        ++steps.back().count;
        return;
    }
    steps.push_back({dt, 1});
}

// Walks the runs from the start, taking off each count: with runs of 3 and 2 frames, frame 4
// becomes 1 in the second run.
float Replay::StepAt(uint64_t frame) const {
    for (const StepRun& r : steps) {
        if (frame < r.count) return r.dt;
        frame -= r.count;
    }
    return 0.0f;
}

std::string Replay::Encode() const {
    Writer w;
    w.out.append(kMagic, 4);
    w.Fixed(version, 2);
    w.Fixed(0, 4);  // the whole length, filled in below: a cut file is told from a damaged one
    w.Var(scene.size());
    w.out.append(scene);
    w.Signed(world);
    w.Signed(level);
    w.Fixed(fingerprint, 8);
    for (uint32_t s : randomState) w.Fixed(s, 4);
    w.Double(fixedAccumulator);
    w.Var(steps.size());
    for (const StepRun& r : steps) {
        const uint64_t code = StepCode(r.dt);
        w.Var(code);
        if (code == 1) w.Float(r.dt);
        w.Var(r.count);
    }
    w.Var(events.size());
    uint32_t lastStamp = 0;
    for (const Event& e : events) {
        // Relies on the events being in stamp order. A stamp slightly lower than the one before
        // wraps to a delta above kMaxFrames, which Decode refuses.
        w.Var(e.stamp - lastStamp);
        lastStamp = e.stamp;
        // The kind takes the low seven bits and afterUpdate the top one, so Input values must stay
        // below 128.
        w.Byte(static_cast<uint8_t>(static_cast<uint8_t>(e.input) | (e.afterUpdate ? 0x80 : 0)));
    }
    // Poses: each value as the change of its quantized figure from the sample before.
    w.Var(poses.size());
    // The first pose sets the wheel count for all of them; later poses are cut or filled up to
    // match.
    const size_t wheelCount = poses.empty() ? 0 : std::min<size_t>(poses.front().wheels.size(), kMaxWheels);
    w.Var(wheelCount);
    // One slot per stored value, 15 with four wheels. Starting from zero makes the first pose
    // absolute. Differences are taken between rounded figures, so errors don't add up: x of 1.234
    // then 1.251 is stored as 123, then 2.
    std::vector<int64_t> last(3 * (1 + wheelCount), 0);
    for (const Pose& p : poses) {
        size_t k = 0;
        auto body = [&](const BodyPose& b, float angleScale) {
            const int64_t q[3] = {Quantize(b.x, kPosScale), Quantize(b.y, kPosScale), Quantize(WrapAngle(b.angle), angleScale)};
            for (int64_t v : q) {
                w.Signed(v - last[k]);
                last[k++] = v;
            }
        };
        body(p.chassis, kAngleScale);
        for (size_t i = 0; i < wheelCount; ++i) {
            // A wheel this pose lacks takes the chassis pose, which gives it an offset of zero.
            BodyPose wheel = i < p.wheels.size() ? p.wheels[i] : p.chassis;
            body({wheel.x - p.chassis.x, wheel.y - p.chassis.y, wheel.angle}, kWheelAngleScale);
        }
    }
    w.Signed(score);
    w.Signed(medals);
    w.Float(finalX);
    w.Float(finalY);
    const uint64_t length = w.out.size() + 4;
    // The length sits at offset 6, after magic and format number, and counts the 4 checksum bytes
    // still to come. It must be filled in before the checksum, which covers it.
    for (int i = 0; i < 4; ++i) w.out[static_cast<size_t>(6 + i)] = static_cast<char>(length >> (8 * i));
    w.Fixed(Checksum(w.out), 4);
    return std::move(w.out);
}

bool Replay::Decode(std::string_view bytes, Replay* out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (bytes.size() > kMaxFileBytes) return fail("the file is too large to be a replay");
    if (bytes.size() < 4 || std::memcmp(bytes.data(), kMagic, 4) != 0) return fail("not a replay file");
    if (bytes.size() < 6) return fail("the file ends early (truncated)");
    Reader r(bytes, error);
    r.Bytes(4);
    Replay rp;
    rp.version = static_cast<uint16_t>(r.Fixed(2));
    // Tested before length and checksum, so a newer file is reported as newer and not as damaged.
    if (rp.version > kFormatVersion) {
        return fail("the replay was made by a newer version of the game (format " + std::to_string(rp.version) +
                    ", this game reads up to " + std::to_string(kFormatVersion) + ")");
    }
    if (rp.version == 0) return fail("the replay's format number is 0 (damaged file)");
    // Ten header bytes and four of checksum are the least a file can have; the indexing from the
    // end below depends on it.
    if (bytes.size() < 14) return fail("the file ends early (truncated)");
    const uint64_t length = r.Fixed(4);
    if (bytes.size() < length) return fail("the file ends early (truncated)");
    if (bytes.size() > length) return fail("the replay has bytes after its end (damaged file)");
    // Everything is covered by the checksum at the end.
    const uint32_t stored = static_cast<uint32_t>(static_cast<unsigned char>(bytes[bytes.size() - 4])) |
                            static_cast<uint32_t>(static_cast<unsigned char>(bytes[bytes.size() - 3])) << 8 |
                            static_cast<uint32_t>(static_cast<unsigned char>(bytes[bytes.size() - 2])) << 16 |
                            static_cast<uint32_t>(static_cast<unsigned char>(bytes[bytes.size() - 1])) << 24;
    if (Checksum(bytes.substr(0, bytes.size() - 4)) != stored) return fail("the replay is damaged (checksum mismatch)");
    // A second reader without the checksum, so that left() counts only fields and must reach 0 at
    // the end.
    Reader body(bytes.substr(0, bytes.size() - 4), error);
    body.Bytes(10);

    const uint64_t nameLength = body.Var();
    // The ok() test matters in checks like this: fail() overwrites the message, and an earlier
    // read error should stay the one reported.
    if (body.ok() && nameLength > kMaxSceneName) return fail("the scene name is too long");
    rp.scene = std::string(body.Bytes(static_cast<size_t>(nameLength)));
    for (char c : rp.scene) {
        // The scene name also names the file of a best run, so dots and slashes are refused. The
        // cast is needed because isalnum is undefined for negative values.
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return fail("the scene name has characters a scene never has");
    }
    const int64_t world = body.Signed();
    const int64_t level = body.Signed();
    if (world < -1 || world > 1000 || level < -1 || level > 1000) return fail("the world or level number is out of range");
    rp.world = static_cast<int32_t>(world);
    rp.level = static_cast<int32_t>(level);
    rp.fingerprint = body.Fixed(8);
    for (uint32_t& s : rp.randomState) s = static_cast<uint32_t>(body.Fixed(4));
    rp.fixedAccumulator = body.Double();
    // Written as a negated range so that NaN is refused too.
    if (body.ok() && !(rp.fixedAccumulator >= 0.0 && rp.fixedAccumulator < 1.0)) return fail("the fixed-step remainder is out of range");

    const uint64_t runs = body.Count(2, kMaxFrames, "frame step");
    uint64_t frames = 0;
    rp.steps.reserve(static_cast<size_t>(runs));
    for (uint64_t i = 0; i < runs && body.ok(); ++i) {
        StepRun run;
        const uint64_t code = body.Var();
        if (code == 1) {
            run.dt = body.Float();
        } else if (code % 2 == 0 && code / 2 < 4000000) {
            run.dt = static_cast<float>(static_cast<double>(code / 2) * kStepTick);
        } else {
            return fail("a frame step is out of range (0 to 1 s)");
        }
        const uint64_t count = body.Var();
        if (!body.ok()) break;
        if (!(run.dt >= 0.0f && run.dt <= 1.0f)) return fail("a frame step is out of range (0 to 1 s)");
        // Both terms are at most 2^31 here, so the sum can't overflow, and the count fits its
        // 32-bit field.
        if (count == 0 || count > kMaxFrames || frames + count > kMaxFrames) return fail("the frame count is out of range");
        run.count = static_cast<uint32_t>(count);
        frames += count;
        rp.steps.push_back(run);
    }
    const uint64_t eventCount = body.Count(2, kMaxFrames, "input");
    rp.events.reserve(static_cast<size_t>(eventCount));
    uint64_t stamp = 0;
    for (uint64_t i = 0; i < eventCount && body.ok(); ++i) {
        const uint64_t delta = body.Var();
        if (delta > kMaxFrames) return fail("an input lies past the replay's last frame");
        stamp += delta;
        const uint8_t b = body.Byte();
        if (!body.ok()) break;
        // A stamp counts updates begun, so it may lie one past the frame total: with 10 frames, 11
        // passes and 12 doesn't.
        if (stamp > frames + 1) return fail("an input lies past the replay's last frame");
        if ((b & 0x7f) >= static_cast<uint8_t>(Input::Count)) return fail("an input of an unknown kind");
        rp.events.push_back({static_cast<uint32_t>(stamp), static_cast<Input>(b & 0x7f), (b & 0x80) != 0});
    }
    const uint64_t poseCount = body.Count(3, kMaxFrames, "pose");
    const uint64_t wheelCount = body.Var();
    if (body.ok() && wheelCount > static_cast<uint64_t>(kMaxWheels)) return fail("too many wheels in the poses");
    // The first count assumed 3 bytes per pose; with the wheels known the bound tightens, to 15
    // bytes for four wheels, before memory is reserved.
    if (body.ok() && poseCount > body.left() / (3 * (1 + wheelCount))) return fail("the pose count is impossible");
    rp.poses.reserve(static_cast<size_t>(poseCount));
    std::vector<int64_t> last(3 * (1 + wheelCount), 0);
    constexpr int64_t kLimit = 1ll << 40;
    for (uint64_t i = 0; i < poseCount && body.ok(); ++i) {
        Pose p;
        size_t k = 0;
        auto read = [&](BodyPose& b, float angleScale) {
            float* v[3] = {&b.x, &b.y, &b.angle};
            for (int j = 0; j < 3; ++j) {
                const int64_t d = body.Signed();
                // Holding both the change and the running figure to kLimit keeps their sum far
                // from 64-bit overflow.
                if (d > kLimit || d < -kLimit || last[k] + d > kLimit || last[k] + d < -kLimit) {
                    body.Fail("a pose is out of range");
                    return;
                }
                last[k] += d;
                *v[j] = static_cast<float>(static_cast<double>(last[k]) / (j == 2 ? angleScale : kPosScale));
                ++k;
            }
        };
        read(p.chassis, kAngleScale);
        p.wheels.resize(static_cast<size_t>(wheelCount));
        for (BodyPose& wheel : p.wheels) {
            // Wheels are stored relative to the chassis, which therefore has to be read first.
            read(wheel, kWheelAngleScale);
            wheel.x += p.chassis.x;
            wheel.y += p.chassis.y;
        }
        rp.poses.push_back(std::move(p));
    }
    rp.score = static_cast<int32_t>(body.Signed());
    rp.medals = static_cast<int32_t>(body.Signed());
    rp.finalX = body.Float();
    rp.finalY = body.Float();
    // Read errors from any loop above end up here, with Reader's message already set.
    if (!body.ok()) return false;
    if (body.left() != 0) return fail("the replay has bytes after its end (damaged file)");
    if (rp.medals < 0 || rp.medals > 100 || !std::isfinite(rp.finalX) || !std::isfinite(rp.finalY)) {
        return fail("the replay's result is out of range");
    }
    *out = std::move(rp);
    return true;
}
