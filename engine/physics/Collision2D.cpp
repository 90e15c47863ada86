/*
 * Fetches contact points from the tracker on first request and keeps the resulting view.
 */
#include "engine/physics/Collision2D.h"

#include "engine/physics/PhysicsWorld.h"

namespace engine {

std::span<const ContactPoint2D> Collision2D::contacts() const {
    if (!pointsReady_) {
        // Set before the lookup so that an empty result is kept too; exit calls have key 0 and get
        // no points.
        pointsReady_ = true;
        if (pairKey != 0 && collider) points_ = PhysicsWorld::Get().contacts().PointsFor(pairKey, collider);
    }
    return points_;
}

ContactPoint2D Collision2D::GetContact(int index) const {
    auto points = contacts();
    return index >= 0 && static_cast<size_t>(index) < points.size() ? points[static_cast<size_t>(index)] : ContactPoint2D{};
}

}  // namespace engine
