#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Draw2D.h"
#include "engine/runtime/ProjectSettings.h"

namespace engine {
namespace {

std::vector<ParticleSystem*>& Registry() {
    static std::vector<ParticleSystem*>* systems = new std::vector<ParticleSystem*>();
    return *systems;
}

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
    if (!std::isfinite(carry) || carry < 0.0) {
        carry = 0.0;
        return 0;
    }
    double whole = std::floor(carry + 1e-6);
    if (whole > static_cast<double>(room)) {
        carry = 0.0;
        return room;
    }
    carry -= whole;
    return static_cast<int>(whole);
}

Vector2 Rotate(Vector2 v, float degrees) {
    float r = degrees * Mathf::Deg2Rad, c = std::cos(r), s = std::sin(r);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

}  // namespace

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

void ParticleSystem::OnEnable() {
    Renderer::OnEnable();
    auto& r = Registry();
    if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
    if (main.playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
    Renderer::OnDisable();
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
    // An inactive effect shows nothing; when it comes back it starts over.
    playing_ = emitting_ = paused_ = false;
    particles_.clear();
}

ParticleSystem::~ParticleSystem() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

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
    hasLastPosition_ = false;
}

void ParticleSystem::Play(bool withChildren) {
    for (ParticleSystem* ps : SelfAndChildren(withChildren)) {
        if (ps->paused_) {
            ps->paused_ = false;
            continue;
        }
        if (ps->playing_ && ps->emitting_) continue;
        ps->ResetCycle();
        ps->playing_ = true;
        ps->emitting_ = true;
    }
}

void ParticleSystem::Stop(bool withChildren) {
    for (ParticleSystem* ps : SelfAndChildren(withChildren)) {
        ps->playing_ = false;
        ps->emitting_ = false;
        ps->paused_ = false;
    }
}

void ParticleSystem::Pause(bool withChildren) {
    for (ParticleSystem* ps : SelfAndChildren(withChildren)) {
        if (ps->playing_ || !ps->particles_.empty()) ps->paused_ = true;
    }
}

void ParticleSystem::Clear(bool withChildren) {
    for (ParticleSystem* ps : SelfAndChildren(withChildren)) ps->particles_.clear();
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    for (ParticleSystem* ps : SelfAndChildren(withChildren)) {
        if (ps->emitting_ || ps->playing_ || !ps->particles_.empty()) return true;
    }
    return false;
}

int ParticleSystem::GetParticles(std::vector<Particle>& out) const {
    out = particles_;
    return static_cast<int>(particles_.size());
}

void ParticleSystem::SetParticles(const std::vector<Particle>& in, int size) {
    size_t n = size < 0 ? in.size() : std::min(in.size(), static_cast<size_t>(size));
    particles_.assign(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(n));
}

int ParticleSystem::Room() const {
    return std::max(0, main.maxParticles - static_cast<int>(particles_.size()));
}

void ParticleSystem::Emit(int count) {
    if (!gameObject()) return;
    WorldPlacement placement = PlacementOf(transform());
    Vector3 at{placement.matrix.tx, placement.matrix.ty, placement.z};
    for (int i = 0; i < count; ++i) SpawnOne(placement, at, 0.0f);
}

void ParticleSystem::SpawnOne(const WorldPlacement& placement, Vector3 emitterWorld, float age) {
    if (static_cast<int>(particles_.size()) >= std::max(0, main.maxParticles)) return;
    Vector2 p{0.0f, 0.0f}, dir{0.0f, 1.0f};
    if (shape.enabled) {
        switch (shape.shapeType) {
            case ParticleShapeType::Cone: {
                float s = Random::Range(-1.0f, 1.0f);
                p = {s * shape.radius, 0.0f};
                float a = s * shape.angle * Mathf::Deg2Rad;
                dir = {std::sin(a), std::cos(a)};
                break;
            }
            case ParticleShapeType::Circle: {
                float inner = 1.0f - Mathf::Clamp01(shape.radiusThickness);
                float r = shape.radius * std::sqrt(Random::Range(inner * inner, 1.0f));
                float a = Random::Range(0.0f, shape.arc) * Mathf::Deg2Rad;
                dir = {std::cos(a), std::sin(a)};
                p = dir * r;
                break;
            }
            case ParticleShapeType::Box:
                p = {Random::Range(-0.5f, 0.5f) * shape.boxSize.x, Random::Range(-0.5f, 0.5f) * shape.boxSize.y};
                break;
            case ParticleShapeType::Edge: p = {Random::Range(-1.0f, 1.0f) * shape.radius, 0.0f}; break;
        }
        p = Rotate(p, shape.rotation) + shape.position;
        dir = Rotate(dir, shape.rotation);
    }
    Particle q;
    q.startLifetime = std::max(1e-4f, main.startLifetime.Sample());
    q.remainingLifetime = q.startLifetime;
    q.startSize = main.startSize.Sample();
    q.startColor = main.startColor.Sample();
    q.rotation = main.startRotation.Sample();
    q.angularVelocity = rotationOverLifetime.enabled ? rotationOverLifetime.angularVelocity.Sample() : 0.0f;
    float speed = main.startSpeed.Sample();
    if (main.simulationSpace == ParticleSimulationSpace::World) {
        Vector2 wp = placement.matrix.Apply(p);
        // Distance emission spreads its particles along the path moved this step.
        Vector2 shift = Vector2{emitterWorld.x, emitterWorld.y} - Vector2{placement.matrix.tx, placement.matrix.ty};
        Vector2 wd = placement.matrix.ApplyVector(dir).normalized();
        q.position = {wp.x + shift.x, wp.y + shift.y, emitterWorld.z};
        q.velocity = Vector3{wd.x, wd.y, 0.0f} * speed;
    } else {
        q.position = {p.x, p.y, 0.0f};
        q.velocity = Vector3{dir.x, dir.y, 0.0f} * speed;
    }
    if (age > 0.0f) {
        q.position += q.velocity * age;
        q.remainingLifetime -= age;
    }
    particles_.push_back(q);
}

void ParticleSystem::EmitBursts(float from, float to, const WorldPlacement& placement, Vector3 emitterWorld) {
    for (const ParticleBurst& b : emission.bursts) {
        int cycles = std::max(1, b.cycles);
        for (int k = 0; k < cycles; ++k) {
            float at = b.time + static_cast<float>(k) * std::max(0.0f, b.interval);
            if (at < from || at >= to) continue;
            if (b.probability < 1.0f && Random::value() > b.probability) continue;
            for (int i = 0; i < b.count; ++i) SpawnOne(placement, emitterWorld, to - at);
        }
    }
}

void ParticleSystem::Simulate(float dt) {
    if (paused_ || dt <= 0.0f || !gameObject()) return;
    if (!playing_ && particles_.empty()) return;
    const float step = dt * std::max(0.0f, main.simulationSpeed);

    // Existing particles first: age, fall, move, spin.
    Vector2 g = Gravity() * main.gravityModifier;
    WorldPlacement placement = PlacementOf(transform());
    Vector3 gravity{g.x, g.y, 0.0f};
    if (main.simulationSpace == ParticleSimulationSpace::Local) {
        Matrix2D inv = placement.matrix.Inverse();
        Vector2 lg = inv.ApplyVector(g);
        gravity = {lg.x, lg.y, 0.0f};
    }
    for (Particle& p : particles_) {
        p.remainingLifetime -= step;
        p.velocity += gravity * step;
        p.position += p.velocity * step;
        p.rotation += p.angularVelocity * step;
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
        if (delayLeft_ > 0.0f) {
            float wait = std::min(delayLeft_, live);
            delayLeft_ -= wait;
            live -= wait;
        }
        if (live > 0.0f && emission.enabled) {
            float from = time_, to = time_ + live;
            float duration = std::max(1e-4f, main.duration);
            // Bursts inside this step, wrapping into the next cycle when looping.
            if (to >= duration) {
                EmitBursts(from, duration, placement, here);
                if (main.loop) EmitBursts(0.0f, to - duration, placement, here);
            } else {
                EmitBursts(from, to, placement, here);
            }
            double perSecond = static_cast<double>(emission.rateOverTime.Sample()) * emission.rateOverTimeMultiplier;
            timeCarry_ += std::max(0.0, perSecond) * live;
            int n = TakeWholeParticles(timeCarry_, Room());
            for (int i = 0; i < n; ++i) SpawnOne(placement, here, live * (static_cast<float>(i) + 0.5f) / static_cast<float>(n));

            double perUnit = static_cast<double>(emission.rateOverDistance.Sample()) * emission.rateOverDistanceMultiplier;
            Vector3 moved = here - lastEmitterPosition_;
            distanceCarry_ += std::max(0.0, perUnit) * static_cast<double>(Vector2{moved.x, moved.y}.magnitude());
            int m = TakeWholeParticles(distanceCarry_, Room());
            for (int i = 0; i < m; ++i) {
                float f = (static_cast<float>(i) + 0.5f) / static_cast<float>(m);
                SpawnOne(placement, lastEmitterPosition_ + moved * f, live * (1.0f - f));
            }

            time_ = to;
            if (time_ >= duration) {
                if (main.loop) {
                    time_ = std::fmod(time_, duration);
                } else {
                    time_ = duration;
                    emitting_ = false;
                }
            }
        }
    }
    lastEmitterPosition_ = here;
    if (!emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::Render(const RenderContext& context) {
    if (particles_.empty()) return;
    const bool local = main.simulationSpace == ParticleSimulationSpace::Local;
    Matrix2D toWorld = local ? PlacementOf(transform()).matrix : Matrix2D{};
    const Matrix2D& toPixel = context.worldToPixel;
    const bool textured = sprite && !sprite->empty();
    if (sprite && sprite->empty()) return;  // a broken image draws nothing rather than squares
    Vector4 uv = textured ? sprite->uvRect() : Vector4{0, 0, 1, 1};
    float aspect = textured && sprite->rect().height > 0.0f ? sprite->rect().width / sprite->rect().height : 1.0f;

    static thread_local std::vector<Vertex2D> vertices;
    static thread_local std::vector<int> indices;
    vertices.clear();
    indices.clear();
    for (const Particle& p : particles_) {
        Color c = p.GetCurrentColor(*this);
        float size = p.GetCurrentSize(*this);
        if (c.a <= 0.0f || size <= 0.0f) continue;
        Vector2 centre = local ? toWorld.Apply({p.position.x, p.position.y}) : Vector2{p.position.x, p.position.y};
        Matrix2D xf = toPixel * Matrix2D::TRS(centre, p.rotation, {size * aspect, size});
        int base = static_cast<int>(vertices.size());
        vertices.push_back({xf.Apply({-0.5f, -0.5f}), {uv.x, uv.y}, c});
        vertices.push_back({xf.Apply({0.5f, -0.5f}), {uv.z, uv.y}, c});
        vertices.push_back({xf.Apply({0.5f, 0.5f}), {uv.z, uv.w}, c});
        vertices.push_back({xf.Apply({-0.5f, 0.5f}), {uv.x, uv.w}, c});
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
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
        .Method("Play", &ParticleSystem::PlayFromEvent)
        .Method("Stop", &ParticleSystem::StopFromEvent)
        .Method("Clear", &ParticleSystem::ClearFromEvent);
}

}  // namespace engine
