/*
 * Holds the objects of a graph in one vector and looks them up by id. Insert and Add store an
 * object and Index notes its position, which Position and Find use later. Nothing is removed
 * singly, so a position stays good while the graph stands, but a pointer from Find may dangle once
 * more objects are added. Values may live in the graph's arena, so entries must be destroyed
 * before it.
 */
#include "engine/storage/nrbf/Graph.h"

#include <bit>
#include <limits>

namespace engine::nrbf {

Primitive Primitive::Boolean(bool value) { return {value ? 1u : 0u, PrimitiveType::Boolean}; }
// The unsigned step stops sign extension: -1 is stored as 0x00000000FFFFFFFF, and AsInt32 takes
// the low 32 bits back.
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

// Linear search by exact name; the first match wins, and -1 means none.
int ClassLayout::MemberIndex(std::string_view member) const {
    for (size_t i = 0; i < members.size(); ++i) {
        if (members[i].name == member) return static_cast<int>(i);
    }
    return -1;
}

const Value* ClassObject::Get(std::string_view member) const {
    if (!layout) return nullptr;
    int index = layout->MemberIndex(member);
    // An object still being filled may have fewer values than its layout has members; those not
    // there yet read as null.
    if (index < 0 || static_cast<size_t>(index) >= values.size()) return nullptr;
    return &values[static_cast<size_t>(index)];
}

int64_t ArrayObject::Length() const {
    // Lengths 2 and 3 give 6 and any zero gives 0; with no dimensions at all the result is 1.
    int64_t total = 1;
    for (size_t i = 0; i < lengths.size(); ++i) total *= lengths[i];
    return total;
}

Graph::Graph() : arena_(std::make_unique<std::pmr::monotonic_buffer_resource>()) {}
Graph::~Graph() { entries_.clear(); }
// The source loses its arena, so resource() on it returns null afterwards.
Graph::Graph(Graph&&) noexcept = default;

Graph& Graph::operator=(Graph&& other) noexcept {
    // Our objects go while our arena still stands.
    entries_.clear();
    entries_ = std::move(other.entries_);
    arena_ = std::move(other.arena_);
    dense_ = std::move(other.dense_);
    sparse_ = std::move(other.sparse_);
    rootId = other.rootId;
    nextId_ = other.nextId_;
    return *this;
}

int64_t Graph::Position(int32_t id) const {
    if (id > 0 && static_cast<size_t>(id) < dense_.size()) return static_cast<int64_t>(dense_[static_cast<size_t>(id)]) - 1;
    auto it = sparse_.find(id);
    return it == sparse_.end() ? -1 : static_cast<int64_t>(it->second);
}

const Object* Graph::Find(int32_t id) const {
    int64_t at = Position(id);
    return at < 0 ? nullptr : &entries_[static_cast<size_t>(at)].object;
}

Object* Graph::Find(int32_t id) {
    int64_t at = Position(id);
    return at < 0 ? nullptr : &entries_[static_cast<size_t>(at)].object;
}

void Graph::Index(int32_t id, uint32_t position) {
    // The dense table stays within a small multiple of the object count, whatever ids a stream uses.
    if (id > 0 && static_cast<size_t>(id) < 2 * entries_.size() + 1024) {
        // Grows by half as well, so rising ids do not resize each time: a table of 100 asked for
        // id 100 becomes 151.
        if (dense_.size() <= static_cast<size_t>(id)) dense_.resize(static_cast<size_t>(id) + 1 + dense_.size() / 2, 0);
        // Stored plus one, because 0 marks a slot no object has taken.
        dense_[static_cast<size_t>(id)] = position + 1;
    } else {
        sparse_.emplace(id, position);
    }
    // Keeps nextId_ above the ids seen; the largest int32 is left out because adding one would
    // overflow.
    if (id >= nextId_ && id < std::numeric_limits<int32_t>::max()) nextId_ = id + 1;
}

bool Graph::Insert(int32_t id, Object&& object) {
    // On a taken id the caller's object has not been moved from.
    if (Position(id) >= 0) return false;
    // Must run before the entry is added, while size() is still the new entry's position.
    Index(id, static_cast<uint32_t>(entries_.size()));
    entries_.emplace_back(id, std::move(object));
    return true;
}

int32_t Graph::Add(Object&& object) {
    while (Position(nextId_) >= 0) ++nextId_;
    int32_t id = nextId_;
    // The id was just found free, so this does not refuse it, and Index moves nextId_ on.
    Insert(id, std::move(object));
    return id;
}

}  // namespace engine::nrbf
