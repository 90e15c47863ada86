/*
 * Turns the bytes of one serialized object stream into a Graph. Reader::Read empties the graph and
 * runs a Parser, which checks the header and then takes records in order until the end record, its
 * cursor only ever moving forward. ReadObject places an object in the graph first and then fills
 * it through ReadMembers or ReadElements; their ReadValue calls back into ReadObject for objects
 * written inline. References are kept as ids and checked once everything has been read, because
 * they may point forward. Malformed input is reported by throwing Malformed, which Read turns into
 * an error message and an empty graph.
 */
#include "engine/storage/nrbf/Reader.h"

#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace engine::nrbf {
namespace {

// Carries a parse error out of any depth of recursion; Read catches it, so it does not reach
// callers.
struct Malformed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& what) { throw Malformed(what); }

// Replaces invalid UTF-8 with U+FFFD so that every string read can later be written as text.
std::string SanitizeUtf8(std::string_view in) {
    bool ascii = true;
    for (char c : in) ascii &= static_cast<unsigned char>(c) < 0x80;
    // Pure ASCII is already valid UTF-8, so the common case is one copy without decoding.
    if (ascii) return std::string(in);
    std::string out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        size_t need = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            // The ranges of lead bytes leave out 0xC0, 0xC1 and everything above 0xF4, which can
            // only start overlong or out-of-range sequences. Stray continuation bytes also end up
            // in the last branch, one replacement for each.
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            need = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            need = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            need = 3;
            cp = c & 0x07;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        // j ends as the number of bytes that belong together, lead included. For E2 82 41 it stops
        // at 2, because 0x41 is no continuation byte.
        size_t j = 1;
        for (; j <= need && i + j < in.size(); ++j) {
            unsigned char d = static_cast<unsigned char>(in[i + j]);
            if ((d & 0xC0) != 0x80) break;
            cp = (cp << 6) | (d & 0x3F);
        }
        bool complete = j == need + 1;
        // Refuses overlong forms, values above U+10FFFF and surrogates. E0 80 80, for example,
        // decodes to 0, which is below 0x800. Two-byte forms need no test here, since their lead
        // byte range already rules out overlong ones.
        bool valid = complete && !(need == 2 && cp < 0x800) && !(need == 3 && (cp < 0x10000 || cp > 0x10FFFF)) &&
                     !(cp >= 0xD800 && cp <= 0xDFFF);
        if (valid) {
            out.append(in.substr(i, need + 1));
            i += need + 1;
        } else {
            out += "\xEF\xBF\xBD";
            // A broken sequence gives one replacement and resumes at the byte that broke it, so in
            // E2 82 41 the letter A survives. A complete but invalid one, such as the surrogate ED
            // A0 80, is skipped whole.
            i += complete ? need + 1 : j;
        }
    }
    return out;
}

// Holds the state of a single pass over one stream. It borrows both the bytes and the graph, so
// they must outlive it, and library ids and class descriptions are known only within that pass.
class Parser {
public:
    Parser(std::string_view bytes, Graph& graph)
        : p_(reinterpret_cast<const uint8_t*>(bytes.data())), begin_(p_), end_(p_ + bytes.size()), graph_(graph) {}

    size_t Run() {
        if (end_ == begin_) Fail("the stream is empty");
        if (U8() != static_cast<uint8_t>(RecordType::SerializedStreamHeader)) Fail("the stream has no header");
        graph_.rootId = I32();
        I32();  // header id: unused by object graphs
        int32_t major = I32();
        int32_t minor = I32();
        if (major != 1 || minor != 0) Fail("unsupported stream version");
        // Takes top-level records, which start at depth 0. Nested objects never come back to this
        // loop, as ReadObject consumes them together with the object that holds them.
        for (;;) {
            uint8_t tag = U8();
            switch (static_cast<RecordType>(tag)) {
                case RecordType::MessageEnd: Validate(); return static_cast<size_t>(p_ - begin_);
                case RecordType::BinaryLibrary: ReadLibrary(); break;
                case RecordType::ClassWithId:
                case RecordType::SystemClassWithMembers:
                case RecordType::ClassWithMembers:
                case RecordType::SystemClassWithMembersAndTypes:
                case RecordType::ClassWithMembersAndTypes:
                case RecordType::BinaryObjectString:
                case RecordType::BinaryArray:
                case RecordType::ArraySinglePrimitive:
                case RecordType::ArraySingleObject:
                case RecordType::ArraySingleString: ReadObject(static_cast<RecordType>(tag), 0); break;
                default: Fail("unexpected record kind " + std::to_string(tag) + " between objects");
            }
        }
    }

private:
    size_t Left() const { return static_cast<size_t>(end_ - p_); }
    // Compares sizes instead of advancing a pointer, so a huge n cannot move past the end of the
    // buffer. It must come before every direct use of p_.
    void Need(size_t n) {
        if (Left() < n) Fail("the stream ends before its end record");
    }
    uint8_t U8() {
        Need(1);
        return *p_++;
    }
    // Builds a little-endian value byte by byte, so neither the host's byte order nor the
    // alignment of p_ matters. The bytes 01 02 give 0x0201. Narrow values are zero-extended, and
    // signed callers cast afterwards.
    uint64_t Bits(int width) {
        Need(static_cast<size_t>(width));
        uint64_t v = 0;
        for (int i = 0; i < width; ++i) v |= static_cast<uint64_t>(p_[i]) << (8 * i);
        p_ += width;
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(static_cast<uint32_t>(Bits(4))); }
    // Refuses negative values here because callers cast the result to size_t, where -1 would
    // become an enormous length.
    int32_t Count(const char* what) {
        int32_t n = I32();
        if (n < 0) Fail(std::string("negative ") + what);
        return n;
    }
    // The length comes in groups of seven bits, lowest first, with the high bit set while more
    // follow: AC 02 is 44 + (2 << 7) = 300. It counts the raw bytes, and the returned string can
    // differ in size once invalid UTF-8 has been replaced.
    std::string String() {
        uint32_t length = 0;
        for (int shift = 0;; shift += 7) {
            if (shift > 28) Fail("string length is too long");
            uint8_t b = U8();
            length |= static_cast<uint32_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        if (length > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) Fail("string length is too long");
        Need(length);
        std::string_view raw(reinterpret_cast<const char*>(p_), length);
        p_ += length;
        return SanitizeUtf8(raw);
    }

    // Char is let through by name because its encoding has a variable length, so a fixed width
    // cannot vouch for it.
    PrimitiveType PrimitiveKind() {
        uint8_t t = U8();
        auto type = static_cast<PrimitiveType>(t);
        if (PrimitiveWidth(type) == 0 && type != PrimitiveType::Char) {
            Fail("unsupported primitive type " + std::to_string(t));
        }
        return type;
    }

    // Fixed-width values are kept as raw bits next to their type, without conversion. A Char is
    // stored as UTF-8 and kept as a code point: E2 82 AC has two extra bytes, so the lead is
    // masked with 0x0F and the result is 0x20AC.
    Primitive ReadPrimitive(PrimitiveType type) {
        if (type == PrimitiveType::Char) {
            uint8_t lead = U8();
            int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
            if (extra < 0) Fail("invalid character");
            uint32_t cp = extra == 0 ? lead : (lead & (0x3F >> extra));
            for (int i = 0; i < extra; ++i) {
                uint8_t b = U8();
                if ((b & 0xC0) != 0x80) Fail("invalid character");
                cp = (cp << 6) | (b & 0x3F);
            }
            return {cp, type};
        }
        return {Bits(PrimitiveWidth(type)), type};
    }

    // Library ids have their own table, so an id used here does not collide with an object id.
    void ReadLibrary() {
        int32_t id = I32();
        std::string name = String();
        if (!libraries_.try_emplace(id, std::move(name)).second) Fail("library id defined twice");
    }

    // The library must have been defined earlier in the stream. The returned reference stays valid
    // while more libraries are added, since an unordered_map does not move its elements.
    const std::string& Library(int32_t id) {
        auto it = libraries_.find(id);
        if (it == libraries_.end()) Fail("class refers to a library that was not defined");
        return it->second;
    }

    TypeRef ReadTypeInfo(BinaryType kind) {
        switch (kind) {
            case BinaryType::Primitive: return TypeRef::OfPrimitive(PrimitiveKind());
            case BinaryType::PrimitiveArray: return TypeRef::OfPrimitiveArray(PrimitiveKind());
            case BinaryType::SystemClass: return TypeRef::OfSystemClass(String());
            case BinaryType::Class: {
                // Read in its own statement because the name precedes the library id in the
                // stream, and the order in which call arguments are evaluated is not fixed.
                std::string name = String();
                return TypeRef::OfClass(std::move(name), Library(I32()));
            }
            case BinaryType::String:
            case BinaryType::Object:
            case BinaryType::ObjectArray:
            case BinaryType::StringArray: {
                TypeRef t;
                t.kind = kind;
                return t;
            }
        }
        Fail("unknown member type");
    }

    BinaryType ReadBinaryType() {
        uint8_t t = U8();
        // This bound relies on PrimitiveArray having the highest value among the kinds.
        if (t > static_cast<uint8_t>(BinaryType::PrimitiveArray)) Fail("unknown member type " + std::to_string(t));
        return static_cast<BinaryType>(t);
    }


    // A value record in a member or array slot.
    Value ReadValue(int depth, bool inArray) {
        // Loops because library records may stand in front of the value they are needed for; those
        // are stored and the next tag is tried.
        for (;;) {
            uint8_t tag = U8();
            switch (static_cast<RecordType>(tag)) {
                case RecordType::BinaryLibrary: ReadLibrary(); continue;
                case RecordType::ObjectNull: return Null{};
                case RecordType::ObjectNullMultiple256:
                case RecordType::ObjectNullMultiple: {
                    // A member slot holds exactly one value, so only an array can absorb a run.
                    if (!inArray) Fail("run of nulls outside an array");
                    int32_t n = tag == static_cast<uint8_t>(RecordType::ObjectNullMultiple256) ? U8() : Count("null count");
                    // Refusing zero means that every value handed to ReadElements advances its
                    // fill count.
                    if (n == 0) Fail("empty run of nulls");
                    return NullRun{static_cast<uint32_t>(n)};
                }
                case RecordType::MemberReference: {
                    // The target may not have been read yet, so only the id is kept and Validate
                    // looks it up at the end.
                    int32_t id = I32();
                    if (id == 0) Fail("reference to object id 0");
                    return Ref{id};
                }
                case RecordType::MemberPrimitiveTyped: return ReadPrimitive(PrimitiveKind());
                case RecordType::ClassWithId:
                case RecordType::SystemClassWithMembers:
                case RecordType::ClassWithMembers:
                case RecordType::SystemClassWithMembersAndTypes:
                case RecordType::ClassWithMembersAndTypes:
                case RecordType::BinaryObjectString:
                case RecordType::BinaryArray:
                case RecordType::ArraySinglePrimitive:
                case RecordType::ArraySingleObject:
                case RecordType::ArraySingleString:
                    // The inline object gets its own graph entry and the slot keeps just its id,
                    // so inline and referenced objects look the same afterwards.
                    return Ref{ReadObject(static_cast<RecordType>(tag), depth + 1)};
                default: Fail("unexpected record kind " + std::to_string(tag) + " where a value belongs");
            }
        }
    }

    // Objects are placed in the graph first and filled after; a nested object may move them, so they are
    // found again by position after every value that may nest.
    ClassObject& ClassAt(size_t at) { return std::get<ClassObject>(graph_.At(at)); }
    ArrayObject& ArrayAt(size_t at) { return std::get<ArrayObject>(graph_.At(at)); }

    // Adds an object under its id and returns its position, which stays usable when the entries
    // move. Id 0 is refused, as ReadValue refuses references to it, and a second definition of an
    // id is an error.
    template <class T>
    size_t Place(int32_t id, T&& object) {
        if (id == 0) Fail("object id 0");
        int64_t at = graph_.Emplace(id, std::forward<T>(object));
        if (at < 0) Fail("object id " + std::to_string(id) + " defined twice");
        return static_cast<size_t>(at);
    }

    void ReadMembers(size_t at, int depth) {
        // This reference points at the shared layout, not into the graph entry, so it survives
        // nested objects that move the entries.
        const ClassLayout& layout = *ClassAt(at).layout;
        ClassAt(at).values.reserve(layout.members.size());
        for (const Member& member : layout.members) {
            // Members declared primitive are written bare, without a tag. In an untyped layout
            // nothing is declared, so even primitives arrive as tagged records through ReadValue.
            if (layout.typed && member.type.kind == BinaryType::Primitive) {
                ClassAt(at).values.emplace_back(ReadPrimitive(member.type.primitive));
            } else {
                // The value is read before ClassAt is called. In a single expression the object
                // would be looked up first, and a nested object could then move it away.
                Value v = ReadValue(depth, false);
                ClassAt(at).values.push_back(v);
            }
        }
    }

    LayoutPtr ReadLayout(bool typed, bool system) {
        auto layout = std::make_shared<ClassLayout>();
        layout->name = String();
        int32_t count = Count("member count");
        // Each name takes at least its length byte, so a count above the bytes left cannot be
        // honest. The test must precede the resize, or a few bytes could demand billions of
        // members.
        if (static_cast<size_t>(count) > Left()) Fail("member count past the end of the stream");
        layout->typed = typed;
        layout->members.resize(static_cast<size_t>(count));
        for (Member& m : layout->members) m.name = String();
        // The stream lists all the kinds first and then all the additional type data, so the two
        // loops cannot be merged.
        if (typed) {
            for (Member& m : layout->members) m.type.kind = ReadBinaryType();
            for (Member& m : layout->members) m.type = ReadTypeInfo(m.type.kind);
        }
        // A system class keeps an empty library name, which StreamWriter later uses to tell the
        // two sorts apart.
        if (!system) layout->library = Library(I32());
        return layout;
    }

    void ReadElements(size_t at, int depth) {
        int64_t length = ArrayAt(at).Length();
        if (ArrayAt(at).element.kind == BinaryType::Primitive) {
            PrimitiveType type = ArrayAt(at).element.primitive;
            // One byte is the least a Char can take, so for Char the check below is a lower bound;
            // ReadPrimitive still checks each byte.
            int width = type == PrimitiveType::Char ? 1 : PrimitiveWidth(type);
            if (static_cast<uint64_t>(length) * static_cast<uint64_t>(width) > Left()) Fail("array is longer than the stream");
            // Keeping this reference through the loop works only because primitives never place
            // objects in the graph.
            Values& items = ArrayAt(at).items;
            items.reserve(static_cast<size_t>(length));
            for (int64_t i = 0; i < length; ++i) items.emplace_back(ReadPrimitive(type));
            return;
        }
        // Nothing is reserved here, since a null run of a few bytes can cover a huge length. A run
        // stays one item: for length 10, a reference, a run of 8 and another reference give 3
        // items while filled reaches 10.
        int64_t filled = 0;
        while (filled < length) {
            Value v = ReadValue(depth, true);
            if (const NullRun* run = std::get_if<NullRun>(&v)) {
                if (run->count > static_cast<uint64_t>(length - filled)) Fail("run of nulls past the end of the array");
                filled += run->count;
            } else {
                ++filled;
            }
            ArrayAt(at).items.push_back(v);
        }
    }

    // The table grows only when a class description is read, so positions past its end simply have
    // none.
    bool Describes(size_t at) const { return at < describes_.size() && describes_[at] != 0; }

    ArrayObject NewArray() const {
        return ArrayObject{ArrayShape::Single, TypeRef{}, {0}, {}, Values(graph_.resource())};
    }

    // Reads the record after its tag and returns the object's id. Top-level objects have depth 0,
    // so depth 64 is still accepted and 65 fails, which bounds the recursion.
    int32_t ReadObject(RecordType kind, int depth) {
        if (depth > Reader::kMaxDepth) Fail("objects are nested too deeply");
        switch (kind) {
            case RecordType::ClassWithId: {
                int32_t id = I32();
                int32_t metadataId = I32();
                // The metadata id names an earlier object whose own record carried the
                // description. Naming an object that was itself written as ClassWithId is refused,
                // because such objects are not marked in describes_.
                int64_t describedAt = graph_.Position(metadataId);
                if (describedAt < 0 || !Describes(static_cast<size_t>(describedAt))) {
                    Fail("class record refers to an unknown class description");
                }
                // The layout pointer is copied into the new object before Place runs and may move
                // the entries; both objects then share one layout.
                ReadMembers(Place(id, ClassObject{ClassAt(static_cast<size_t>(describedAt)).layout, Values(graph_.resource())}), depth);
                return id;
            }
            case RecordType::SystemClassWithMembers:
            case RecordType::ClassWithMembers:
            case RecordType::SystemClassWithMembersAndTypes:
            case RecordType::ClassWithMembersAndTypes: {
                int32_t id = I32();
                bool typed = kind == RecordType::SystemClassWithMembersAndTypes || kind == RecordType::ClassWithMembersAndTypes;
                bool system = kind == RecordType::SystemClassWithMembers || kind == RecordType::SystemClassWithMembersAndTypes;
                LayoutPtr layout = ReadLayout(typed, system);
                size_t at = Place(id, ClassObject{std::move(layout), Values(graph_.resource())});
                // Marked before the members: an object nested in them may already be of this class.
                if (describes_.size() <= at) describes_.resize(at + 1 + describes_.size() / 2, 0);
                describes_[at] = 1;
                ReadMembers(at, depth);
                return id;
            }
            case RecordType::BinaryObjectString: {
                int32_t id = I32();
                Place(id, StringObject{String()});
                return id;
            }
            case RecordType::ArraySinglePrimitive: {
                int32_t id = I32();
                ArrayObject array = NewArray();
                array.lengths[0] = Count("array length");
                array.element.kind = BinaryType::Primitive;
                array.element.primitive = PrimitiveKind();
                ReadElements(Place(id, std::move(array)), depth);
                return id;
            }
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString: {
                int32_t id = I32();
                ArrayObject array = NewArray();
                array.lengths[0] = Count("array length");
                array.element.kind = kind == RecordType::ArraySingleObject ? BinaryType::Object : BinaryType::String;
                ReadElements(Place(id, std::move(array)), depth);
                return id;
            }
            case RecordType::BinaryArray: {
                int32_t id = I32();
                ArrayObject array = NewArray();
                uint8_t shape = U8();
                if (shape > static_cast<uint8_t>(ArrayShape::RectangularOffset)) Fail("unknown array shape");
                array.shape = static_cast<ArrayShape>(shape);
                int32_t rank = Count("array rank");
                // Every dimension needs a four-byte length, so 40 bytes left allow a rank of at
                // most 10.
                if (rank == 0 || static_cast<size_t>(rank) > Left() / 4) Fail("bad array rank");
                bool single = array.shape == ArrayShape::Single || array.shape == ArrayShape::SingleOffset ||
                              array.shape == ArrayShape::Jagged || array.shape == ArrayShape::JaggedOffset;
                if (single && rank != 1) Fail("bad array rank");
                // Drops the single zero length that NewArray put there for the one-dimensional
                // records.
                array.lengths = {};
                int64_t total = 1;
                for (int32_t i = 0; i < rank; ++i) {
                    int32_t length = Count("array length");
                    array.lengths.push_back(length);
                    total *= length;
                    // Checking after each factor keeps the 64-bit product from overflowing, as
                    // both factors stay below 2^31. Lengths of 65536 by 65536 give 2^32 and are
                    // refused.
                    if (total > std::numeric_limits<int32_t>::max()) Fail("array is too large");
                }
                // Depends on the shapes with offsets coming last in the enum. Bounds are read with
                // I32 rather than Count because they may be negative.
                if (array.shape >= ArrayShape::SingleOffset) {
                    array.lowerBounds.assign(static_cast<size_t>(rank), 0);
                    for (int32_t& bound : array.lowerBounds) bound = I32();
                }
                BinaryType elementKind = ReadBinaryType();
                array.element = ReadTypeInfo(elementKind);
                ReadElements(Place(id, std::move(array)), depth);
                return id;
            }
            default: Fail("not an object record");
        }
    }

    void Check(const Value& v) const {
        if (const Ref* r = std::get_if<Ref>(&v)) {
            if (!graph_.Find(r->id)) Fail("reference to object id " + std::to_string(r->id) + " that never comes");
        }
    }

    // Runs only at the end record, when forward references have had their chance to be met.
    // Strings hold no references and need no visit.
    void Validate() const {
        if (!graph_.Find(graph_.rootId)) Fail("the root object is missing");
        for (const Graph::Entry& entry : graph_.entries()) {
            if (const ClassObject* c = std::get_if<ClassObject>(&entry.object)) {
                for (const Value& v : c->values) Check(v);
            } else if (const ArrayObject* a = std::get_if<ArrayObject>(&entry.object)) {
                for (const Value& v : a->items) Check(v);
            }
        }
    }

    const uint8_t* p_;
    const uint8_t* begin_;
    const uint8_t* end_;
    Graph& graph_;
    std::unordered_map<int32_t, std::string> libraries_;
    // By graph position: whether that object's record carried its class description. Descriptions are
    // found through the graph's own id index, so a class record costs no lookup of its own.
    std::vector<uint8_t> describes_;
};

}  // namespace

// Whatever the graph held before is discarded. The caller ends up with either the complete graph
// or an empty one, and consumed stays 0 on failure because it is set only when Run returns.
Reader::Result Reader::Read(std::string_view bytes, Graph& graph) {
    Result result;
    graph = Graph{};
    try {
        // Most records take 10 to 30 bytes; reserving up front saves regrowing a large table.
        graph.Reserve(bytes.size() / 16 + 8);
        Parser parser(bytes, graph);
        result.consumed = parser.Run();
        result.ok = true;
    } catch (const Malformed& e) {
        result.error = e.what();
    } catch (const std::bad_alloc&) {
        result.error = "out of memory while reading the stream";
    } catch (const std::length_error&) {
        result.error = "the stream describes an object too large to hold";
    }
    if (!result.ok) graph = Graph{};
    return result;
}

}  // namespace engine::nrbf
