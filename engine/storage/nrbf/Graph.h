#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/storage/nrbf/Records.h"

namespace engine::nrbf {

// One primitive value: its little-endian bits zero-extended to 64 (a Char holds its code point).
struct Primitive {
    uint64_t bits = 0;
    PrimitiveType type = PrimitiveType::None;

    static Primitive Boolean(bool value);
    static Primitive Int32(int32_t value);
    static Primitive Single(float value);
    static Primitive Double(double value);
    static Primitive Int64(int64_t value);

    bool AsBoolean() const { return bits != 0; }
    int32_t AsInt32() const;
    float AsSingle() const;
    double AsDouble() const;
    int64_t AsInt64() const;
};

struct Null {};
// A run of null slots; appears only among array items.
struct NullRun {
    uint32_t count = 0;
};
// Refers to another object of the graph by id.
struct Ref {
    int32_t id = 0;
};
using Value = std::variant<Null, Primitive, Ref, NullRun>;
// Member values and array slots; a graph's own objects keep theirs in the graph's arena.
using Values = std::pmr::vector<Value>;

// The declared type of a member or of an array's elements.
struct TypeRef {
    BinaryType kind = BinaryType::Object;
    PrimitiveType primitive = PrimitiveType::None;  // for Primitive and PrimitiveArray
    std::string className;                          // for SystemClass and Class
    std::string library;                            // for Class: the library's full name

    static TypeRef OfPrimitive(PrimitiveType type);
    static TypeRef OfString();
    static TypeRef OfObject();
    static TypeRef OfSystemClass(std::string name);
    static TypeRef OfClass(std::string name, std::string library);
    static TypeRef OfPrimitiveArray(PrimitiveType type);

    bool operator==(const TypeRef&) const = default;
};

struct Member {
    std::string name;
    TypeRef type;
    bool operator==(const Member&) const = default;
};

// A class description, shared by every object of that class.
struct ClassLayout {
    std::string name;
    std::string library;  // empty for the runtime's own (system) classes
    std::vector<Member> members;
    bool typed = true;  // whether the stream carries the member types

    int MemberIndex(std::string_view member) const;
    bool operator==(const ClassLayout&) const = default;
};
using LayoutPtr = std::shared_ptr<const ClassLayout>;

struct ClassObject {
    LayoutPtr layout;
    Values values;  // one per member, in layout order

    // The value of a member by name; nullptr when the class has no such member.
    const Value* Get(std::string_view member) const;
};

// An array's length in each dimension; held inline for the usual single dimension.
class ArrayLengths {
public:
    ArrayLengths() = default;
    ArrayLengths(std::initializer_list<int32_t> lengths) {
        for (int32_t l : lengths) push_back(l);
    }
    size_t size() const { return rank_; }
    int32_t operator[](size_t i) const { return i == 0 ? first_ : rest_[i - 1]; }
    int32_t& operator[](size_t i) { return i == 0 ? first_ : rest_[i - 1]; }
    void push_back(int32_t length) {
        if (rank_++ == 0) first_ = length;
        else rest_.push_back(length);
    }

private:
    int32_t first_ = 0;
    size_t rank_ = 0;
    std::vector<int32_t> rest_;
};

struct ArrayObject {
    ArrayShape shape = ArrayShape::Single;
    TypeRef element;
    ArrayLengths lengths{0};
    std::vector<int32_t> lowerBounds;  // only for the offset shapes
    Values items;                      // null runs kept as runs

    int64_t Length() const;
    // Calls visit(const Value&) for the first `limit` slots in order, null runs expanded to Null.
    template <class Visit>
    void VisitSlots(int64_t limit, Visit&& visit) const {
        int64_t index = 0;
        for (const Value& item : items) {
            if (index >= limit) return;
            if (const NullRun* run = std::get_if<NullRun>(&item)) {
                for (uint32_t i = 0; i < run->count && index < limit; ++i, ++index) visit(Value{Null{}});
            } else {
                visit(item);
                ++index;
            }
        }
    }
};

struct StringObject {
    std::string value;
};

using Object = std::variant<ClassObject, ArrayObject, StringObject>;

// An object graph: objects by id and the root's id. When written, ids only identify objects; the writer
// numbers them afresh in the order it writes them.
class Graph {
public:
    struct Entry {
        template <class T>
        Entry(int32_t i, T&& o) : id(i), object(std::forward<T>(o)) {}
        int32_t id;
        Object object;
    };

    int32_t rootId = 0;

    Graph();
    ~Graph();
    Graph(Graph&&) noexcept;
    Graph& operator=(Graph&&) noexcept;
    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;

    // Where the values of objects made for this graph should live: one arena, freed with the graph.
    std::pmr::memory_resource* resource() const { return arena_.get(); }

    const Object* Find(int32_t id) const;
    Object* Find(int32_t id);
    // Where the object of that id is kept (0 .. size-1), or -1; lets callers keep per-object tables in vectors.
    int64_t Position(int32_t id) const;
    // False when the id is taken. Adding may move the objects held: find them again afterwards.
    bool Insert(int32_t id, Object&& object);
    // Stores in place and returns its position (objects may move when more are added; keep the position),
    // or -1 when the id is taken.
    template <class T>
    int64_t Emplace(int32_t id, T&& object) {
        if (Position(id) >= 0) return -1;
        Index(id, static_cast<uint32_t>(entries_.size()));
        entries_.emplace_back(id, std::forward<T>(object));
        return static_cast<int64_t>(entries_.size()) - 1;
    }
    Object& At(size_t position) { return entries_[position].object; }
    // Stores under a fresh id and returns it.
    int32_t Add(Object&& object);
    size_t size() const { return entries_.size(); }
    void Reserve(size_t count) {
        entries_.reserve(count);
        dense_.reserve(count + 1);
    }

    const std::vector<Entry>& entries() const { return entries_; }

private:
    void Index(int32_t id, uint32_t position);

    std::unique_ptr<std::pmr::monotonic_buffer_resource> arena_;  // outlives the entries that use it
    // Ids are usually small and dense; those are found through a vector, the rest through a map.
    std::vector<Entry> entries_;
    std::vector<uint32_t> dense_;  // id → position + 1
    std::unordered_map<int32_t, uint32_t> sparse_;
    int32_t nextId_ = 1;
};

}  // namespace engine::nrbf
