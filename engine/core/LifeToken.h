#pragma once

namespace engine {

class Object;

// Shared between an object and every weak reference to it; the object clears it when it goes away, so that
// weak references read as null afterwards without owning anything. It lives this low so that the parts below
// the object model (routines) can tell whether their owner still lives.
struct LifeToken {
    Object* object = nullptr;
};

}  // namespace engine
