/*
 * Holds the friction and bounciness of a surface and keeps bad values out by two routes. The
 * setters refuse a bad value and keep the old one, while OnLoaded corrects negative values that
 * reflection has put straight into the fields.
 */
#include "engine/physics/PhysicsMaterial2D.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"

namespace engine {

void PhysicsMaterial2D::Reflect(TypeBuilder<PhysicsMaterial2D>& t) {
    t.Field("friction", &PhysicsMaterial2D::friction_).Field("bounciness", &PhysicsMaterial2D::bounciness_);
}

namespace {
// Names the material in messages by its asset path, or by its name when it has no path.
std::string Where(const PhysicsMaterial2D& m) { return "PhysicsMaterial2D " + (m.assetPath().empty() ? m.name() : m.assetPath()); }
}  // namespace

void PhysicsMaterial2D::SetFriction(float friction) {
    // The finite test is needed for NaN, which would pass the comparison with zero.
    if (!std::isfinite(friction) || friction < 0.0f) {
        Log::Error(Where(*this) + ": the friction must be a number of zero or more; it is left at " +
                   std::to_string(friction_));
        return;
    }
    friction_ = friction;
}

void PhysicsMaterial2D::SetBounciness(float bounciness) {
    if (!std::isfinite(bounciness) || bounciness < 0.0f) {
        Log::Error(Where(*this) + ": the bounciness must be a number of zero or more; it is left at " +
                   std::to_string(bounciness_));
        return;
    }
    bounciness_ = bounciness;
}

void PhysicsMaterial2D::OnLoaded() {
    // Files can hold negative values; the solver cannot.
    if (friction_ < 0.0f) {
        Log::Error(Where(*this) + ": the friction is negative; 0 is used");
        friction_ = 0.0f;
    }
    if (bounciness_ < 0.0f) {
        Log::Error(Where(*this) + ": the bounciness is negative; 0 is used");
        bounciness_ = 0.0f;
    }
}

}  // namespace engine
