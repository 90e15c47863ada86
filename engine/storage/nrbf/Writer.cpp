/*
 * Turns an object graph into stream bytes breadth first. Run seeds a queue with the root's graph
 * position and pops until it is empty; WriteClass and WriteArray pass values that may be
 * references to ValueRecord, which gives unmet objects an id and queues them. The shared ids_
 * table tells met objects from new ones, so cycles end. A reference the graph cannot resolve
 * throws Dangling, which Write turns into false and an empty output.
 */
#include "engine/storage/nrbf/Writer.h"

#include <algorithm>
#include <deque>
#include <stdexcept>

#include "engine/storage/nrbf/StreamWriter.h"

namespace engine::nrbf {
namespace {

// Carries the message up to Write, which catches this type alone; other exceptions pass on to the
// caller.
struct Dangling : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Walks the graph in the runtime's order: the root, then every object queued at its first reference.
class Emitter {
public:
    Emitter(const Graph& graph, std::string& out) : graph_(graph), w_(out) {}

    void Run() {
        // Only a first estimate: 100 entries reserve 1664 bytes, and the output still grows if
        // they need more.
        w_.Reserve(graph_.size() * 16 + 64);
        w_.Header();
        int64_t root = graph_.Position(graph_.rootId);
        if (root < 0) throw Dangling("the graph has no root object");
        ids_.assign(graph_.size(), 0);
        // Must come before any other id is taken: the counter starts at 1, the root id the header
        // names.
        ids_[static_cast<size_t>(root)] = w_.NextId();
        queue_.push_back(static_cast<size_t>(root));
        while (!queue_.empty()) {
            size_t at = queue_.front();
            queue_.pop_front();
            WriteObject(ids_[at], graph_.entries()[at].object);
        }
        w_.End();
    }

private:
    // A member or slot that holds an object, a string, a null or a boxed primitive.
    void ValueRecord(const Value& v) {
        // A NullRun in a member's place fills one slot, so its count is ignored here.
        if (std::holds_alternative<Null>(v) || std::holds_alternative<NullRun>(v)) {
            w_.Null();
        } else if (const Primitive* p = std::get_if<Primitive>(&v)) {
            w_.TypedPrimitive(*p);
        } else {
            int32_t handle = std::get<Ref>(v).id;
            int64_t at = graph_.Position(handle);
            if (at < 0) throw Dangling("the graph refers to object " + std::to_string(handle) + " that it does not hold");
            // Stays valid through the calls below, since ids_ keeps its size once Run has filled
            // it.
            int32_t& id = ids_[static_cast<size_t>(at)];
            if (id != 0) {
                w_.Reference(id);
            } else if (const StringObject* s = std::get_if<StringObject>(&graph_.entries()[static_cast<size_t>(at)].object)) {
                // Strings are written where first met.
                id = w_.NextId();
                w_.String(id, s->value);
            } else {
                // The id is fixed when the object is queued, so references can go out before its
                // record does.
                id = w_.NextId();
                queue_.push_back(static_cast<size_t>(at));
                w_.Reference(id);
            }
        }
    }

    void WriteClass(int32_t id, const ClassObject& object) {
        const ClassLayout& layout = *object.layout;
        w_.ClassRecord(id, object.layout);
        for (size_t i = 0; i < layout.members.size(); ++i) {
            const Value& v = i < object.values.size() ? object.values[i] : Value{Null{}};
            const TypeRef& type = layout.members[i].type;
            if (layout.typed && type.kind == BinaryType::Primitive) {
                const Primitive* p = std::get_if<Primitive>(&v);
                // Typed primitives are raw bytes without a tag, so a missing or mismatched value
                // must still fill the member's width; zero does.
                w_.RawPrimitive(p ? *p : Primitive{0, type.primitive}, type.primitive);
            } else {
                ValueRecord(v);
            }
        }
    }

    void WriteArray(int32_t id, const ArrayObject& array) {
        w_.ArrayRecord(id, array);
        int64_t total = array.Length();
        if (array.element.kind == BinaryType::Primitive) {
            array.VisitSlots(total, [&](const Value& v) {
                const Primitive* p = std::get_if<Primitive>(&v);
                w_.RawPrimitive(p ? *p : Primitive{0, array.element.primitive}, array.element.primitive);
            });
            return;
        }
        // Nulls are held back so that neighbours merge. With total 6 and items null, run of 2,
        // object, run of 9: Nulls(3), the object, then the last run is cut to 2 and written after
        // the loop.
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
            w_.Nulls(pendingNulls);
            pendingNulls = 0;
            ValueRecord(v);
        }
        // Slots the graph leaves out are null.
        w_.Nulls(pendingNulls + static_cast<uint64_t>(total - written));
    }

    void WriteObject(int32_t id, const Object& object) {
        if (const ClassObject* c = std::get_if<ClassObject>(&object)) {
            WriteClass(id, *c);
        } else if (const ArrayObject* a = std::get_if<ArrayObject>(&object)) {
            WriteArray(id, *a);
        } else {
            // Reached only when the root itself is a string; ValueRecord writes other strings in
            // place and never queues them.
            w_.String(id, std::get<StringObject>(object).value);
        }
    }

    const Graph& graph_;
    StreamWriter w_;
    std::vector<int32_t> ids_;  // by graph position: the stream id, 0 until assigned
    std::deque<size_t> queue_;
};

}  // namespace

// On failure the partial output is dropped; on success error is left untouched.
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
