#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/storage/nrbf/Graph.h"

namespace engine::nrbf {

// The records of a stream, one call each, with the bookkeeping every writer shares: ids from one counter
// (objects, strings and libraries alike), library records written just before the first record that needs
// them, and class descriptions written in full for the first object of a class and referred to after.
// The order in which objects are written is the caller's (see Writer).
class StreamWriter {
public:
    explicit StreamWriter(std::string& out) : out_(out) { out_.clear(); }
    StreamWriter(const StreamWriter&) = delete;
    StreamWriter& operator=(const StreamWriter&) = delete;

    void Header();  // root id 1
    void End();     // also trims the output to what was written
    int32_t NextId() { return nextId_++; }

    // The start of a class object's record; its member values follow. Objects of a class already described
    // take the short record, written inline.
    void ClassRecord(int32_t id, const LayoutPtr& layout) {
        if (int32_t describedBy = DescribedBy(*layout)) {
            char* p = Room(9);
            p[0] = static_cast<char>(RecordType::ClassWithId);
            Put32(p + 1, static_cast<uint32_t>(id));
            Put32(p + 5, static_cast<uint32_t>(describedBy));
            return;
        }
        DescribeClass(id, layout);
    }
    // The id of the object whose record described this layout, or 0 while it is not described yet.
    int32_t DescribedBy(const ClassLayout& layout) const {
        if (&layout == lastLayout_) return lastDescribedBy_;
        auto it = byLayout_.find(&layout);
        if (it == byLayout_.end()) return 0;
        lastLayout_ = &layout;
        lastDescribedBy_ = it->second;
        return it->second;
    }
    // The start of an array's record; its slots follow.
    void ArrayRecord(int32_t id, const ArrayObject& shape);
    // The same for a single-dimension array from 0, without an ArrayObject to describe it.
    void ArrayRecord(int32_t id, const TypeRef& element, int32_t length);

    // Values: a member of primitive type inside a typed class, or a primitive array slot. Inline: a save
    // writes several a level.
    void RawPrimitive(const Primitive& p, PrimitiveType type) {
        if (type == PrimitiveType::Char) RawChar(static_cast<uint32_t>(p.bits));
        else Bits(p.bits, PrimitiveWidth(type));
    }
    // Values as records: untyped members, object array slots.
    void TypedPrimitive(const Primitive& p);
    void Null() { Tag(RecordType::ObjectNull); }
    void Nulls(uint64_t count) {  // a run of null slots, in the shortest encoding
        if (count == 1) Tag(RecordType::ObjectNull);
        else if (count != 0) NullRun(count);
    }
    void Reference(int32_t id) {
        char* p = Room(5);
        p[0] = static_cast<char>(RecordType::MemberReference);
        Put32(p + 1, static_cast<uint32_t>(id));
    }
    void String(int32_t id, const std::string& value);

    void U8(uint8_t v) { *Room(1) = static_cast<char>(v); }
    void I32(int32_t v) { Put32(Room(4), static_cast<uint32_t>(v)); }
    void Bits(uint64_t v, int width) {
        char* p = Room(static_cast<size_t>(width));
        for (int i = 0; i < width; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    // Room for n bytes that the caller fills (with Put32 and plain stores) before writing anything else.
    char* Room(size_t n) {
        if (used_ + n > out_.size()) Grow(n);
        char* p = out_.data() + used_;
        used_ += n;
        return p;
    }
    static void Put32(char* p, uint32_t v) {
        for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    // What has been written so far (End trims the output; this does not).
    std::string_view Written() const { return std::string_view(out_.data(), used_); }
    void Reserve(size_t bytes) {
        if (out_.size() < bytes) out_.resize(bytes);
    }

private:
    struct Described {
        int32_t id = 0;
        LayoutPtr layout;
    };

    void Tag(RecordType t) { U8(static_cast<uint8_t>(t)); }
    // The output grows in large steps and is written through a pointer; End trims it.
    void Grow(size_t n);
    // A class record for a layout DescribedBy does not know: a reference to an equal description met
    // before, or the description itself.
    void DescribeClass(int32_t id, const LayoutPtr& layout);
    void RawChar(uint32_t codePoint);
    void NullRun(uint64_t count);
    void LengthPrefixed(const std::string& s);
    int32_t LibraryId(const std::string& name);
    void TypeInfo(const TypeRef& type);

    std::string& out_;
    size_t used_ = 0;
    int32_t nextId_ = 1;
    // The tables below live in the writer itself while they are small (a save has seven classes and one
    // library), so a stream costs no allocation for its bookkeeping; larger graphs spill to the heap.
    alignas(std::max_align_t) std::byte local_[3072];
    std::pmr::monotonic_buffer_resource arena_{local_, sizeof local_};
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    template <class T>
    using ByName = std::pmr::unordered_map<std::pmr::string, T, NameHash, std::equal_to<>>;
    ByName<int32_t> libraries_{&arena_};
    ByName<Described> described_{&arena_};
    std::pmr::unordered_map<const ClassLayout*, int32_t> byLayout_{&arena_};
    // Objects of one class tend to come in runs.
    mutable const ClassLayout* lastLayout_ = nullptr;
    mutable int32_t lastDescribedBy_ = 0;
};

}  // namespace engine::nrbf
