#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Random.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/particles/ParticleModules.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace engine {

class CameraViews;
class ParticleSystem;

// What a system does while no camera could see anything it shows. Automatic keeps only its clock (cycle,
// delay, the end of a one-shot, when its last particle must be dead) and, once a camera could see it again,
// brings its particles to where they would be in one step; AlwaysSimulate steps it every frame regardless.
enum class ParticleCullingMode { Automatic, AlwaysSimulate };

// One live particle as GetParticles hands it out and SetParticles takes it back. Positions and velocities are
// in world space for World simulation, in the emitter's space for Local.
struct Particle {
    Vector3 position;
    Vector3 velocity;
    float startLifetime = 1.0f;
    float remainingLifetime = 1.0f;
    Color startColor = Color::white();  // the colour over lifetime multiplies it
    float startSize = 1.0f;             // the size over lifetime multiplies it
    float rotation = 0.0f;              // degrees
    float angularVelocity = 0.0f;       // degrees per second

    // 0 at birth, 1 at death.
    float normalizedAge() const {
        return startLifetime > 0.0f ? 1.0f - remainingLifetime / startLifetime : 1.0f;
    }
    Color GetCurrentColor(const ParticleSystem& system) const;
    float GetCurrentSize(const ParticleSystem& system) const;
};

// A CPU particle system, drawn as sprites (alpha or additive) by its own renderer. Emission over time, over the
// distance the emitter moves, and in bursts, from a cone, circle, box or edge in the object's x-y plane (local
// +y is "forward"). Stop ends emission only: particles already out live on. Random numbers come from the
// system's own stream, seeded from its scene, its place in the hierarchy and where it was first enabled: the
// same run repeats exactly, and skipping a system off screen changes nothing any other part of the game draws.
class ParticleSystem : public Renderer {
public:
    struct MainModule {
        float duration = 5.0f;
        bool loop = true;
        float startDelay = 0.0f;
        MinMaxCurve startLifetime = 5.0f;
        MinMaxCurve startSpeed = 5.0f;
        MinMaxCurve startSize = 1.0f;
        MinMaxCurve startRotation = 0.0f;  // degrees
        MinMaxColor startColor;
        float gravityModifier = 0.0f;      // times the physics gravity
        ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
        float simulationSpeed = 1.0f;
        bool useUnscaledTime = false;      // keeps going while the game is paused
        bool playOnAwake = true;
        int maxParticles = 1000;
        static void Reflect(TypeBuilder<MainModule>& t);
    };
    struct EmissionModule {
        bool enabled = true;
        MinMaxCurve rateOverTime = 10.0f;      // particles per second
        MinMaxCurve rateOverDistance = 0.0f;   // particles per world unit the emitter moves
        float rateOverTimeMultiplier = 1.0f;
        float rateOverDistanceMultiplier = 1.0f;
        std::vector<ParticleBurst> bursts;
        static void Reflect(TypeBuilder<EmissionModule>& t);
    };
    struct ShapeModule {
        bool enabled = true;
        ParticleShapeType shapeType = ParticleShapeType::Cone;
        float angle = 25.0f;            // cone: spread either side of forward, degrees
        float radius = 1.0f;            // cone base and edge half width, circle radius
        float radiusThickness = 1.0f;   // circle: 1 fills it, 0 emits from its rim
        float arc = 360.0f;             // circle: degrees counter-clockwise from +x
        Vector2 boxSize{1.0f, 1.0f};
        Vector2 position{0.0f, 0.0f};
        float rotation = 0.0f;          // degrees
        static void Reflect(TypeBuilder<ShapeModule>& t);
    };
    struct ColorOverLifetimeModule {
        bool enabled = false;
        ParticleGradient color;
        static void Reflect(TypeBuilder<ColorOverLifetimeModule>& t);
    };
    struct SizeOverLifetimeModule {
        bool enabled = false;
        ParticleCurve size;
        static void Reflect(TypeBuilder<SizeOverLifetimeModule>& t);
    };
    struct RotationOverLifetimeModule {
        bool enabled = false;
        MinMaxCurve angularVelocity = 0.0f;  // degrees per second
        static void Reflect(TypeBuilder<RotationOverLifetimeModule>& t);
    };

    MainModule main;
    EmissionModule emission;
    ShapeModule shape;
    ColorOverLifetimeModule colorOverLifetime;
    SizeOverLifetimeModule sizeOverLifetime;
    RotationOverLifetimeModule rotationOverLifetime;
    std::shared_ptr<Sprite> sprite;  // none: plain squares
    ParticleBlendMode blendMode = ParticleBlendMode::Alpha;
    ParticleCullingMode cullingMode = ParticleCullingMode::Automatic;

    // Starts (or resumes) emitting; a stopped system starts its cycle over. Children too by default.
    void Play(bool withChildren = true);
    // Ends emission; live particles run out their lives.
    void Stop(bool withChildren = true);
    void Pause(bool withChildren = true);
    // Removes every live particle.
    void Clear(bool withChildren = true);
    // Emits count particles now, playing or not.
    void Emit(int count);
    // Emitting, or particles still alive (in this system, or any child with withChildren).
    bool IsAlive(bool withChildren = true) const;

    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && !paused_ && particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    float time() const { return time_; }

    // Copies the live particles into out (resized to fit); returns how many.
    int GetParticles(std::vector<Particle>& out) const;
    // Replaces the live particles with the first size of these (all when size < 0); ones with no remaining
    // lifetime die at the next step.
    void SetParticles(const std::vector<Particle>& particles, int size = -1);

    // The same, without arguments, for animation and editor events.
    void PlayFromEvent() { Play(true); }
    void StopFromEvent() { Stop(true); }
    void ClearFromEvent() { Clear(true); }

    // Advances by dt seconds (the frame calls it; tests may too).
    void Simulate(float dt);
    // What the frame does each frame: Simulate when a camera could see the system (or its culling mode says
    // always), else only its clock; a system coming back into view is first caught up.
    void Tick(float dt, const CameraViews& views);
    // Whether the system is resting off screen, its particles not stepped since it went.
    bool isCulled() const { return culled_; }
    // Particle steps taken (Simulate calls that moved particles, and catch-ups): what culling saves.
    uint64_t simulationSteps() const { return steps_; }
    // The world rectangle that holds every particle alive now and every place one could reach before it dies,
    // and every place the emitter's coming particles could reach: outside it nothing of this system shows.
    Vector4 ReachBounds() const;
    // The system's random stream (seeded on first use).
    RandomStream& random();

    void OnEnable() override;
    void OnDisable() override;
    ~ParticleSystem() override;
    void Render(const RenderContext& context) override;
    bool WorldBounds(Vector4& bounds) const override;

    static void Reflect(TypeBuilder<ParticleSystem>& t);

    // Every enabled system, in the order they were enabled.
    static const std::vector<ParticleSystem*>& all();

private:
    void SpawnOne(const WorldPlacement& placement, Vector3 emitterWorld, float age, Vector3 gravity);
    int Room() const;  // particles that may still be spawned
    void EmitBursts(float from, float to, const WorldPlacement& placement, Vector3 emitterWorld, Vector3 gravity);
    Vector3 SimulationGravity(const WorldPlacement& placement) const;
    float LongestLife() const;
    float LargestHalfSize() const;
    // Culling: the clock of a resting system, and the one step that brings it back.
    void Rest(float step);
    bool WouldEmit(float from, float to);  // whether a step over this part of the cycle makes any particle
    void Wake();
    void CatchUp();
    void CatchUpEmission(double from, double to, const WorldPlacement& placement, Vector3 here, Vector3 gravity);
    void ResetCycle();
    std::vector<ParticleSystem*> SelfAndChildren(bool withChildren) const;

    std::vector<Particle> particles_;
    float time_ = 0.0f;
    float delayLeft_ = 0.0f;
    double timeCarry_ = 0.0;
    double distanceCarry_ = 0.0;
    Vector3 lastEmitterPosition_{};
    bool hasLastPosition_ = false;
    bool playing_ = false;
    bool emitting_ = false;
    bool paused_ = false;

    RandomStream random_;
    bool seeded_ = false;
    uint64_t steps_ = 0;

    // While culled: simulated seconds since the rest began (gap), when in it emission ran, the cycle time it
    // started at, the last moment it made anything, how long the particles alive at the start had left, and
    // where the emitter was.
    bool culled_ = false;
    double gap_ = 0.0;
    double emitFrom_ = -1.0;
    double emitUntil_ = 0.0;
    float cycleAtEmitFrom_ = 0.0f;
    double lastEmitGap_ = -1.0;
    float restingLifeLeft_ = 0.0f;
    Vector3 restFrom_{};
    Vector3 restLast_{};

    // In simulation space (local or world), without the particles' size: every particle's position now, and
    // every place each can reach before it dies. Kept up by each step and spawn; rebuilt after SetParticles.
    mutable Vector4 nowBox_;
    mutable Vector4 reachBox_;
    mutable bool boxesValid_ = false;
    void ExtendBoxes(const Particle& p, Vector3 gravity) const;
    void RebuildBoxes() const;

    // A resting system's reach, kept while nothing it depends on changes (the transform chain's version and
    // the values ReachBounds reads): a resting system then costs a comparison a frame.
    struct ReachKey {
        uint64_t version = ~0ull;
        float values[16] = {};
        bool operator==(const ReachKey&) const = default;
    };
    ReachKey MakeReachKey() const;
    ReachKey restKey_;
    Vector4 restReach_{};
};

}  // namespace engine
BRAMBLIX_ENUM_NAMES(engine::ParticleCullingMode, "Automatic", "AlwaysSimulate");
