/*
 * Answers physics queries from game code and passes setting changes on to the PhysicsWorld
 * singleton, keeping no state of its own. Raycast asks Box2D two questions in turn, first which
 * collider holds the start point and then which one the segment meets first, and both filter
 * fixtures through InMask. DebugLines walks the same world body by body, then its joints and the
 * tracked contact points, and turns them into coloured segments. Both return an empty result while
 * there is no world to read.
 */
#include "engine/physics/Physics2D.h"

#include <box2d/box2d.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Joint2D.h"
#include "engine/physics/PhysicsMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {
namespace {

// Box2D needs a finite segment; this is far beyond any level.
constexpr float kLongestRay = 1.0e6f;

// The user data is the Collider2D pointer that PhysicsWorld::CreateFixtures stores. The const_cast
// is there because Box2D's accessor is not const.
Collider2D* ColliderOf(const b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

// A fixture without a collider never matches, and neither does a layer outside 0-31, because
// Contains checks the range before it shifts.
bool InMask(const b2Fixture* f, int mask) {
    const Collider2D* c = ColliderOf(f);
    return c && LayerMask(mask).Contains(c->gameObject()->layer());
}

// Stops at the first fixture that matches the mask and contains the point, so with overlapping
// colliders the one found depends on Box2D's query order.
class StartInside final : public b2QueryCallback {
public:
    StartInside(b2Vec2 point, int mask) : point_(point), mask_(mask) {}
    bool ReportFixture(b2Fixture* f) override {
        // True keeps the query going. Box2D reports fixtures by their bounding boxes, so TestPoint
        // makes the real decision; edge and chain shapes have no interior and fail it.
        if (!InMask(f, mask_) || !f->TestPoint(point_)) return true;
        found = f;
        return false;
    }
    b2Fixture* found = nullptr;

private:
    b2Vec2 point_;
    int mask_;
};

class Closest final : public b2RayCastCallback {
public:
    explicit Closest(int mask) : mask_(mask) {}
    float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
        if (!InMask(f, mask_)) return -1.0f;  // not in the mask: look past it
        found = f;
        this->point = point;
        this->normal = normal;
        this->fraction = fraction;
        // Returning the fraction clips the ray to this hit, so later reports can only be nearer
        // and the last one stored is the closest. A hit at 0.6 followed by one at 0.25 leaves
        // 0.25.
        return fraction;
    }
    b2Fixture* found = nullptr;
    b2Vec2 point{0.0f, 0.0f};
    b2Vec2 normal{0.0f, 0.0f};
    float fraction = 0.0f;

private:
    int mask_;
};

// Draws 20 chords of 18 degrees each, then one spoke. The spoke must stay the last line added,
// because DebugLines overwrites it through out.back().
void AddCircle(std::vector<PhysicsDebugLine>& out, Vector2 c, float r, Color colour) {
    constexpr int kSegments = 20;
    for (int i = 0; i < kSegments; ++i) {
        float a0 = 2.0f * Mathf::PI * static_cast<float>(i) / kSegments;
        float a1 = 2.0f * Mathf::PI * static_cast<float>(i + 1) / kSegments;
        out.push_back({c + Vector2{std::cos(a0), std::sin(a0)} * r, c + Vector2{std::cos(a1), std::sin(a1)} * r, colour});
    }
    out.push_back({c, c + Vector2{r, 0.0f}, colour});  // shows the turn of wheels
}

// The order of the tests sets the priority: a sensor is yellow even on a disabled body, and sleep
// only shows on dynamic bodies.
Color ColourOf(const b2Body& body, const b2Fixture& f) {
    if (f.IsSensor()) return {1.0f, 0.9f, 0.2f, 1.0f};
    if (!body.IsEnabled()) return {0.4f, 0.4f, 0.4f, 1.0f};
    switch (body.GetType()) {
        case b2_staticBody: return {0.5f, 0.9f, 0.5f, 1.0f};
        case b2_kinematicBody: return {0.5f, 0.5f, 0.9f, 1.0f};
        case b2_dynamicBody: break;
    }
    return body.IsAwake() ? Color{0.9f, 0.7f, 0.7f, 1.0f} : Color{0.6f, 0.6f, 0.6f, 1.0f};
}

}  // namespace

Vector2 Physics2D::gravity() { return PhysicsWorld::Get().gravity(); }
void Physics2D::SetGravity(Vector2 gravity) { PhysicsWorld::Get().SetGravity(gravity); }

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask) {
    RaycastHit2D hit;
    // An infinite distance passes this test, since only NaN is refused; it is the default and is
    // cut to a finite length below.
    if (!IsFinite(origin) || !IsFinite(direction) || std::isnan(distance)) {
        Log::Error("Physics2D.Raycast: the origin, direction or distance is not a number; the ray hits nothing");
        return hit;
    }
    b2World* world = PhysicsWorld::Get().existingWorld();
    const Vector2 dir = direction.normalized();
    if (!world || layerMask == 0 || dir == Vector2{}) return hit;
    // A negative distance becomes 0, which still lets the start point be tested. Infinity becomes
    // 1.0e6, so a hit at fraction 0.5 reports 500000 and a fraction of 0 gives 0, where 0 times
    // infinity would be NaN.
    distance = std::fmin(std::fmax(distance, 0.0f), kLongestRay);

    auto fill = [&](b2Fixture* f, Vector2 point, Vector2 normal, float fraction) {
        Collider2D* c = ColliderOf(f);
        hit.collider.Reset(c);
        hit.rigidbody.Reset(c->attachedRigidbody());
        hit.point = point;
        hit.normal = normal;
        hit.fraction = fraction;
        hit.distance = fraction * distance;
    };

    // Box2D's ray cast passes through a shape it starts in, so the start is tested first.
    const b2Vec2 start = ToB2(origin);
    StartInside inside(start, layerMask);
    b2AABB box;
    // The query takes a box, not a point, so the start is widened by Box2D's small tolerance on
    // each side.
    box.lowerBound = start - b2Vec2(b2_linearSlop, b2_linearSlop);
    box.upperBound = start + b2Vec2(b2_linearSlop, b2_linearSlop);
    world->QueryAABB(&inside, box);
    if (inside.found) {
        // No surface was crossed, so the normal is simply the reverse of the ray.
        fill(inside.found, origin, -dir, 0.0f);
        return hit;
    }
    // Box2D asserts that a ray has some length, so a zero distance must end here.
    if (!(distance > 0.0f)) return hit;
    Closest closest(layerMask);
    world->RayCast(&closest, start, ToB2(origin + dir * distance));
    if (closest.found) fill(closest.found, FromB2(closest.point), FromB2(closest.normal), closest.fraction);
    return hit;
}

void Physics2D::IgnoreCollision(Collider2D* a, Collider2D* b, bool ignore) {
    if (!a || !b) {
        Log::Error("Physics2D.IgnoreCollision: both colliders are needed");
        return;
    }
    PhysicsWorld::Get().SetPairIgnored(*a, *b, ignore);
}

bool Physics2D::GetIgnoreCollision(const Collider2D* a, const Collider2D* b) {
    return a && b && PhysicsWorld::Get().PairIgnored(*a, *b);
}

void Physics2D::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    // The world stores which layers collide, the opposite of ignore, so the flag is inverted here
    // and again when read. A layer outside 0-31 therefore reads as ignored.
    PhysicsWorld::Get().SetLayersCollide(layer1, layer2, !ignore);
}

bool Physics2D::GetIgnoreLayerCollision(int layer1, int layer2) {
    return !PhysicsWorld::Get().LayersCollide(layer1, layer2);
}

// The list is copied, so the caller can loop over it while bodies join or leave the world.
std::vector<Rigidbody2D*> Physics2D::GetAllBodies() { return PhysicsWorld::Get().bodies(); }

std::vector<PhysicsDebugLine> Physics2D::DebugLines() {
    std::vector<PhysicsDebugLine> out;
    b2World* world = PhysicsWorld::Get().existingWorld();
    if (!world) return out;
    for (const b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
        const b2Transform& xf = body->GetTransform();
        auto at = [&](const b2Vec2& local) { return FromB2(b2Mul(xf, local)); };
        for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            const Color colour = ColourOf(*body, *f);
            const b2Shape* shape = f->GetShape();
            switch (shape->GetType()) {
                case b2Shape::e_circle: {
                    auto* c = static_cast<const b2CircleShape*>(shape);
                    Vector2 centre = at(c->m_p);
                    AddCircle(out, centre, c->m_radius, colour);
                    // Replaces the fixed spoke AddCircle has just added with one turned by the
                    // body's rotation.
                    out.back().to = centre + FromB2(b2Mul(xf.q, b2Vec2(c->m_radius, 0.0f)));
                    break;
                }
                case b2Shape::e_polygon: {
                    auto* p = static_cast<const b2PolygonShape*>(shape);
                    for (int32 i = 0; i < p->m_count; ++i) {
                        // The modulo closes the outline: with four vertices the last line runs
                        // from 3 back to 0.
                        out.push_back({at(p->m_vertices[i]), at(p->m_vertices[(i + 1) % p->m_count]), colour});
                    }
                    break;
                }
                case b2Shape::e_chain: {
                    auto* c = static_cast<const b2ChainShape*>(shape);
                    // No wrap is needed for loops, because CreateLoop stores the first vertex
                    // again at the end.
                    for (int32 i = 0; i + 1 < c->m_count; ++i) {
                        out.push_back({at(c->m_vertices[i]), at(c->m_vertices[i + 1]), colour});
                    }
                    break;
                }
                case b2Shape::e_edge: {
                    auto* e = static_cast<const b2EdgeShape*>(shape);
                    out.push_back({at(e->m_vertex1), at(e->m_vertex2), colour});
                    break;
                }
                case b2Shape::e_typeCount: break;
            }
        }
    }
    const Color jointColour{0.5f, 0.8f, 0.8f, 1.0f};
    for (const b2Joint* j = world->GetJointList(); j; j = j->GetNext()) {
        const b2Joint* joint = j;
        Vector2 ca = FromB2(const_cast<b2Joint*>(joint)->GetBodyA()->GetPosition());
        Vector2 cb = FromB2(const_cast<b2Joint*>(joint)->GetBodyB()->GetPosition());
        Vector2 pa = FromB2(joint->GetAnchorA());
        Vector2 pb = FromB2(joint->GetAnchorB());
        // Three lines per joint: body A to its anchor, anchor to anchor, and body B to its anchor.
        // A visible middle line means the anchors have drifted apart or are meant to be apart.
        out.push_back({ca, pa, jointColour});
        out.push_back({pa, pb, jointColour});
        out.push_back({cb, pb, jointColour});
    }
    const Color contactColour{1.0f, 0.2f, 0.2f, 1.0f};
    constexpr float kTick = 0.1f;
    // Each contact is a cross 0.2 units wide with a line along its normal, 0.3 units long for a
    // unit normal.
    PhysicsWorld::Get().contacts().ForEachPoint([&](Vector2 p, Vector2 n) {
        out.push_back({p - Vector2{kTick, 0.0f}, p + Vector2{kTick, 0.0f}, contactColour});
        out.push_back({p - Vector2{0.0f, kTick}, p + Vector2{0.0f, kTick}, contactColour});
        out.push_back({p, p + n * (3.0f * kTick), contactColour});
    });
    return out;
}

}  // namespace engine
