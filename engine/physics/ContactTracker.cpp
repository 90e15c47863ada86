#include "engine/physics/ContactTracker.h"

#include <algorithm>
#include <functional>

#include "engine/object/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsMath.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {
namespace {

Collider2D* ColliderOf(const b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

uint64_t KeyOf(const Collider2D* a, const Collider2D* b) {
    auto ia = static_cast<uint32_t>(a->GetInstanceID());
    auto ib = static_cast<uint32_t>(b->GetInstanceID());
    if (ia > ib) std::swap(ia, ib);
    return (static_cast<uint64_t>(ia) << 32) | ib;
}

// Calls `call` on every active, enabled behaviour of the object while `alive` holds. Components added by a
// call are visited too; the list is re-read after every call.
template <class F, class A>
void SendTo(GameObject* go, const A& alive, const F& call) {
    if (go->isMarkedForDestroy()) return;  // going at the end of the frame: nothing more to tell it
    for (size_t i = 0; i < go->components().size(); ++i) {
        Component* c = go->components()[i].get();
        if (!c->isBehaviour() || c->isMarkedForDestroy()) continue;
        auto* b = static_cast<Behaviour*>(c);
        if (!b->isActiveAndEnabled()) continue;
        call(b);
        if (!alive()) return;
    }
}

}  // namespace

ContactTracker::Pair* ContactTracker::Find(uint64_t key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &pairs_[it->second];
}

const ContactTracker::Pair* ContactTracker::Find(uint64_t key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &pairs_[it->second];
}

void ContactTracker::Erase(uint64_t key) {
    auto it = index_.find(key);
    if (it == index_.end()) return;
    ++erasures_;
    size_t i = it->second;
    index_.erase(it);
    Unlist(pairs_[i].a, pairs_[i].slotA);
    Unlist(pairs_[i].b, pairs_[i].slotB);
    if (i + 1 != pairs_.size()) {
        pairs_[i] = std::move(pairs_.back());
        index_[pairs_[i].key] = i;
    }
    pairs_.pop_back();
}

ContactTracker::Pair* ContactTracker::PairOf(const Event& e) {
    if (e.erasures == erasures_ && e.index < pairs_.size()) return &pairs_[e.index];
    return Find(e.key);
}

void ContactTracker::QueueEnd(const Pair& p) {
    queue_.push_back({Kind::Exit, p.key, Ref<Collider2D>(p.a), Ref<Collider2D>(p.b), p.trigger, p.relativeVelocity});
}

void ContactTracker::BeginContact(b2Contact* contact) {
    if (silentDepth_ > 0) return;
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider2D* ca = ColliderOf(fa);
    Collider2D* cb = ColliderOf(fb);
    if (!ca || !cb || ca == cb) return;
    const bool aLow = ca->GetInstanceID() < cb->GetInstanceID();
    const uint64_t key = KeyOf(ca, cb);
    Pair* p = Find(key);
    if (!p) {
        Pair fresh;
        fresh.key = key;
        fresh.a = aLow ? ca : cb;
        fresh.b = aLow ? cb : ca;
        pairs_.push_back(std::move(fresh));
        index_[key] = pairs_.size() - 1;
        p = &pairs_.back();
        p->slotA = static_cast<uint32_t>(p->a->pairKeys_.size());
        p->a->pairKeys_.push_back(key);
        p->slotB = static_cast<uint32_t>(p->b->pairKeys_.size());
        p->b->pairKeys_.push_back(key);
    }
    p->contacts.push_back(contact);
    if (p->contacts.size() > 1) return;
    if (p->held) {  // remade shapes touching again: the contact simply goes on
        p->held = false;
        return;
    }
    const b2Body* lowBody = (aLow ? fa : fb)->GetBody();
    const b2Body* highBody = (aLow ? fb : fa)->GetBody();
    p->trigger = fa->IsSensor() || fb->IsSensor();
    p->relativeVelocity = FromB2(highBody->GetLinearVelocity()) - FromB2(lowBody->GetLinearVelocity());
    p->beganAtStep = step_;
    queue_.push_back({Kind::Enter, key, Ref<Collider2D>(p->a), Ref<Collider2D>(p->b), p->trigger, p->relativeVelocity});
}

void ContactTracker::EndContact(b2Contact* contact) {
    Collider2D* ca = ColliderOf(contact->GetFixtureA());
    Collider2D* cb = ColliderOf(contact->GetFixtureB());
    if (!ca || !cb || ca == cb) return;
    const uint64_t key = KeyOf(ca, cb);
    Pair* p = Find(key);
    if (!p) return;
    auto it = std::find(p->contacts.begin(), p->contacts.end(), contact);
    if (it == p->contacts.end()) return;
    *it = p->contacts.back();
    p->contacts.pop_back();
    if (!p->contacts.empty()) return;
    if (silentDepth_ > 0) {
        Erase(key);
        return;
    }
    if (holdDepth_ > 0) {
        p->held = true;
        return;
    }
    QueueEnd(*p);
    Erase(key);
}

void ContactTracker::BeginStep() {
    ++step_;
    inStep_ = true;
}

void ContactTracker::EndStep() {
    inStep_ = false;
    for (size_t i = pairs_.size(); i-- > 0;) {
        if (i >= pairs_.size()) continue;
        if (pairs_[i].held && pairs_[i].contacts.empty()) {
            QueueEnd(pairs_[i]);
            Erase(pairs_[i].key);
        }
    }
}

void ContactTracker::DeliverStep() {
    if (delivering_) return;
    for (size_t i = 0; i < pairs_.size(); ++i) {
        const Pair& p = pairs_[i];
        if (p.contacts.empty() || p.beganAtStep == step_) continue;
        // Two bodies at rest report nothing until one of them moves again.
        const b2Contact* c = p.contacts.front();
        if (!c->GetFixtureA()->GetBody()->IsAwake() && !c->GetFixtureB()->GetBody()->IsAwake()) continue;
        queue_.push_back({Kind::Stay, p.key, {}, {}, p.trigger, {}, i, erasures_});
    }
    Deliver(0);
}

void ContactTracker::FlushOutOfStep() {
    if (inStep_ || delivering_ || queue_.empty()) return;
    Deliver(0);
}

void ContactTracker::Deliver(size_t from) {
    delivering_ = true;
    // Calls may disable or destroy colliders, which queues more exits; they are sent in this same pass.
    // Each event is moved out before its calls: they may grow the queue, and the entry is not read again.
    for (size_t i = from; i < queue_.size(); ++i) {
        Event e = std::move(queue_[i]);
        DeliverEvent(e);
    }
    queue_.clear();
    delivering_ = false;
}

void ContactTracker::DeliverEvent(const Event& e) {
    if (e.kind == Kind::Stay) {
        const Pair* p = PairOf(e);
        if (!p || p->contacts.empty()) return;
        Collider2D* a = p->a;
        Collider2D* b = p->b;
        bool trigger = p->trigger;
        Vector2 v = p->relativeVelocity;
        SendSide(e, a, b, trigger, v, true);
        p = PairOf(e);  // gone if a call removed either collider
        if (!p) return;
        SendSide(e, p->b, p->a, trigger, -v, false);
        return;
    }
    if (!e.a || !e.b) return;
    SendSide(e, e.a.get(), e.b.get(), e.trigger, e.relativeVelocity, true);
    if (!e.a || !e.b) return;
    SendSide(e, e.b.get(), e.a.get(), e.trigger, -e.relativeVelocity, false);
}

void ContactTracker::SendSide(const Event& e, Collider2D* self, Collider2D* other, bool trigger,
                              Vector2 relativeVelocity, bool selfIsA) {
    // A living collider means a living object and body object (the body sits above it). Stays carry no
    // references, so for them the pair's presence in the table stands for both colliders being alive.
    auto alive = [&]() -> bool {
        if (e.kind == Kind::Stay) return e.erasures == erasures_ || Find(e.key) != nullptr;
        return static_cast<bool>(selfIsA ? e.a : e.b) && static_cast<bool>(selfIsA ? e.b : e.a);
    };
    GameObject* go = self->gameObject();
    GameObject* bodyGo = self->attachedRigidbody() ? self->attachedRigidbody()->gameObject() : nullptr;
    if (bodyGo == go) bodyGo = nullptr;

    if (trigger) {
        auto call = [&](Behaviour* b) {
            switch (e.kind) {
                case Kind::Enter: b->OnTriggerEnter2D(*other); break;
                case Kind::Stay: b->OnTriggerStay2D(*other); break;
                case Kind::Exit: b->OnTriggerExit2D(*other); break;
            }
        };
        SendTo(go, alive, call);
        if (bodyGo && alive()) SendTo(bodyGo, alive, call);
        return;
    }
    Collision2D collision;
    collision.collider = self;
    collision.otherCollider = other;
    collision.rigidbody = self->attachedRigidbody();
    collision.otherRigidbody = other->attachedRigidbody();
    collision.gameObject = other->gameObject();
    collision.relativeVelocity = relativeVelocity;
    if (e.kind != Kind::Exit) collision.pairKey = e.key;
    auto call = [&](Behaviour* b) {
        switch (e.kind) {
            case Kind::Enter: b->OnCollisionEnter2D(collision); break;
            case Kind::Stay: b->OnCollisionStay2D(collision); break;
            case Kind::Exit: b->OnCollisionExit2D(collision); break;
        }
    };
    SendTo(go, alive, call);
    if (bodyGo && alive()) SendTo(bodyGo, alive, call);
}

std::span<const ContactPoint2D> ContactTracker::PointsFor(uint64_t key, const Collider2D* self) {
    points_.clear();
    const Pair* pair = Find(key);
    if (!pair) return {};
    for (b2Contact* c : pair->contacts) {
        const b2Manifold* m = c->GetManifold();
        if (m->pointCount == 0) continue;
        b2WorldManifold wm;
        c->GetWorldManifold(&wm);
        // Box2D's normal points from fixture A to fixture B; ours points at the receiving collider.
        Vector2 n = FromB2(wm.normal);
        if (ColliderOf(c->GetFixtureA()) == self) n = -n;
        for (int32 i = 0; i < m->pointCount; ++i) {
            points_.push_back({FromB2(wm.points[i]), n, wm.separations[i], m->points[i].normalImpulse,
                               m->points[i].tangentImpulse});
        }
    }
    return {points_.data(), points_.size()};
}

void ContactTracker::Unlist(Collider2D* collider, uint32_t slot) {
    // Each pair knows where its key sits in both colliders' lists, so leaving costs the same however many pairs
    // the collider is in (a search made a floor under n boxes cost n squared when they all went).
    std::vector<uint64_t>& keys = collider->pairKeys_;
    const uint64_t moved = keys.back();
    keys[slot] = moved;
    keys.pop_back();
    if (slot == keys.size()) return;  // it was the last
    Pair* p = Find(moved);
    if (p->a == collider) p->slotA = slot;
    else p->slotB = slot;
}

void ContactTracker::ForgetCollider(const Collider2D* collider) {
    const std::vector<uint64_t>& listed = collider->pairKeys_;
    if (listed.empty()) return;
    // The collider's own pairs only (a scan of every pair made destroying n colliders cost n squared), ended
    // from the last in the table to the first: erasing one moves the table's last pair, which is already done.
    std::vector<size_t> at;
    at.reserve(listed.size());
    for (uint64_t key : listed) at.push_back(index_.at(key));
    std::sort(at.begin(), at.end(), std::greater<>());
    std::vector<uint64_t> keys;
    keys.reserve(at.size());
    for (size_t i : at) keys.push_back(pairs_[i].key);
    for (uint64_t key : keys) {
        const Pair* p = Find(key);
        if (!p) continue;
        if (silentDepth_ == 0) QueueEnd(*p);
        Erase(key);
    }
}

bool ContactTracker::IsTouching(const Collider2D* a, const Collider2D* b) const {
    if (!a || !b || a == b) return false;
    const Pair* p = Find(KeyOf(a, b));
    return p && (!p->contacts.empty() || p->held);
}

void ContactTracker::ForEachPoint(const std::function<void(Vector2, Vector2)>& visit) const {
    for (const Pair& p : pairs_) {
        for (b2Contact* c : p.contacts) {
            const b2Manifold* m = c->GetManifold();
            if (m->pointCount == 0) continue;
            b2WorldManifold wm;
            c->GetWorldManifold(&wm);
            for (int32 i = 0; i < m->pointCount; ++i) visit(FromB2(wm.points[i]), FromB2(wm.normal));
        }
    }
}

void ContactTracker::Clear() {
    for (Pair& p : pairs_) {
        p.a->pairKeys_.clear();
        p.b->pairKeys_.clear();
    }
    pairs_.clear();
    index_.clear();
    queue_.clear();
    points_.clear();
    holdDepth_ = 0;
    silentDepth_ = 0;
    inStep_ = false;
    delivering_ = false;
}

}  // namespace engine
