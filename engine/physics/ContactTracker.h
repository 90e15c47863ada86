#pragma once
// Contacts between colliders, kept per collider pair (a collider may be several Box2D fixtures), buffered
// while Box2D steps and delivered afterwards through the Behaviour contact calls.
#include <box2d/box2d.h>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/object/Ref.h"
#include "engine/physics/Collision2D.h"

namespace engine {

class Collider2D;

class ContactTracker final : public b2ContactListener {
public:
    // Box2D callbacks: they only touch this table, never engine objects' lifetimes.
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;

    void BeginStep();
    // Pairs that were rebuilt before the step and did not touch again during it end now.
    void EndStep();
    // Sends the calls of the step just taken: enters and exits in the order they happened, then stays.
    void DeliverStep();
    // Sends exits caused outside a step (a collider disabled, a body switched off) unless a delivery
    // is under way, which will send them itself.
    void FlushOutOfStep();

    // The collider leaves: every pair it is in ends with an exit.
    void ForgetCollider(const Collider2D* collider);
    bool IsTouching(const Collider2D* a, const Collider2D* b) const;
    // The pair's contact points as seen from `self`, in a buffer reused by the next record that asks.
    std::span<const ContactPoint2D> PointsFor(uint64_t key, const Collider2D* self);
    // Every touching point (world position, normal from a to b) for the debug overlay.
    void ForEachPoint(const std::function<void(Vector2 point, Vector2 normal)>& visit) const;
    void Clear();

    // While alive, contacts that end are held back: shapes being remade or moved to another body usually
    // touch again in the next step, and then nothing is reported.
    class HoldScope {
    public:
        explicit HoldScope(ContactTracker& t) : t_(t) { ++t_.holdDepth_; }
        ~HoldScope() { --t_.holdDepth_; }
        HoldScope(const HoldScope&) = delete;
        HoldScope& operator=(const HoldScope&) = delete;

    private:
        ContactTracker& t_;
    };

    // While alive, contacts that end vanish without calls (colliders freed without their teardown).
    class SilentScope {
    public:
        explicit SilentScope(ContactTracker& t) : t_(t) { ++t_.silentDepth_; }
        ~SilentScope() { --t_.silentDepth_; }
        SilentScope(const SilentScope&) = delete;
        SilentScope& operator=(const SilentScope&) = delete;

    private:
        ContactTracker& t_;
    };

private:
    struct Pair {
        uint64_t key = 0;
        Collider2D* a = nullptr;  // lower instance id
        Collider2D* b = nullptr;
        uint32_t slotA = 0;  // where the key sits in a's and b's lists of pairs
        uint32_t slotB = 0;
        std::vector<b2Contact*> contacts;  // the touching fixture contacts
        bool trigger = false;
        bool held = false;
        Vector2 relativeVelocity;  // b's body velocity minus a's, when the pair began
        uint64_t beganAtStep = 0;
    };
    enum class Kind { Enter, Stay, Exit };
    struct Event {
        Kind kind;
        uint64_t key;
        Ref<Collider2D> a, b;  // enters and exits carry their colliders; stays find their pair
        bool trigger = false;
        Vector2 relativeVelocity;
        size_t index = 0;      // stays: where the pair was when the event was made
        uint64_t erasures = 0;  // stays: erasures_ then; while unchanged, index still holds the pair
    };

    Pair* Find(uint64_t key);
    const Pair* Find(uint64_t key) const;
    void Erase(uint64_t key);
    // Takes the key at `slot` out of the collider's list of pairs; the last key fills the gap.
    void Unlist(Collider2D* collider, uint32_t slot);
    // The stay's pair, found by index while nothing was erased since, by key otherwise.
    Pair* PairOf(const Event& e);
    void QueueEnd(const Pair& pair);
    void Deliver(size_t from);
    void DeliverEvent(const Event& e);
    void SendSide(const Event& e, Collider2D* self, Collider2D* other, bool trigger, Vector2 relativeVelocity,
                  bool selfIsA);

    std::vector<Pair> pairs_;
    std::unordered_map<uint64_t, size_t> index_;
    std::vector<Event> queue_;
    std::vector<ContactPoint2D> points_;
    uint64_t step_ = 0;
    uint64_t erasures_ = 0;
    int holdDepth_ = 0;
    int silentDepth_ = 0;
    bool inStep_ = false;
    bool delivering_ = false;
};

}  // namespace engine
