/*
 * Writes the records of the same stream format into out_, a buffer kept larger than the used_
 * bytes filled so far. Header comes first and End last. DescribeClass and ArrayRecord write only
 * the start of an object, so the caller must follow with its member values or elements in order.
 * Library ids and class descriptions are remembered, which lets a repeated library go unwritten
 * and a repeated class shrink to a short record.
 */
#include "engine/storage/nrbf/StreamWriter.h"

#include <cstring>

namespace engine::nrbf {

// Declares object id 1 as the root, so the caller must give that id to the root object. The last
// two numbers are version 1.0, the only one Reader accepts.
void StreamWriter::Header() {
    Tag(RecordType::SerializedStreamHeader);
    I32(1);
    I32(-1);
    I32(1);
    I32(0);
}

// Cuts off the spare room that Grow left behind; before this call the size of out_ is not the
// length of the stream.
void StreamWriter::End() {
    Tag(RecordType::MessageEnd);
    out_.resize(used_);
}

// Writes seven bits per byte, lowest first, with the high bit meaning that more follow: 300
// becomes AC 02. An empty string is the single byte 0.
void StreamWriter::LengthPrefixed(const std::string& s) {
    uint32_t n = static_cast<uint32_t>(s.size());
    while (n >= 0x80) {
        U8(static_cast<uint8_t>(n | 0x80));
        n >>= 7;
    }
    U8(static_cast<uint8_t>(n));
    if (!s.empty()) std::memcpy(Room(s.size()), s.data(), s.size());
}

// The first use of a name writes a whole library record at once, so a new name must be looked up
// before the tag of the record that needs it, never in the middle.
int32_t StreamWriter::LibraryId(const std::string& name) {
    auto it = libraries_.find(std::string_view(name));
    if (it != libraries_.end()) return it->second;
    int32_t id = nextId_++;
    libraries_.emplace(std::pmr::string(name, &arena_), id);
    Tag(RecordType::BinaryLibrary);
    I32(id);
    LengthPrefixed(name);
    return id;
}

void StreamWriter::TypeInfo(const TypeRef& type) {
    switch (type.kind) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray: U8(static_cast<uint8_t>(type.primitive)); break;
        case BinaryType::SystemClass: LengthPrefixed(type.className); break;
        case BinaryType::Class:
            LengthPrefixed(type.className);
            // Callers have already registered this library, so the call here only finds the id and
            // writes no record inside the current one.
            I32(LibraryId(type.library));
            break;
        default: break;
    }
}

// Doubling keeps repeated appends cheap, while the second term makes room for a single large
// write: with size 100, used 90 and n 1000 the result is 1346.
void StreamWriter::Grow(size_t n) { out_.resize(std::max(out_.size() * 2, used_ + n + 256)); }

// Starts an object of the given class. If the latest description under this name has equal
// content, a short record pointing at that object's id is enough; otherwise the full description
// is written and this object becomes the one to point at.
void StreamWriter::DescribeClass(int32_t id, const LayoutPtr& layoutPtr) {
    const ClassLayout& layout = *layoutPtr;
    // Objects of one class usually share one layout object; compare by name and content only otherwise.
    int32_t describedBy = 0;
    if (auto known = described_.find(std::string_view(layout.name)); known != described_.end() && *known->second.layout == layout) {
        describedBy = known->second.id;
        byLayout_.emplace(&layout, describedBy);
    }
    if (describedBy != 0) {
        Tag(RecordType::ClassWithId);
        I32(id);
        I32(describedBy);
        return;
    }
    bool system = layout.library.empty();
    int32_t libraryId = system ? 0 : LibraryId(layout.library);
    // Libraries of the member types must also go out before the tag, since TypeInfo asks for them
    // inside the record.
    if (layout.typed) {
        for (const Member& m : layout.members) {
            if (m.type.kind == BinaryType::Class) LibraryId(m.type.library);
        }
    }
    Tag(layout.typed ? (system ? RecordType::SystemClassWithMembersAndTypes : RecordType::ClassWithMembersAndTypes)
                     : (system ? RecordType::SystemClassWithMembers : RecordType::ClassWithMembers));
    I32(id);
    LengthPrefixed(layout.name);
    I32(static_cast<int32_t>(layout.members.size()));
    for (const Member& m : layout.members) LengthPrefixed(m.name);
    if (layout.typed) {
        for (const Member& m : layout.members) U8(static_cast<uint8_t>(m.type.kind));
        for (const Member& m : layout.members) TypeInfo(m.type);
    }
    if (!system) I32(libraryId);
    // A new description under a known name supersedes the old one for every later object.
    auto [known, fresh] = described_.try_emplace(std::pmr::string(layout.name, &arena_));
    // Cached ids may still lead to the replaced description, so the whole cache is dropped. Other
    // classes are found again by name and content.
    if (!fresh) {
        byLayout_.clear();
        lastLayout_ = nullptr;
    }
    known->second = {id, layoutPtr};
    byLayout_[&layout] = id;
}

void StreamWriter::ArrayRecord(int32_t id, const TypeRef& element, int32_t length) {
    if (element.kind == BinaryType::Primitive) {
        Tag(RecordType::ArraySinglePrimitive);
        I32(id);
        I32(length);
        U8(static_cast<uint8_t>(element.primitive));
    } else if (element.kind == BinaryType::Object || element.kind == BinaryType::String) {
        Tag(element.kind == BinaryType::Object ? RecordType::ArraySingleObject : RecordType::ArraySingleString);
        I32(id);
        I32(length);
    } else {
        // Registered ahead of the tag for the same reason as in DescribeClass.
        if (element.kind == BinaryType::Class) LibraryId(element.library);
        Tag(RecordType::BinaryArray);
        I32(id);
        U8(static_cast<uint8_t>(ArrayShape::Single));
        I32(1);
        I32(length);
        U8(static_cast<uint8_t>(element.kind));
        TypeInfo(element);
    }
}

// Uses the compact records where shape, rank and element kind allow, and BinaryArray otherwise.
// Lower bounds are written just as they are held, so they must be present, one per dimension,
// exactly for the shapes with offsets, or Reader loses its place.
void StreamWriter::ArrayRecord(int32_t id, const ArrayObject& array) {
    const TypeRef& element = array.element;
    bool single = array.shape == ArrayShape::Single && array.lengths.size() == 1;
    int32_t length = array.lengths.size() == 0 ? 0 : array.lengths[0];
    if (single && element.kind == BinaryType::Primitive) {
        Tag(RecordType::ArraySinglePrimitive);
        I32(id);
        I32(length);
        U8(static_cast<uint8_t>(element.primitive));
    } else if (single && (element.kind == BinaryType::Object || element.kind == BinaryType::String)) {
        Tag(element.kind == BinaryType::Object ? RecordType::ArraySingleObject : RecordType::ArraySingleString);
        I32(id);
        I32(length);
    } else {
        if (element.kind == BinaryType::Class) LibraryId(element.library);
        Tag(RecordType::BinaryArray);
        I32(id);
        U8(static_cast<uint8_t>(array.shape));
        I32(static_cast<int32_t>(array.lengths.size()));
        for (size_t i = 0; i < array.lengths.size(); ++i) I32(array.lengths[i]);
        for (int32_t b : array.lowerBounds) I32(b);
        U8(static_cast<uint8_t>(element.kind));
        TypeInfo(element);
    }
}

// Encodes one code point as UTF-8, the form ReadPrimitive expects for a Char: 0x20AC becomes E2 82
// AC.
void StreamWriter::RawChar(uint32_t cp) {
    if (cp < 0x80) {
        U8(static_cast<uint8_t>(cp));
    } else if (cp < 0x800) {
        U8(static_cast<uint8_t>(0xC0 | (cp >> 6)));
        U8(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        U8(static_cast<uint8_t>(0xE0 | (cp >> 12)));
        U8(static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
        U8(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
    } else {
        U8(static_cast<uint8_t>(0xF0 | (cp >> 18)));
        U8(static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F)));
        U8(static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
        U8(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
    }
}

void StreamWriter::TypedPrimitive(const Primitive& p) {
    Tag(RecordType::MemberPrimitiveTyped);
    U8(static_cast<uint8_t>(p.type));
    RawPrimitive(p, p.type);
}

// The short form holds its count in one byte, so 255 nulls take two bytes and 256 take five. The
// count must not be 0, which Reader refuses.
void StreamWriter::NullRun(uint64_t count) {
    if (count < 256) {
        Tag(RecordType::ObjectNullMultiple256);
        U8(static_cast<uint8_t>(count));
    } else {
        Tag(RecordType::ObjectNullMultiple);
        I32(static_cast<int32_t>(count));
    }
}

void StreamWriter::String(int32_t id, const std::string& value) {
    Tag(RecordType::BinaryObjectString);
    I32(id);
    LengthPrefixed(value);
}

}  // namespace engine::nrbf
