#include "engine/storage/nrbf/Graph.h"

#include <bit>
#include <limits>

namespace engine::nrbf {

Primitive Primitive::Boolean(bool value) { return {value ? 1u : 0u, PrimitiveType::Boolean}; }
Primitive Primitive::Int32(int32_t value) { return {static_cast<uint32_t>(value), PrimitiveType::Int32}; }
Primitive Primitive::Single(float value) { return {std::bit_cast<uint32_t>(value), PrimitiveType::Single}; }
Primitive Primitive::Double(double value) { return {std::bit_cast<uint64_t>(value), PrimitiveType::Double}; }
Primitive Primitive::Int64(int64_t value) { return {static_cast<uint64_t>(value), PrimitiveType::Int64}; }

int32_t Primitive::AsInt32() const { return static_cast<int32_t>(static_cast<uint32_t>(bits)); }
float Primitive::AsSingle() const { return std::bit_cast<float>(static_cast<uint32_t>(bits)); }
double Primitive::AsDouble() const { return std::bit_cast<double>(bits); }
int64_t Primitive::AsInt64() const { return static_cast<int64_t>(bits); }

TypeRef TypeRef::OfPrimitive(PrimitiveType type) { return {BinaryType::Primitive, type, {}, {}}; }
TypeRef TypeRef::OfString() { return {BinaryType::String, PrimitiveType::None, {}, {}}; }
TypeRef TypeRef::OfObject() { return {BinaryType::Object, PrimitiveType::None, {}, {}}; }
TypeRef TypeRef::OfSystemClass(std::string name) {
    return {BinaryType::SystemClass, PrimitiveType::None, std::move(name), {}};
}
TypeRef TypeRef::OfClass(std::string name, std::string library) {
    return {BinaryType::Class, PrimitiveType::None, std::move(name), std::move(library)};
}
TypeRef TypeRef::OfPrimitiveArray(PrimitiveType type) { return {BinaryType::PrimitiveArray, type, {}, {}}; }

int ClassLayout::MemberIndex(std::string_view member) const {
    for (size_t i = 0; i < members.size(); ++i) {
        if (members[i].name == member) return static_cast<int>(i);
    }
    return -1;
}

const Value* ClassObject::Get(std::string_view member) const {
    if (!layout) return nullptr;
    int index = layout->MemberIndex(member);
    if (index < 0 || static_cast<size_t>(index) >= values.size()) return nullptr;
    return &values[static_cast<size_t>(index)];
}

int64_t ArrayObject::Length() const {
    int64_t total = 1;
    for (int32_t length : lengths) total *= length;
    return total;
}

const Object* Graph::Find(int32_t id) const {
    auto it = objects_.find(id);
    return it == objects_.end() ? nullptr : &it->second;
}

Object* Graph::Find(int32_t id) {
    auto it = objects_.find(id);
    return it == objects_.end() ? nullptr : &it->second;
}

bool Graph::Insert(int32_t id, Object object) {
    bool inserted = objects_.try_emplace(id, std::move(object)).second;
    if (inserted && id >= nextId_ && id < std::numeric_limits<int32_t>::max()) nextId_ = id + 1;
    return inserted;
}

int32_t Graph::Add(Object object) {
    while (objects_.count(nextId_)) ++nextId_;
    int32_t id = nextId_++;
    objects_.emplace(id, std::move(object));
    return id;
}

}  // namespace engine::nrbf
