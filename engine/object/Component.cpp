/*
 * Answers a component's questions about its owner by asking the game object, with neutral results
 * while it is unattached.
 */
#include "engine/object/Component.h"

#include "engine/object/GameObject.h"

namespace engine {

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

const std::string& Component::name() const {
    // Static because the function returns a reference, which would dangle if it named a local
    // string.
    static const std::string none;
    return gameObject_ ? gameObject_->name() : none;
}

const std::string& Component::tag() const {
    static const std::string none;
    return gameObject_ ? gameObject_->tag() : none;
}

bool Component::CompareTag(const std::string& tag) const { return gameObject_ && gameObject_->CompareTag(tag); }

}  // namespace engine
