/*
 * Steers particles toward this object. Each system's particles are copied into a shared buffer,
 * given a new velocity and lifetime there, and written back.
 */
#include "framework/particle/ParticleAttractor.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/Reflect.h"

namespace OrvandiLib::Particle {

void ParticleAttractor::Update() {
    const engine::Vector3 a = transform()->position();
    // With lerpFactor 0.1, a 1/60 s frame blends 0.1 and a 1/30 s frame 0.2. The outer clamp stops
    // a long frame from overshooting the target velocity.
    const float blend = std::clamp(std::clamp(lerpFactor, 0.0f, 1.0f) * engine::Time::unscaledDeltaTime() * 60.0f,
                                   0.0f, 1.0f);
    const bool subscribed = !OnParticleDestroyed.calls.empty() || OnParticleDestroyed.listenerCount() > 0;
    for (const auto& ref : affectedParticles) {
        engine::ParticleSystem* ps = ref.get();
        if (!ps) continue;
        // buffer_ is reused for each system, so only the first count entries belong to this one.
        const int count = ps->GetParticles(buffer_);
        const float reach = engine::Vector3::Distance(ps->transform()->position(), a);
        for (int i = 0; i < count; ++i) {
            engine::Particle& p = buffer_[static_cast<size_t>(i)];
            const engine::Vector3 toward = a - p.position;
            const engine::Vector3 target = toward.normalized() * speed;
            p.velocity = p.velocity + (target - p.velocity) * blend;
            p.startLifetime = reach;
            // Distance is used as seconds, and min never lengthens a life. At 0.005 units away the
            // rest is at most 0.005, under the 0.01 limit below.
            p.remainingLifetime = std::min(p.remainingLifetime, toward.magnitude());
            if (p.remainingLifetime < 0.01f && subscribed) OnParticleDestroyed.Invoke();
        }
        // The edits reach the system only here, after any listeners have run.
        ps->SetParticles(buffer_, count);
    }
}

void ParticleAttractor::Reflect(engine::TypeBuilder<ParticleAttractor>& t) {
    t.Field("affectedParticles", &ParticleAttractor::affectedParticles)
        .Field("speed", &ParticleAttractor::speed)
        .Field("lerpFactor", &ParticleAttractor::lerpFactor)
        .Field("OnParticleDestroyed", &ParticleAttractor::OnParticleDestroyed);
}

}  // namespace OrvandiLib::Particle
