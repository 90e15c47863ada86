/*
 * Builds a detached copy of an object tree in two passes that share one map from originals to
 * copies. The first pass creates each object, fills its components field by field through
 * reflection and records every pair made. The second pass walks the finished copy and lets each
 * field that knows how to remap itself look up its target in that map.
 */
#include "engine/object/ObjectCloner.h"

#include <typeindex>

#include "engine/core/Log.h"
#include "engine/object/ObjectAccess.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeInfo.h"

namespace engine {

namespace {

using A = ObjectAccess;

void CopyComponentFields(const Component& from, Component& to) {
    const TypeInfo* type = from.type();
    if (!type) return;
    for (const FieldInfo& field : type->fields) {
        void* dst = field.address(static_cast<Object*>(&to));
        const void* src = field.address(const_cast<Object*>(static_cast<const Object*>(&from)));
        field.ops->copy(dst, src);
    }
}

// Field kinds without a remap function hold nothing that could point at an object, so they are
// passed over.
void RemapFields(Component& component, const RemapContext& remap) {
    const TypeInfo* type = component.type();
    if (!type) return;
    for (const FieldInfo& field : type->fields) {
        if (field.ops->remap) field.ops->remap(field.address(static_cast<Object*>(&component)), remap);
    }
}

void RemapTree(GameObject& go, const RemapContext& remap) {
    for (auto& c : go.components()) RemapFields(*c, remap);
    for (auto& child : go.children()) RemapTree(*child, remap);
}

// Copies the object, then its components, then recurses into its children. The map is filled on
// the way and read only after the outermost call returns.
std::unique_ptr<GameObject> CloneTree(const GameObject& src, RemapContext& remap) {
    auto copy = std::make_unique<GameObject>(src.name());
    A::tag(*copy) = src.tag();
    A::layer(*copy) = src.layer();
    A::activeSelf(*copy) = src.activeSelf();
    remap.map[&src] = copy.get();
    const auto& components = src.components();
    for (size_t i = 0; i < components.size(); ++i) {
        const Component* c = components[i].get();
        if (i == 0) {
            // The transform: same type (plain or rect), same local pose and fields.
            Transform* t = copy->transform();
            // A new object comes with a plain Transform, so a derived type has to take its place
            // before the pose is copied.
            const TypeInfo* ttype = c->type();
            if (ttype && ttype->typeIndex != std::type_index(typeid(Transform)) && ttype->create) {
                copy->AddComponent(*ttype);  // replaces the plain transform
                // Fetched again, because the pointer taken before AddComponent refers to the
                // replaced transform.
                t = copy->transform();
            }
            t->CopyLocalFrom(*static_cast<const Transform*>(c));
            CopyComponentFields(*c, *t);
            remap.map[c] = t;
            continue;
        }
        const TypeInfo* type = c->type();
        if (!type || !type->create) {
            Log::Error("Instantiate: " + src.path() + " has a component of an unregistered type; it is not copied");
            continue;
        }
        Component* made = copy->AddComponent(*type);
        if (!made) continue;
        CopyComponentFields(*c, *made);
        if (c->isBehaviour()) A::enabled(*static_cast<Behaviour*>(made)) = static_cast<const Behaviour*>(c)->enabled();
        remap.map[c] = made;
    }
    for (const auto& child : src.children()) {
        auto childCopy = CloneTree(*child, remap);
        // The parent link and the owning child list are written directly, so no host callback runs
        // for the copy.
        A::parent(*childCopy) = copy.get();
        A::children(*copy).push_back(std::move(childCopy));
    }
    return copy;
}

}  // namespace

std::unique_ptr<GameObject> CloneHierarchy(const GameObject& original) {
    RemapContext remap;
    auto copy = CloneTree(original, remap);
    // Runs after the whole tree exists, since a field may refer to an object cloned later than its
    // own component.
    RemapTree(*copy, remap);
    return copy;
}

}  // namespace engine
