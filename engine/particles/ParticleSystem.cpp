/*
 * Simulates, culls and draws particle effects. Tick decides each frame whether a camera could see
 * anything the system may reach. If so, Simulate ages the particles and emits new ones; if not,
 * Rest advances only the clocks and notes when emission took place. Wake ends a rest and has
 * CatchUp work out in one go what the missed time would have produced, so code that reads or
 * changes particles or play state calls it first. Two boxes, the particles' present positions and
 * their whole remaining flight, serve the culling and must be extended or invalidated with every
 * change to the particles.
 */
#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "engine/animation/ViewCulling.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Draw2D.h"
#include "engine/runtime/ProjectSettings.h"

namespace engine {
namespace {

// The enabled systems. The vector is allocated once and not freed, so systems destroyed during
// static destruction can still remove themselves.
std::vector<ParticleSystem*>& Registry() {
    static std::vector<ParticleSystem*>* systems = new std::vector<ParticleSystem*>();
    return *systems;
}

// Read from the project settings on each call. A missing or malformed entry falls back to standard
// gravity pointing down.
Vector2 Gravity() {
    const auto& physics = ProjectSettings::Section("physics");
    auto it = physics.find("gravity");
    if (it != physics.end() && it->is_array() && it->size() == 2 && (*it)[0].is_number() && (*it)[1].is_number()) {
        return {(*it)[0].get<float>(), (*it)[1].get<float>()};
    }
    return {0.0f, -9.81f};
}

// The whole particles owed by an emission carry, at most room of them. A huge rate, a NaN or an emitter flung
// across the world would make the count overflow an int; what cannot be spawned is dropped, not kept owing.
int TakeWholeParticles(double& carry, int room) {
    // The test on isfinite also catches NaN, which would pass the comparisons below and then be
    // cast to int.
    if (!std::isfinite(carry) || carry < 0.0) {
        carry = 0.0;
        return 0;
    }
    // Carry 2.7 with room for 10 returns 2 and keeps 0.7; carry 50 with room for 3 returns 3 and
    // keeps 0. The small addend lets a sum such as 0.9999999 count as one whole particle.
    double whole = std::floor(carry + 1e-6);
    if (whole > static_cast<double>(room)) {
        carry = 0.0;
        return room;
    }
    carry -= whole;
    return static_cast<int>(whole);
}

// Turns counterclockwise: (1, 0) by 90 degrees becomes (0, 1).
Vector2 Rotate(Vector2 v, float degrees) {
    float r = degrees * Mathf::Deg2Rad, c = std::cos(r), s = std::sin(r);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

constexpr float kInf = std::numeric_limits<float>::infinity();
// A box that holds nothing: it meets no view and any union with it is the other box.
constexpr Vector4 kNoBox{kInf, kInf, -kInf, -kInf};

void Include(Vector4& box, float x, float y) {
    box.x = std::min(box.x, x);
    box.y = std::min(box.y, y);
    box.z = std::max(box.z, x);
    box.w = std::max(box.w, y);
}
// An empty box is skipped, as its infinite corners would stretch the union over everything.
void Include(Vector4& box, const Vector4& other) {
    if (other.x > other.z) return;
    Include(box, other.x, other.y);
    Include(box, other.z, other.w);
}
// An empty box is returned as it is, so that growing cannot turn nothing into something.
Vector4 Grown(Vector4 box, float by) {
    if (box.x > box.z) return box;
    return {box.x - by, box.y - by, box.z + by, box.w + by};
}

// Lowest and highest of x + v t + g t^2 / 2 for t in [0, life].
void FlightRange(float x, float v, float g, float life, float& lo, float& hi) {
    const float end = x + v * life + 0.5f * g * life * life;
    lo = std::min(x, end);
    hi = std::max(x, end);
    if (g != 0.0f) {
        // The flight turns where v + g t = 0. With x = 0, v = 5, g = -10 and life 2, the end is
        // -10 and the turn at t = 0.5 reaches 1.25, so the range is -10 to 1.25 before the drift
        // is added.
        const float t = -v / g;
        if (t > 0.0f && t < life) {
            const float top = x + v * t + 0.5f * g * t * t;
            lo = std::min(lo, top);
            hi = std::max(hi, top);
        }
    }
    // Frames step the flight a little off the parabola (by g dt t at most); a tenth of a second per step covers it.
    const float drift = 0.1f * std::abs(g) * life;
    lo -= drift;
    hi += drift;
}

// The FNV-1a hash: xor a byte, then multiply. Passing the previous result as h chains several
// pieces into one hash.
uint64_t Fnv(uint64_t h, const void* data, size_t size) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ b[i]) * 0x100000001B3ull;
    return h;
}

}  // namespace

// Computed from the start value and the age on each call, so the particle itself keeps its birth
// colour.
Color Particle::GetCurrentColor(const ParticleSystem& system) const {
    Color c = startColor;
    if (system.colorOverLifetime.enabled) c = c * system.colorOverLifetime.color.Evaluate(normalizedAge());
    return c;
}

float Particle::GetCurrentSize(const ParticleSystem& system) const {
    float s = startSize;
    if (system.sizeOverLifetime.enabled) s *= system.sizeOverLifetime.size.Evaluate(normalizedAge());
    return s;
}

const std::vector<ParticleSystem*>& ParticleSystem::all() { return Registry(); }

// Seeds the stream once, at the first use with a game object, so disabling and enabling again
// continues the sequence. Without a game object the stream is returned as it is, and seeding is
// left for a later call.
RandomStream& ParticleSystem::random() {
    if (!seeded_ && gameObject()) {
        // The scene, the object's path and where it stands when first enabled: what tells two systems apart
        // in one level run after run, whatever else drew numbers meanwhile (instances of one effect differ by
        // where they were made).
        seeded_ = true;
        uint64_t h = 0xCBF29CE484222325ull;
        const std::string scene = gameObject()->scene() ? gameObject()->scene()->name() : std::string();
        const std::string path = gameObject()->path();
        h = Fnv(h, scene.data(), scene.size());
        // The separator keeps scene "ab" with path "c" from hashing like scene "a" with path "bc".
        h = Fnv(h, "\n", 1);
        h = Fnv(h, path.data(), path.size());
        const Vector3 at = transform()->position();
        // The exact bits are hashed, so even a tiny difference in position gives another seed.
        const uint32_t bits[3] = {std::bit_cast<uint32_t>(at.x), std::bit_cast<uint32_t>(at.y),
                                  std::bit_cast<uint32_t>(at.z)};
        h = Fnv(h, bits, sizeof bits);
        // Folds the upper half into the lower, so that all 64 bits take part in the 32-bit seed.
        random_.Seed(static_cast<uint32_t>(h ^ (h >> 32)));
    }
    return random_;
}

void ParticleSystem::OnEnable() {
    Renderer::OnEnable();
    // Called for its seeding: the hash must take the position at enabling, before anything moves
    // the object.
    random();
    auto& r = Registry();
    // Registered at most once, or the system would be ticked twice a frame.
    if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
    // Plays this system alone; child systems start from their own OnEnable.
    if (main.playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
    Renderer::OnDisable();
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
    // An inactive effect shows nothing; when it comes back it starts over.
    playing_ = emitting_ = paused_ = false;
    // Ends a rest without catching up, since the particles are thrown away anyway. Rest sets up
    // its other fields anew when the next one begins.
    culled_ = false;
    particles_.clear();
    boxesValid_ = false;
}

// Removes the pointer here as well, so that no dangling entry stays when OnDisable has not run.
ParticleSystem::~ParticleSystem() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

// The list that the play controls act on. This system is put in front if the search did not return
// it, so the caller always reaches at least itself.
std::vector<ParticleSystem*> ParticleSystem::SelfAndChildren(bool withChildren) const {
    if (!withChildren || !gameObject()) return {const_cast<ParticleSystem*>(this)};
    std::vector<ParticleSystem*> out = gameObject()->GetComponentsInChildren<ParticleSystem>(true);
    if (std::find(out.begin(), out.end(), this) == out.end()) out.insert(out.begin(), const_cast<ParticleSystem*>(this));
    return out;
}

void ParticleSystem::ResetCycle() {
    time_ = 0.0f;
    delayLeft_ = main.startDelay;
    timeCarry_ = 0.0;
    distanceCarry_ = 0.0;
    // Makes the next step take the current position as its start, so that a move made while
    // stopped does not emit a trail.
    hasLastPosition_ = false;
}

void ParticleSystem::Play(bool withChildren) {
    for (ParticleSystem* ps : SelfAndChildren(withChildren)) {
        // Comes before the flags change, because catching up relies on the state the rest was in.
        ps->Wake();
        // Resuming lifts the pause only; clock, carries and particles go on where they stood.
        if (ps->paused_) {
            ps->paused_ = false;
            continue;
        }
        // A system already emitting is left alone. One whose emission is over but whose particles
        // still live gets a new cycle and keeps those particles.
        if (ps->playing_ && ps->emitting_) continue;
        ps->ResetCycle();
        ps->playing_ = true;
        ps->emitting_ = true;
    }
}

// Ends emission only. Living particles stay, and Simulate goes on moving them until they die.
void ParticleSystem::Stop(bool withChildren) {
    for (ParticleSystem* ps : SelfAndChildren(withChildren)) {
        ps->Wake();
        ps->playing_ = false;
        ps->emitting_ = false;
        ps->paused_ = false;
    }
}

void ParticleSystem::Pause(bool withChildren) {
    for (ParticleSystem* ps : SelfAndChildren(withChildren)) {
        ps->Wake();
        // A system with nothing running and nothing alive is not paused, so that a later Play
        // starts it instead of merely lifting the pause.
        if (ps->playing_ || !ps->particles_.empty()) ps->paused_ = true;
    }
}

// Removes the particles but leaves clock and emission running, so a playing system goes on filling
// up.
void ParticleSystem::Clear(bool withChildren) {
    for (ParticleSystem* ps : SelfAndChildren(withChildren)) {
        ps->Wake();
        ps->particles_.clear();
        ps->boxesValid_ = false;
    }
}

// Needs no Wake: Rest keeps playing_ set as long as particles emitted during the rest could still
// be alive, even though they have not been made.
bool ParticleSystem::IsAlive(bool withChildren) const {
    for (ParticleSystem* ps : SelfAndChildren(withChildren)) {
        if (ps->emitting_ || ps->playing_ || !ps->particles_.empty()) return true;
    }
    return false;
}

int ParticleSystem::GetParticles(std::vector<Particle>& out) const {
    // Whoever reads the particles gets them where they are now, seen or not.
    const_cast<ParticleSystem*>(this)->Wake();
    out = particles_;
    return static_cast<int>(particles_.size());
}

// Replaces all particles with the first size entries of the input, or with the whole input when
// size is negative. A size beyond the input is cut to it.
void ParticleSystem::SetParticles(const std::vector<Particle>& in, int size) {
    // Waking first keeps the missed time from being applied to the new particles, which already
    // stand where the caller wants them.
    Wake();
    size_t n = size < 0 ? in.size() : std::min(in.size(), static_cast<size_t>(size));
    particles_.assign(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(n));
    boxesValid_ = false;
}

// Never negative, even when SetParticles has put in more than the maximum or the maximum was
// lowered.
int ParticleSystem::Room() const {
    return std::max(0, main.maxParticles - static_cast<int>(particles_.size()));
}

// Spawns at once with age 0, whether or not the system is playing. Those beyond the maximum are
// dropped by SpawnOne.
void ParticleSystem::Emit(int count) {
    if (!gameObject()) return;
    Wake();
    WorldPlacement placement = PlacementOf(transform());
    Vector3 at{placement.matrix.tx, placement.matrix.ty, placement.z};
    for (int i = 0; i < count; ++i) SpawnOne(placement, at, 0.0f, {});
}

// Picks a point and direction in the shape, samples the start values, converts to the simulation
// space and then flies the particle forward by its age. The draws come from one seeded stream, so
// changing their order changes every later particle of the effect.
void ParticleSystem::SpawnOne(const WorldPlacement& placement, Vector3 emitterWorld, float age, Vector3 gravity) {
    RandomStream& rng = random();
    // Checked before any shape or start value is drawn, so a full system does not use up random
    // numbers.
    if (static_cast<int>(particles_.size()) >= std::max(0, main.maxParticles)) return;
    Vector2 p{0.0f, 0.0f}, dir{0.0f, 1.0f};
    if (shape.enabled) {
        switch (shape.shapeType) {
            case ParticleShapeType::Cone: {
                // One number sets both offset and tilt, so the particles fan out: the centre goes
                // straight up, while s = 1 starts at the right edge and leans by the full angle.
                float s = rng.Range(-1.0f, 1.0f);
                p = {s * shape.radius, 0.0f};
                float a = s * shape.angle * Mathf::Deg2Rad;
                dir = {std::sin(a), std::cos(a)};
                break;
            }
            case ParticleShapeType::Circle: {
                // Thickness 1 gives an inner radius of 0, a full disc; thickness 0 gives 1, the
                // rim alone.
                float inner = 1.0f - Mathf::Clamp01(shape.radiusThickness);
                // The root evens out the density over the area, since a ring's area grows with the
                // square of its radius. With thickness 0.5 the draw runs from 0.25 to 1, and the
                // radius from half to full.
                float r = shape.radius * std::sqrt(rng.Range(inner * inner, 1.0f));
                float a = rng.Range(0.0f, shape.arc) * Mathf::Deg2Rad;
                dir = {std::cos(a), std::sin(a)};
                p = dir * r;
                break;
            }
            case ParticleShapeType::Box:
                p = {rng.Range(-0.5f, 0.5f) * shape.boxSize.x, rng.Range(-0.5f, 0.5f) * shape.boxSize.y};
                break;
            case ParticleShapeType::Edge: p = {rng.Range(-1.0f, 1.0f) * shape.radius, 0.0f}; break;
        }
        // The shape's own rotation turns the point about the shape's centre, and only then is the
        // offset added, so the offset itself is not turned.
        p = Rotate(p, shape.rotation) + shape.position;
        dir = Rotate(dir, shape.rotation);
    }
    Particle q;
    // The floor keeps a zero or negative authored lifetime from making a particle that is dead at
    // birth.
    q.startLifetime = std::max(1e-4f, main.startLifetime.Sample(rng));
    q.remainingLifetime = q.startLifetime;
    q.startSize = main.startSize.Sample(rng);
    q.startColor = main.startColor.Sample(rng);
    q.rotation = main.startRotation.Sample(rng);
    q.angularVelocity = rotationOverLifetime.enabled ? rotationOverLifetime.angularVelocity.Sample(rng) : 0.0f;
    float speed = main.startSpeed.Sample(rng);
    if (main.simulationSpace == ParticleSimulationSpace::World) {
        Vector2 wp = placement.matrix.Apply(p);
        // Distance emission spreads its particles along the path moved this step.
        Vector2 shift = Vector2{emitterWorld.x, emitterWorld.y} - Vector2{placement.matrix.tx, placement.matrix.ty};
        // Normalised after the mapping, so the emitter's scale changes the direction at most and
        // the speed stays in world units.
        Vector2 wd = placement.matrix.ApplyVector(dir).normalized();
        q.position = {wp.x + shift.x, wp.y + shift.y, emitterWorld.z};
        q.velocity = Vector3{wd.x, wd.y, 0.0f} * speed;
    } else {
        // Local particles keep emitter coordinates and follow the emitter when it moves, so the
        // shift along its path is not applied to them.
        q.position = {p.x, p.y, 0.0f};
        q.velocity = Vector3{dir.x, dir.y, 0.0f} * speed;
    }
    // Uses the closed formula for constant gravity. Velocity 5 up, gravity -10 and age 0.1 give a
    // rise of 0.5 - 0.05 = 0.45 and a velocity of 4. Position has to be computed first, as it
    // needs the velocity at birth.
    if (age > 0.0f) {
        // Born earlier in the step (or, catching up, while nobody looked): where its flight has taken it.
        q.position += q.velocity * age + gravity * (0.5f * age * age);
        q.velocity += gravity * age;
        q.rotation += q.angularVelocity * age;
        q.remainingLifetime -= age;
        // It was born and died within the time being made up, so it is not stored.
        if (q.remainingLifetime <= 0.0f) return;
    }
    particles_.push_back(q);
    // Keeps valid boxes valid without a rebuild; invalid ones are left for RebuildBoxes.
    if (boxesValid_) ExtendBoxes(q, gravity);
}

void ParticleSystem::EmitBursts(float from, float to, const WorldPlacement& placement, Vector3 emitterWorld,
                                Vector3 gravity) {
    // Fires each repeat of a burst that falls in the window from <= at < to. The open end leaves a
    // burst lying exactly on a step boundary to the next step, so it fires once.
    for (const ParticleBurst& b : emission.bursts) {
        int cycles = std::max(1, b.cycles);
        for (int k = 0; k < cycles; ++k) {
            float at = b.time + static_cast<float>(k) * std::max(0.0f, b.interval);
            if (at < from || at >= to) continue;
            // One draw decides the whole repeat, and a certain burst takes no number from the
            // stream.
            if (b.probability < 1.0f && random().value() > b.probability) continue;
            for (int i = 0; i < b.count; ++i) SpawnOne(placement, emitterWorld, to - at, gravity);
        }
    }
}

// Advances one step in a fixed order: make up a rest, move the existing particles, then emit. New
// particles come after the move because they get their own partial age, and moving them too would
// count the step twice.
void ParticleSystem::Simulate(float dt) {
    if (paused_ || dt <= 0.0f || !gameObject()) return;
    // With nothing emitting and nothing alive there is no work, and steps_ stays the same.
    if (!playing_ && particles_.empty()) return;
    const float step = dt * std::max(0.0f, main.simulationSpeed);
    Wake();
    ++steps_;

    // Existing particles first: age, fall, move, spin.
    WorldPlacement placement = PlacementOf(transform());
    const Vector3 gravity = SimulationGravity(placement);
    // The boxes are collected in the same pass that moves the particles, so they cost no second
    // walk.
    nowBox_ = reachBox_ = kNoBox;
    boxesValid_ = true;
    for (Particle& p : particles_) {
        p.remainingLifetime -= step;
        // Velocity changes before position, so each step uses the new velocity. FlightRange leaves
        // a margin for the difference from the exact curve.
        p.velocity += gravity * step;
        p.position += p.velocity * step;
        p.rotation += p.angularVelocity * step;
        // Particles that have just died are left out, as they are erased right below.
        if (p.remainingLifetime > 0.0f) ExtendBoxes(p, gravity);
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.remainingLifetime <= 0.0f; }),
                     particles_.end());

    Vector3 here{placement.matrix.tx, placement.matrix.ty, placement.z};
    if (!hasLastPosition_) {
        lastEmitterPosition_ = here;
        hasLastPosition_ = true;
    }
    if (emitting_) {
        float live = step;
        // The delay uses up part of the step and the rest still emits: a delay of 0.03 in a step
        // of 0.05 leaves 0.02 live.
        if (delayLeft_ > 0.0f) {
            float wait = std::min(delayLeft_, live);
            delayLeft_ -= wait;
            live -= wait;
        }
        if (live > 0.0f && emission.enabled) {
            float from = time_, to = time_ + live;
            // The floor keeps fmod below from dividing by zero.
            float duration = std::max(1e-4f, main.duration);
            // Bursts inside this step, wrapping into the next cycle when looping.
            if (to >= duration) {
                EmitBursts(from, duration, placement, here, gravity);
                if (main.loop) EmitBursts(0.0f, to - duration, placement, here, gravity);
            } else {
                EmitBursts(from, to, placement, here, gravity);
            }
            // A random rate is drawn anew for each step, not once per cycle.
            double perSecond =
                static_cast<double>(emission.rateOverTime.Sample(random())) * emission.rateOverTimeMultiplier;
            // Fractions are carried over. At 10 a second and steps of 0.016, each step adds 0.16,
            // and the seventh reaches 1.12: one particle, with 0.12 kept.
            timeCarry_ += std::max(0.0, perSecond) * live;
            int n = TakeWholeParticles(timeCarry_, Room());
            for (int i = 0; i < n; ++i) {
                // Births are spread over the step at the middle of equal slices, so a low frame
                // rate does not show as clumps. Two particles in 0.02 seconds get the ages 0.005
                // and 0.015.
                SpawnOne(placement, here, live * (static_cast<float>(i) + 0.5f) / static_cast<float>(n), gravity);
            }

            double perUnit =
                static_cast<double>(emission.rateOverDistance.Sample(random())) * emission.rateOverDistanceMultiplier;
            Vector3 moved = here - lastEmitterPosition_;
            // Only movement in x and y counts; a change of depth emits nothing.
            distanceCarry_ += std::max(0.0, perUnit) * static_cast<double>(Vector2{moved.x, moved.y}.magnitude());
            int m = TakeWholeParticles(distanceCarry_, Room());
            for (int i = 0; i < m; ++i) {
                // The fraction of the path also gives the birth time: of two particles, the one a
                // quarter of the way along is three quarters of the step old.
                float f = (static_cast<float>(i) + 0.5f) / static_cast<float>(m);
                SpawnOne(placement, lastEmitterPosition_ + moved * f, live * (1.0f - f), gravity);
            }

            time_ = to;
            if (time_ >= duration) {
                if (main.loop) {
                    // Keeps the overshoot, so that cycles do not lose time: 1.05 in a cycle of 1
                    // goes on at 0.05.
                    time_ = std::fmod(time_, duration);
                } else {
                    time_ = duration;
                    emitting_ = false;
                }
            }
        }
    }
    // Updated even while waiting or not emitting, so the distance covered then is not charged to a
    // later step.
    lastEmitterPosition_ = here;
    // The system counts as playing until its last particle is gone, which is later than the end of
    // emission.
    if (!emitting_ && particles_.empty()) playing_ = false;
}

// Gravity is a world direction, so for local particles it is turned back into emitter space. With
// the emitter turned 90 degrees counterclockwise, world (0, -9.81) becomes local (-9.81, 0), which
// the emitter's matrix turns down again.
Vector3 ParticleSystem::SimulationGravity(const WorldPlacement& placement) const {
    if (main.gravityModifier == 0.0f) return {};
    Vector2 g = Gravity() * main.gravityModifier;
    if (main.simulationSpace == ParticleSimulationSpace::Local) g = placement.matrix.Inverse().ApplyVector(g);
    return {g.x, g.y, 0.0f};
}

// Uses the same floor as SpawnOne, so the bound is not shorter than a life that can be given
// there.
float ParticleSystem::LongestLife() const { return std::max(1e-4f, std::abs(main.startLifetime.largest())); }

// How far a quad can stick out from its particle's centre, at the largest start size and the
// curve's peak. Size 2 with a square picture gives 0.5 * 2 * 1.414 + 0.05, about 1.46.
float ParticleSystem::LargestHalfSize() const {
    float size = std::max(std::abs(main.startSize.min), std::abs(main.startSize.max));
    if (sizeOverLifetime.enabled) size *= std::max(0.0f, sizeOverLifetime.size.largest());
    float aspect = 1.0f;
    // The rectangle only: asking whether the picture is empty would decode it, off screen too.
    if (sprite && sprite->rect().height > 0.0f) aspect = sprite->rect().width / sprite->rect().height;
    // A spinning quad reaches half its diagonal from its centre; a pixel more for the edge's coverage.
    return 0.5f * size * std::sqrt(aspect * aspect + 1.0f) + 0.05f;
}

// Both boxes hold centres in simulation space; the size of the quads and the mapping to the world
// are added by the callers.
void ParticleSystem::ExtendBoxes(const Particle& p, Vector3 gravity) const {
    Include(nowBox_, p.position.x, p.position.y);
    const float life = std::max(0.0f, p.remainingLifetime);
    float x0, x1, y0, y1;
    FlightRange(p.position.x, p.velocity.x, gravity.x, life, x0, x1);
    FlightRange(p.position.y, p.velocity.y, gravity.y, life, y0, y1);
    Include(reachBox_, x0, y0);
    Include(reachBox_, x1, y1);
}

// Marks the boxes valid even without particles, so an empty system does not rebuild them on each
// question.
void ParticleSystem::RebuildBoxes() const {
    nowBox_ = reachBox_ = kNoBox;
    boxesValid_ = true;
    if (particles_.empty() || !gameObject()) return;
    const Vector3 gravity = SimulationGravity(PlacementOf(transform()));
    for (const Particle& p : particles_) ExtendBoxes(p, gravity);
}

// A world box around everything the system can show if left alone: the remaining flight of the
// living particles, and the flight of those still to be emitted. It may be too large but should
// not be too small, as a system judged out of view is not simulated.
Vector4 ParticleSystem::ReachBounds() const {
    if (!gameObject()) return kNoBox;
    if (!boxesValid_) RebuildBoxes();
    const WorldPlacement placement = PlacementOf(transform());
    const bool local = main.simulationSpace == ParticleSimulationSpace::Local;
    Vector4 box = reachBox_;
    // Particles still to come: emitted from now on, or (resting) emitted meanwhile and not yet made.
    const bool unmade = culled_ && lastEmitGap_ >= 0.0 && gap_ < lastEmitGap_ + LongestLife();
    if (emitting_ || unmade) {
        // The farthest a particle can start from the emitter's origin, in whatever direction the
        // shape is turned.
        float spawn = 0.0f;
        if (shape.enabled) {
            spawn = shape.position.magnitude() +
                    (shape.shapeType == ParticleShapeType::Box ? 0.5f * shape.boxSize.magnitude() : std::abs(shape.radius));
        }
        const float life = LongestLife();
        // The longest way by start speed alone, in either direction. Gravity is added separately,
        // which is allowed because the two displacements simply add up.
        const float travel = std::max(std::abs(main.startSpeed.min), std::abs(main.startSpeed.max)) * life;
        const Vector3 g = SimulationGravity(placement);
        float gx0, gx1, gy0, gy1;
        FlightRange(0.0f, 0.0f, g.x, life, gx0, gx1);
        FlightRange(0.0f, 0.0f, g.y, life, gy0, gy1);
        // Grows the start region evenly by the travel and then stretches it by the range of the
        // fall, which is one-sided: gravity pointing down extends mainly the lower edge.
        auto fly = [&](Vector4 from) {
            from = Grown(from, travel);
            return Vector4{from.x + gx0, from.y + gy0, from.z + gx1, from.w + gy1};
        };
        const Vector4 region{-spawn, -spawn, spawn, spawn};
        if (local) {
            Include(box, fly(region));
        } else {
            Include(box, fly(MappedBounds(placement.matrix, region)));
            if (culled_) {
                // Emitted while resting: somewhere between where the emitter was then and where it is now.
                Include(box, fly(Grown(Vector4{restFrom_.x, restFrom_.y, restFrom_.x, restFrom_.y}, spawn)));
            }
        }
    }
    if (box.x > box.z) return kNoBox;
    // Mapped before growing, because Render draws the quads at their size in world units, whatever
    // the emitter's scale.
    if (local) box = MappedBounds(placement.matrix, box);
    return Grown(box, LargestHalfSize());
}

// Where the particles are now, as opposed to where they may get. Returns false only without a game
// object; an empty system returns true with a box that meets no view.
bool ParticleSystem::WorldBounds(Vector4& bounds) const {
    if (!gameObject()) return false;
    if (culled_ && restKey_.version != ~0ull) {
        // Resting: its reach, which no camera meets and which holds the particles where they stopped.
        bounds = restReach_;
        return true;
    }
    if (!boxesValid_) RebuildBoxes();
    if (nowBox_.x > nowBox_.z) {
        bounds = kNoBox;
        return true;
    }
    Vector4 box = nowBox_;
    if (main.simulationSpace == ParticleSimulationSpace::Local) box = MappedBounds(PlacementOf(transform()).matrix, box);
    bounds = Grown(box, LargestHalfSize());
    return true;
}

// Gathers the inputs that are compared to decide whether a resting system's reach must be computed
// again. Comparing these few numbers each frame is cheaper than rebuilding the bounds.
ParticleSystem::ReachKey ParticleSystem::MakeReachKey() const {
    ReachKey k;
    k.version = transform()->worldVersion();
    const bool unmade = culled_ && lastEmitGap_ >= 0.0 && gap_ < lastEmitGap_ + LongestLife();
    // Flags share one slot by adding powers of two, so that each combination differs: emitting
    // with valid boxes is 1 + 4 = 5, and world space with size over lifetime is 1 + 2 = 3.
    const float v[16] = {main.startSpeed.min, main.startSpeed.max, main.startLifetime.min, main.startLifetime.max,
                         main.startSize.min, main.startSize.max, main.gravityModifier,
                         shape.enabled ? shape.radius : -1.0f, shape.boxSize.x, shape.boxSize.y, shape.position.x,
                         shape.position.y, static_cast<float>(shape.shapeType),
                         static_cast<float>(main.simulationSpace) + (sizeOverLifetime.enabled ? 2.0f : 0.0f),
                         (emitting_ ? 1.0f : 0.0f) + (unmade ? 2.0f : 0.0f) + (boxesValid_ ? 4.0f : 0.0f),
                         static_cast<float>(particles_.size())};
    std::copy(v, v + 16, k.values);
    return k;
}

// The choice made each frame between simulating and resting. Without any camera view, or when set
// to always simulate, the system counts as seen.
void ParticleSystem::Tick(float dt, const CameraViews& views) {
    if (!gameObject()) return;
    bool seen = cullingMode == ParticleCullingMode::AlwaysSimulate || !views.any();
    if (!seen) {
        Vector4 reach;
        if (culled_) {
            // A resting system that has not changed keeps its stored reach, so many idle effects
            // off screen cost little more than this comparison.
            ReachKey key = MakeReachKey();
            if (!(key == restKey_)) {
                restReach_ = ReachBounds();
                restKey_ = MakeReachKey();  // ReachBounds may have rebuilt the boxes
            }
            reach = restReach_;
        } else {
            // An awake system moves its particles each step, so its reach is worked out afresh.
            reach = ReachBounds();
        }
        seen = views.Sees(reach, gameObject()->layer());
    }
    if (seen) {
        Simulate(dt);
        return;
    }
    // A paused system out of view does not add to the gap, so its time stands still just as it
    // does on screen.
    if (paused_ || dt <= 0.0f) return;
    Rest(dt * std::max(0.0f, main.simulationSpeed));
}

// Lets time pass without touching the particles. It keeps the delay, the cycle clock and the end
// of emission as Simulate would, and records what CatchUp needs, with its times measured in
// seconds since the rest began.
void ParticleSystem::Rest(float step) {
    if (!culled_) {
        culled_ = true;
        restKey_ = ReachKey{};
        gap_ = 0.0;
        // 0 means that emission was running when the rest began; -1 means that it has not started
        // and is to be noted when the delay runs out.
        emitFrom_ = emitting_ && delayLeft_ <= 0.0f ? 0.0 : -1.0;
        emitUntil_ = std::numeric_limits<double>::infinity();
        cycleAtEmitFrom_ = time_;
        restingLifeLeft_ = 0.0f;
        // The longest remaining life tells when the stored particles are all dead, without ageing
        // them one by one.
        for (const Particle& p : particles_) restingLifeLeft_ = std::max(restingLifeLeft_, p.remainingLifetime);
        restFrom_ = restLast_ = transform()->position();
        lastEmitGap_ = -1.0;
    }
    if (!playing_ && particles_.empty()) return;
    // The clock alone, as Simulate keeps it.
    gap_ += step;
    if (emitting_) {
        float live = step;
        if (delayLeft_ > 0.0f) {
            float wait = std::min(delayLeft_, live);
            delayLeft_ -= wait;
            live -= wait;
        }
        if (live > 0.0f && emission.enabled) {
            if (emitFrom_ < 0.0) {
                // Emission began partway through this step: with the gap now at 0.5 and 0.01 of
                // the step live, it began at 0.49.
                emitFrom_ = gap_ - live;
                cycleAtEmitFrom_ = time_;
            }
            const float duration = std::max(1e-4f, main.duration);
            // Asked before the clock moves on, with the same window that Simulate would use for
            // its bursts.
            if (WouldEmit(time_, time_ + live)) lastEmitGap_ = gap_;
            time_ += live;
            if (time_ >= duration) {
                if (main.loop) {
                    time_ = std::fmod(time_, duration);
                } else {
                    // Takes off the overshoot to get the exact end. A gap of 3.02 with the clock
                    // at 2.01 of 2 gives 3.01.
                    emitUntil_ = gap_ - (time_ - duration);
                    time_ = duration;
                    emitting_ = false;
                }
            }
        }
    }
    // Past this point none of the stored particles could survive a catch-up, so they are released
    // early.
    if (!particles_.empty() && gap_ >= restingLifeLeft_) {
        particles_.clear();
        boxesValid_ = false;
    }
    // Particles owed from the rest may still be alive if somebody looks, so the system must go on
    // counting as playing until the last of them would have died.
    const bool unmade = lastEmitGap_ >= 0.0 && gap_ < lastEmitGap_ + LongestLife();
    if (!emitting_ && particles_.empty() && !unmade) playing_ = false;
}

// Tells whether a step of rest could have emitted something. It may say yes too often, for example
// by ignoring burst probability, which only keeps the system considered for longer.
bool ParticleSystem::WouldEmit(float from, float to) {
    if (emission.rateOverTime.largest() * emission.rateOverTimeMultiplier > 0.0f) return true;
    if (emission.rateOverDistance.largest() * emission.rateOverDistanceMultiplier > 0.0f) {
        const Vector3 here = transform()->position();
        const bool moved = here.x != restLast_.x || here.y != restLast_.y;
        // Remembered even without movement, so that the next call compares against this step and
        // not the start of the rest.
        restLast_ = here;
        if (moved) return true;
    }
    const float duration = std::max(1e-4f, main.duration);
    auto burstIn = [&](float a, float b) {
        for (const ParticleBurst& burst : emission.bursts) {
            if (burst.count <= 0) continue;
            for (int k = 0; k < std::max(1, burst.cycles); ++k) {
                const float at = burst.time + static_cast<float>(k) * std::max(0.0f, burst.interval);
                if (at >= a && at < b) return true;
            }
        }
        return false;
    };
    // A looping window past the end is split in two: 0.9 to 1.1 in a cycle of 1 is tested as 0.9
    // to 1 and 0 to 0.1.
    if (to >= duration) return burstIn(from, duration) || (main.loop && burstIn(0.0f, to - duration));
    return burstIn(from, to);
}

// Does nothing unless the system is resting, so callers may use it freely. The gap and the start
// of emission are reset only after CatchUp has read them.
void ParticleSystem::Wake() {
    if (!culled_) return;
    culled_ = false;
    restKey_ = ReachKey{};
    CatchUp();
    gap_ = 0.0;
    emitFrom_ = -1.0;
}

// Applies the whole gap in one evaluation, so the cost depends on the number of particles and not
// on the length of the rest. The emitter's present placement and gravity stand in for the whole
// time.
void ParticleSystem::CatchUp() {
    if (gap_ <= 0.0 || !gameObject()) return;
    ++steps_;
    const WorldPlacement placement = PlacementOf(transform());
    const Vector3 gravity = SimulationGravity(placement);
    // As in SpawnOne, the exact formula is used and position comes before velocity. Simulate's
    // order would be badly off over a step this long.
    const float g = static_cast<float>(gap_);
    // The particles there before: where their flight has taken them meanwhile.
    nowBox_ = reachBox_ = kNoBox;
    boxesValid_ = true;
    for (Particle& p : particles_) {
        p.remainingLifetime -= g;
        p.position += p.velocity * g + gravity * (0.5f * g * g);
        p.velocity += gravity * g;
        p.rotation += p.angularVelocity * g;
        if (p.remainingLifetime > 0.0f) ExtendBoxes(p, gravity);
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.remainingLifetime <= 0.0f; }),
                     particles_.end());
    const Vector3 here{placement.matrix.tx, placement.matrix.ty, placement.z};
    // Those emitted meanwhile that would still be alive: only the last longest lifetime of the rest matters.
    if (emitFrom_ >= 0.0 && emission.enabled) {
        // With a gap of 10 and a longest life of 2, the window starts at 8. If emission ended at
        // 9, it runs from 8 to 9; if it ended at 7, it is empty and nothing is made.
        CatchUpEmission(std::max(emitFrom_, gap_ - static_cast<double>(LongestLife())), std::min(emitUntil_, gap_),
                        placement, here, gravity);
    }
    // The way covered during the rest has been dealt with here, so the next step must measure from
    // the present position.
    lastEmitterPosition_ = here;
    hasLastPosition_ = true;
    if (!emitting_ && particles_.empty()) playing_ = false;
}

// Makes the particles of the window [from, to), by rate, then bursts, then distance. Each gets its
// age at the present moment, and SpawnOne drops those that would have died already. All three
// share the room left, so earlier ones can crowd out later ones.
void ParticleSystem::CatchUpEmission(double from, double to, const WorldPlacement& placement, Vector3 here,
                                     Vector3 gravity) {
    if (to <= from) return;
    const double span = to - from;
    auto ageAt = [&](double when) { return static_cast<float>(gap_ - when); };

    // One sample stands for the whole window, where Simulate would have drawn one per step.
    double perSecond = static_cast<double>(emission.rateOverTime.Sample(random())) * emission.rateOverTimeMultiplier;
    timeCarry_ += std::max(0.0, perSecond) * span;
    const int n = TakeWholeParticles(timeCarry_, Room());
    for (int i = 0; i < n; ++i) {
        SpawnOne(placement, here, ageAt(from + span * (i + 0.5) / n), gravity);
    }

    // Bursts by cycle time: u runs on from the cycle time emission had when the rest began.
    const double duration = std::max(1e-4f, main.duration);
    // Cycle time here is not wrapped. If emission stood at 0.4 when the rest began and the window
    // starts 8 seconds later, u0 is 8.4, which lies in cycle 8 when the duration is 1.
    const double u0 = cycleAtEmitFrom_ + (from - emitFrom_);
    double u1 = cycleAtEmitFrom_ + (to - emitFrom_);
    // The window ends where the clock stands: the next step starts there and fires what lies at it, so the
    // end is put exactly on the clock's cycle time (the two sums drift apart by rounding).
    if (main.loop) {
        // Picks the whole number of cycles nearest to the sum and adds the clock. With duration 1
        // and the clock at 0.4, a sum of 10.3999999 becomes 10.4, so a burst at 0.4 is left to the
        // next step and does not fire twice.
        u1 = std::round((u1 - time_) / duration) * duration + time_;
    } else {
        // Without looping the clock does not wrap, so it is itself the end of the window.
        u1 = time_;
    }
    const double firstCycle = main.loop ? std::floor(u0 / duration) : 0.0;
    const double lastCycle = main.loop ? std::floor(u1 / duration) : 0.0;
    // Stops when the system is full, and after 4096 cycles at the latest, so that a tiny duration
    // under a long lifetime cannot hold up the frame.
    for (double k = firstCycle; k <= lastCycle && k - firstCycle < 4096.0 && Room() > 0; k += 1.0) {
        for (const ParticleBurst& b : emission.bursts) {
            const int cycles = std::max(1, b.cycles);
            for (int c = 0; c < cycles; ++c) {
                const double at = b.time + c * std::max(0.0f, b.interval);
                // A repeat at or past the end of the cycle would otherwise land inside the next
                // cycle and be counted there.
                if (at >= duration) continue;
                const double u = k * duration + at;
                if (u < u0 || u >= u1) continue;
                if (b.probability < 1.0f && random().value() > b.probability) continue;
                // Goes back from cycle time to the clock of the rest. With u = 10.2, emission
                // starting at gap 0 and cycle time 0.4, it fired at 9.8, so at a gap of 10 its age
                // is 0.2.
                const float age = ageAt(emitFrom_ + (u - cycleAtEmitFrom_));
                for (int i = 0; i < b.count; ++i) SpawnOne(placement, here, age, gravity);
            }
        }
    }

    // By distance: along a straight path from where the emitter was when the rest began.
    double perUnit = static_cast<double>(emission.rateOverDistance.Sample(random())) * emission.rateOverDistanceMultiplier;
    const Vector3 moved = here - restFrom_;
    // Only the part of the path that belongs to the window counts: 2 seconds out of a gap of 10
    // take a fifth of the distance.
    const double share = gap_ > 0.0 ? span / gap_ : 0.0;
    distanceCarry_ += std::max(0.0, perUnit) * static_cast<double>(Vector2{moved.x, moved.y}.magnitude()) * share;
    const int m = TakeWholeParticles(distanceCarry_, Room());
    for (int i = 0; i < m; ++i) {
        const double when = from + span * (i + 0.5) / m;
        // The birth time fixes both place and age, so the oldest particles lie nearest to where
        // the rest began.
        SpawnOne(placement, restFrom_ + moved * static_cast<float>(when / gap_), ageAt(when), gravity);
    }
}

// Turns each visible particle into a textured quad and sends them all in a single draw. Without a
// sprite the quads are drawn plain, in the particle's colour.
void ParticleSystem::Render(const RenderContext& context) {
    if (particles_.empty()) return;
    const bool local = main.simulationSpace == ParticleSimulationSpace::Local;
    Matrix2D toWorld = local ? PlacementOf(transform()).matrix : Matrix2D{};
    const Matrix2D& toPixel = context.worldToPixel;
    const bool textured = sprite && !sprite->empty();
    if (sprite && sprite->empty()) return;  // a broken image draws nothing rather than squares
    Vector4 uv = textured ? sprite->uvRect() : Vector4{0, 0, 1, 1};
    float aspect = textured && sprite->rect().height > 0.0f ? sprite->rect().width / sprite->rect().height : 1.0f;

    // Kept between calls so their memory is reused. Each call clears them first, and systems on
    // one thread share them.
    static thread_local std::vector<Vertex2D> vertices;
    static thread_local std::vector<int> indices;
    vertices.clear();
    indices.clear();
    for (const Particle& p : particles_) {
        Color c = p.GetCurrentColor(*this);
        float size = p.GetCurrentSize(*this);
        if (c.a <= 0.0f || size <= 0.0f) continue;
        // Only the centre goes through the emitter's matrix; rotation and size are applied in
        // world space, so scaling the emitter spreads local particles without enlarging them.
        Vector2 centre = local ? toWorld.Apply({p.position.x, p.position.y}) : Vector2{p.position.x, p.position.y};
        Matrix2D xf = toPixel * Matrix2D::TRS(centre, p.rotation, {size * aspect, size});
        // Four corners and two triangles per particle. The second one starts at base 4 and uses 4,
        // 5, 6 and 4, 6, 7, so skipped particles leave no holes in the numbering.
        int base = static_cast<int>(vertices.size());
        vertices.push_back({xf.Apply({-0.5f, -0.5f}), {uv.x, uv.y}, c});
        vertices.push_back({xf.Apply({0.5f, -0.5f}), {uv.z, uv.y}, c});
        vertices.push_back({xf.Apply({0.5f, 0.5f}), {uv.z, uv.w}, c});
        vertices.push_back({xf.Apply({-0.5f, 0.5f}), {uv.x, uv.w}, c});
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    // All particles may be transparent or shrunk to nothing, and then there is nothing to draw.
    if (indices.empty()) return;
    Draw2D::DrawGeometry(vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                         static_cast<int>(indices.size()), textured ? sprite->texture().get() : nullptr,
                         drawMaterial(), blendMode == ParticleBlendMode::Additive ? BlendMode::Additive : BlendMode::Alpha);
}

void ParticleSystem::MainModule::Reflect(TypeBuilder<MainModule>& t) {
    t.Field("duration", &MainModule::duration)
        .Field("loop", &MainModule::loop)
        .Field("startDelay", &MainModule::startDelay)
        .Field("startLifetime", &MainModule::startLifetime)
        .Field("startSpeed", &MainModule::startSpeed)
        .Field("startSize", &MainModule::startSize)
        .Field("startRotation", &MainModule::startRotation)
        .Field("startColor", &MainModule::startColor)
        .Field("gravityModifier", &MainModule::gravityModifier)
        .Field("simulationSpace", &MainModule::simulationSpace)
        .Field("simulationSpeed", &MainModule::simulationSpeed)
        .Field("useUnscaledTime", &MainModule::useUnscaledTime)
        .Field("playOnAwake", &MainModule::playOnAwake)
        .Field("maxParticles", &MainModule::maxParticles);
}

void ParticleSystem::EmissionModule::Reflect(TypeBuilder<EmissionModule>& t) {
    t.Field("enabled", &EmissionModule::enabled)
        .Field("rateOverTime", &EmissionModule::rateOverTime)
        .Field("rateOverDistance", &EmissionModule::rateOverDistance)
        .Field("rateOverTimeMultiplier", &EmissionModule::rateOverTimeMultiplier)
        .Field("rateOverDistanceMultiplier", &EmissionModule::rateOverDistanceMultiplier)
        .Field("bursts", &EmissionModule::bursts);
}

void ParticleSystem::ShapeModule::Reflect(TypeBuilder<ShapeModule>& t) {
    t.Field("enabled", &ShapeModule::enabled)
        .Field("shapeType", &ShapeModule::shapeType)
        .Field("angle", &ShapeModule::angle)
        .Field("radius", &ShapeModule::radius)
        .Field("radiusThickness", &ShapeModule::radiusThickness)
        .Field("arc", &ShapeModule::arc)
        .Field("boxSize", &ShapeModule::boxSize)
        .Field("position", &ShapeModule::position)
        .Field("rotation", &ShapeModule::rotation);
}

void ParticleSystem::ColorOverLifetimeModule::Reflect(TypeBuilder<ColorOverLifetimeModule>& t) {
    t.Field("enabled", &ColorOverLifetimeModule::enabled).Field("color", &ColorOverLifetimeModule::color);
}

void ParticleSystem::SizeOverLifetimeModule::Reflect(TypeBuilder<SizeOverLifetimeModule>& t) {
    t.Field("enabled", &SizeOverLifetimeModule::enabled).Field("size", &SizeOverLifetimeModule::size);
}

void ParticleSystem::RotationOverLifetimeModule::Reflect(TypeBuilder<RotationOverLifetimeModule>& t) {
    t.Field("enabled", &RotationOverLifetimeModule::enabled)
        .Field("angularVelocity", &RotationOverLifetimeModule::angularVelocity);
}

// Only the authored settings are listed. Particles, clocks and the random state are left out, so
// copying the reflected fields to a new system does not carry over a running effect.
void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
    t.Base<Renderer>()
        .Field("main", &ParticleSystem::main)
        .Field("emission", &ParticleSystem::emission)
        .Field("shape", &ParticleSystem::shape)
        .Field("colorOverLifetime", &ParticleSystem::colorOverLifetime)
        .Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime)
        .Field("rotationOverLifetime", &ParticleSystem::rotationOverLifetime)
        .Field("sprite", &ParticleSystem::sprite)
        .Field("blendMode", &ParticleSystem::blendMode)
        .Field("cullingMode", &ParticleSystem::cullingMode)
        .Method("Play", &ParticleSystem::PlayFromEvent)
        .Method("Stop", &ParticleSystem::StopFromEvent)
        .Method("Clear", &ParticleSystem::ClearFromEvent);
}

}  // namespace engine
