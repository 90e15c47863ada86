#pragma once
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/reflect/ReflectFwd.h"

namespace OrvandiLib::Utils {

// A list of subscribers called in the order they were added. Add hands back a token for Remove. A call
// runs over the list as it stood when the call began, so a subscriber may add or remove others (or
// itself) without upsetting the delivery in progress.
template <class Arg>
class CallbackList {
public:
    using Callback = std::function<void(Arg)>;

    int Add(Callback callback) {
        if (!callback) return 0;
        int token = ++lastToken_;
        Own().push_back({token, std::make_shared<Callback>(std::move(callback))});
        return token;
    }
    void Remove(int token) {
        if (token == 0 || !entries_) return;
        auto& list = Own();
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->token == token) {
                list.erase(it);
                return;
            }
        }
    }
    size_t size() const { return entries_ ? entries_->size() : 0; }
    bool empty() const { return size() == 0; }
    void Clear() { entries_.reset(); }

    void Invoke(Arg arg) const {
        if (empty()) return;
        std::shared_ptr<const List> snapshot = entries_;
        for (const Entry& e : *snapshot) (*e.callback)(arg);
    }

private:
    struct Entry {
        int token;
        std::shared_ptr<Callback> callback;
    };
    using List = std::vector<Entry>;

    // Copy on write: a running Invoke keeps the list it started with.
    List& Own() {
        if (!entries_) {
            entries_ = std::make_shared<List>();
        } else if (entries_.use_count() > 1) {
            entries_ = std::make_shared<List>(*entries_);
        }
        return *entries_;
    }

    std::shared_ptr<List> entries_;
    int lastToken_ = 0;
};

// Re-publishes the contact and trigger calls that its own object receives, so that code on another object
// (the car watching its driver's head) can react to them. It neither filters nor records anything.
class CollisionEventForwarder : public engine::Behaviour {
public:
    CallbackList<const engine::Collision2D&> CollisionEnterEvent2D;
    CallbackList<const engine::Collision2D&> CollisionStayEvent2D;
    CallbackList<const engine::Collision2D&> CollisionExitEvent2D;
    CallbackList<engine::Collider2D&> TriggerEnterEvent2D;
    CallbackList<engine::Collider2D&> TriggerStayEvent2D;
    CallbackList<engine::Collider2D&> TriggerExitEvent2D;

    void OnCollisionEnter2D(const engine::Collision2D& collision) override { CollisionEnterEvent2D.Invoke(collision); }
    void OnCollisionStay2D(const engine::Collision2D& collision) override { CollisionStayEvent2D.Invoke(collision); }
    void OnCollisionExit2D(const engine::Collision2D& collision) override { CollisionExitEvent2D.Invoke(collision); }
    void OnTriggerEnter2D(engine::Collider2D& other) override { TriggerEnterEvent2D.Invoke(other); }
    void OnTriggerStay2D(engine::Collider2D& other) override { TriggerStayEvent2D.Invoke(other); }
    void OnTriggerExit2D(engine::Collider2D& other) override { TriggerExitEvent2D.Invoke(other); }

    static void Reflect(engine::TypeBuilder<CollisionEventForwarder>& t);
};

}  // namespace OrvandiLib::Utils
