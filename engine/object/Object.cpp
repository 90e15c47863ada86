/*
 * Gives each object a rising id and a shared life token, whose pointer is nulled on release or
 * destruction.
 */
#include "engine/object/Object.h"

namespace engine {
namespace {
int nextInstanceId = 1;
}

Object::Object() : token_(std::make_shared<LifeToken>()), instanceId_(nextInstanceId++) { token_->object = this; }

Object::~Object() { ReleaseToken(); }

void Object::ReleaseToken() {
    if (token_) token_->object = nullptr;
}

}  // namespace engine
