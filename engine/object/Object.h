#pragma once
#include <memory>
#include <string>

#include "engine/core/LifeToken.h"

namespace engine {

class TypeInfo;

// Base of everything the engine owns and names: game objects, components and assets.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int GetInstanceID() const { return instanceId_; }
    const std::shared_ptr<LifeToken>& lifeToken() const { return token_; }

    // The reflected type of this object (null for objects made outside the type registry).
    const TypeInfo* type() const { return type_; }
    void SetTypeInfo(const TypeInfo* type) { type_ = type; }

    // Marked by Destroy; the object goes away at the end of the frame.
    bool isMarkedForDestroy() const { return markedForDestroy_; }

protected:
    // Cuts every Ref early; used by the destruction path before the object is freed.
    void ReleaseToken();

private:
    friend struct ObjectAccess;
    std::shared_ptr<LifeToken> token_;
    const TypeInfo* type_ = nullptr;
    int instanceId_;
    bool markedForDestroy_ = false;
};

}  // namespace engine
