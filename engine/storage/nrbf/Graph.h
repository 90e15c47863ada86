#pragma once
#include <cstdint>
#include <memory>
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
    std::vector<Value> values;  // one per member, in layout order

    // The value of a member by name; nullptr when the class has no such member.
    const Value* Get(std::string_view member) const;
};

struct ArrayObject {
    ArrayShape shape = ArrayShape::Single;
    TypeRef element;
    std::vector<int32_t> lengths{0};
    std::vector<int32_t> lowerBounds;  // only for the offset shapes
    std::vector<Value> items;          // null runs kept as runs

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
    int32_t rootId = 0;

    const Object* Find(int32_t id) const;
    Object* Find(int32_t id);
    // False when the id is taken.
    bool Insert(int32_t id, Object object);
    // Stores under a fresh id and returns it.
    int32_t Add(Object object);
    size_t size() const { return objects_.size(); }
    void Reserve(size_t count) { objects_.reserve(count); }

    const std::unordered_map<int32_t, Object>& objects() const { return objects_; }

private:
    std::unordered_map<int32_t, Object> objects_;
    int32_t nextId_ = 1;
};

}  // namespace engine::nrbf
