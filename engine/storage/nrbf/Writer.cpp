#include "engine/storage/nrbf/Writer.h"

#include <algorithm>
#include <deque>
#include <stdexcept>
#include <unordered_map>

namespace engine::nrbf {
namespace {

struct Dangling : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Emitter {
public:
    Emitter(const Graph& graph, std::string& out) : graph_(graph), out_(out) {}

    void Run() {
        Byte(RecordType::SerializedStreamHeader);
        I32(1);
        I32(-1);
        I32(1);
        I32(0);
        if (!graph_.Find(graph_.rootId)) throw Dangling("the graph has no root object");
        ids_[graph_.rootId] = nextId_++;
        queue_.push_back(graph_.rootId);
        while (!queue_.empty()) {
            int32_t handle = queue_.front();
            queue_.pop_front();
            WriteObject(handle, *graph_.Find(handle));
        }
        Byte(RecordType::MessageEnd);
    }

private:
    void Byte(RecordType t) { out_.push_back(static_cast<char>(t)); }
    void U8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void I32(int32_t v) { Bits(static_cast<uint32_t>(v), 4); }
    void Bits(uint64_t v, int width) {
        for (int i = 0; i < width; ++i) out_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    void String(const std::string& s) {
        uint32_t n = static_cast<uint32_t>(s.size());
        while (n >= 0x80) {
            U8(static_cast<uint8_t>(n | 0x80));
            n >>= 7;
        }
        U8(static_cast<uint8_t>(n));
        out_ += s;
    }
    void PrimitiveBits(const Primitive& p, PrimitiveType type) {
        if (type == PrimitiveType::Char) {
            uint32_t cp = static_cast<uint32_t>(p.bits);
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
            return;
        }
        Bits(p.bits, PrimitiveWidth(type));
    }

    int32_t LibraryId(const std::string& name) {
        auto it = libraries_.find(name);
        if (it != libraries_.end()) return it->second;
        int32_t id = nextId_++;
        libraries_.emplace(name, id);
        Byte(RecordType::BinaryLibrary);
        I32(id);
        String(name);
        return id;
    }

    void TypeInfo(const TypeRef& type) {
        switch (type.kind) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray: U8(static_cast<uint8_t>(type.primitive)); break;
            case BinaryType::SystemClass: String(type.className); break;
            case BinaryType::Class:
                String(type.className);
                I32(libraries_.at(type.library));
                break;
            default: break;
        }
    }

    void Nulls(uint64_t& pending) {
        if (pending == 0) return;
        if (pending == 1) {
            Byte(RecordType::ObjectNull);
        } else if (pending < 256) {
            Byte(RecordType::ObjectNullMultiple256);
            U8(static_cast<uint8_t>(pending));
        } else {
            Byte(RecordType::ObjectNullMultiple);
            I32(static_cast<int32_t>(pending));
        }
        pending = 0;
    }

    // A member or slot that holds an object, a string, a null or a boxed primitive.
    void ValueRecord(const Value& v) {
        if (std::holds_alternative<Null>(v) || std::holds_alternative<NullRun>(v)) {
            Byte(RecordType::ObjectNull);
        } else if (const Primitive* p = std::get_if<Primitive>(&v)) {
            Byte(RecordType::MemberPrimitiveTyped);
            U8(static_cast<uint8_t>(p->type));
            PrimitiveBits(*p, p->type);
        } else {
            int32_t handle = std::get<Ref>(v).id;
            const Object* target = graph_.Find(handle);
            if (!target) throw Dangling("the graph refers to object " + std::to_string(handle) + " that it does not hold");
            auto it = ids_.find(handle);
            if (it != ids_.end()) {
                Byte(RecordType::MemberReference);
                I32(it->second);
            } else if (const StringObject* s = std::get_if<StringObject>(target)) {
                int32_t id = nextId_++;
                ids_.emplace(handle, id);
                Byte(RecordType::BinaryObjectString);
                I32(id);
                String(s->value);
            } else {
                int32_t id = nextId_++;
                ids_.emplace(handle, id);
                queue_.push_back(handle);
                Byte(RecordType::MemberReference);
                I32(id);
            }
        }
    }

    void WriteClass(int32_t id, const ClassObject& object) {
        const ClassLayout& layout = *object.layout;
        auto known = described_.find(layout.name);
        if (known != described_.end() && *known->second.layout == layout) {
            Byte(RecordType::ClassWithId);
            I32(id);
            I32(known->second.id);
        } else {
            int32_t libraryId = layout.library.empty() ? 0 : LibraryId(layout.library);
            if (layout.typed) {
                for (const Member& m : layout.members) {
                    if (m.type.kind == BinaryType::Class) LibraryId(m.type.library);
                }
            }
            bool system = layout.library.empty();
            Byte(layout.typed ? (system ? RecordType::SystemClassWithMembersAndTypes : RecordType::ClassWithMembersAndTypes)
                              : (system ? RecordType::SystemClassWithMembers : RecordType::ClassWithMembers));
            I32(id);
            String(layout.name);
            I32(static_cast<int32_t>(layout.members.size()));
            for (const Member& m : layout.members) String(m.name);
            if (layout.typed) {
                for (const Member& m : layout.members) U8(static_cast<uint8_t>(m.type.kind));
                for (const Member& m : layout.members) TypeInfo(m.type);
            }
            if (!system) I32(libraryId);
            described_[layout.name] = {id, object.layout};
        }
        for (size_t i = 0; i < layout.members.size(); ++i) {
            const Value& v = i < object.values.size() ? object.values[i] : Value{Null{}};
            const TypeRef& type = layout.members[i].type;
            const Primitive* p = std::get_if<Primitive>(&v);
            if (layout.typed && type.kind == BinaryType::Primitive) {
                PrimitiveBits(p ? *p : Primitive{0, type.primitive}, type.primitive);
            } else {
                ValueRecord(v);
            }
        }
    }

    void WriteArray(int32_t id, const ArrayObject& array) {
        const TypeRef& element = array.element;
        bool single = array.shape == ArrayShape::Single && array.lengths.size() == 1;
        int32_t length = array.lengths.empty() ? 0 : array.lengths[0];
        if (single && element.kind == BinaryType::Primitive) {
            Byte(RecordType::ArraySinglePrimitive);
            I32(id);
            I32(length);
            U8(static_cast<uint8_t>(element.primitive));
        } else if (single && (element.kind == BinaryType::Object || element.kind == BinaryType::String)) {
            Byte(element.kind == BinaryType::Object ? RecordType::ArraySingleObject : RecordType::ArraySingleString);
            I32(id);
            I32(length);
        } else {
            if (element.kind == BinaryType::Class) LibraryId(element.library);
            Byte(RecordType::BinaryArray);
            I32(id);
            U8(static_cast<uint8_t>(array.shape));
            I32(static_cast<int32_t>(array.lengths.size()));
            for (int32_t l : array.lengths) I32(l);
            for (int32_t b : array.lowerBounds) I32(b);
            U8(static_cast<uint8_t>(element.kind));
            TypeInfo(element);
        }
        int64_t total = array.Length();
        if (element.kind == BinaryType::Primitive) {
            array.VisitSlots(total, [&](const Value& v) {
                const Primitive* p = std::get_if<Primitive>(&v);
                PrimitiveBits(p ? *p : Primitive{0, element.primitive}, element.primitive);
            });
            return;
        }
        uint64_t pendingNulls = 0;
        int64_t written = 0;
        for (const Value& v : array.items) {
            if (written >= total) break;
            if (const NullRun* run = std::get_if<NullRun>(&v)) {
                uint64_t n = std::min<uint64_t>(run->count, static_cast<uint64_t>(total - written));
                pendingNulls += n;
                written += static_cast<int64_t>(n);
                continue;
            }
            ++written;
            if (std::holds_alternative<Null>(v)) {
                ++pendingNulls;
                continue;
            }
            Nulls(pendingNulls);
            ValueRecord(v);
        }
        // Slots the graph leaves out are null.
        pendingNulls += static_cast<uint64_t>(total - written);
        Nulls(pendingNulls);
    }

    void WriteObject(int32_t handle, const Object& object) {
        int32_t id = ids_.at(handle);
        if (const ClassObject* c = std::get_if<ClassObject>(&object)) {
            WriteClass(id, *c);
        } else if (const ArrayObject* a = std::get_if<ArrayObject>(&object)) {
            WriteArray(id, *a);
        } else {
            Byte(RecordType::BinaryObjectString);
            I32(id);
            String(std::get<StringObject>(object).value);
        }
    }

    struct Described {
        int32_t id = 0;
        LayoutPtr layout;
    };

    const Graph& graph_;
    std::string& out_;
    int32_t nextId_ = 1;
    std::unordered_map<int32_t, int32_t> ids_;  // graph id → stream id
    std::unordered_map<std::string, int32_t> libraries_;
    std::unordered_map<std::string, Described> described_;
    std::deque<int32_t> queue_;
};

}  // namespace

bool Writer::Write(const Graph& graph, std::string& out, std::string* error) {
    out.clear();
    try {
        Emitter(graph, out).Run();
        return true;
    } catch (const Dangling& e) {
        if (error) *error = e.what();
    }
    out.clear();
    return false;
}

}  // namespace engine::nrbf
