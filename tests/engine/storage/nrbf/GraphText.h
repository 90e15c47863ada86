/*
 * Turns a graph into one line of text by a recursive walk. Of() creates a walker for a single use
 * and hands it the root as a reference; Value() appends to the shared output and calls itself for
 * members and array items. Object ids stay out of the text, so two graphs that number the same
 * objects differently still compare equal.
 */
#pragma once
// A graph as text, walked from the root, so that different encodings of one graph compare equal: objects by
// class and member values; an object met again prints as ^N (the N-th object met).
#include <bit>
#include <sstream>
#include <string>
#include <unordered_map>

#include "engine/storage/nrbf/Graph.h"

namespace nrbf_test {

class GraphText {
public:
    static std::string Of(const engine::nrbf::Graph& graph) {
        GraphText t(graph);
        t.Value(engine::nrbf::Ref{graph.rootId});
        return t.out_.str();
    }

private:
    explicit GraphText(const engine::nrbf::Graph& graph) : graph_(graph) {}

    void Value(const engine::nrbf::Value& v) {
        using namespace engine::nrbf;
        if (std::holds_alternative<Null>(v)) {
            out_ << "null";
        } else if (const NullRun* run = std::get_if<NullRun>(&v)) {
            // A run is spelled out slot by slot, so a run of two and two single nulls both give
            // "null,null".
            for (uint32_t i = 0; i < run->count; ++i) out_ << (i ? "," : "") << "null";
        } else if (const Primitive* p = std::get_if<Primitive>(&v)) {
            if (p->type == PrimitiveType::Single) out_ << p->AsSingle();
            else if (p->type == PrimitiveType::Boolean) out_ << (p->AsBoolean() ? "true" : "false");
            else out_ << p->AsInt64();
        } else {
            int32_t id = std::get<Ref>(v).id;
            // The number is the count of objects met before this one, starting at 0. It is entered
            // before the object's contents are walked, which is what ends the recursion on a
            // cycle. Strings and missing objects take a number too.
            auto [it, fresh] = seen_.try_emplace(id, static_cast<int>(seen_.size()));
            if (!fresh) {
                out_ << '^' << it->second;
                return;
            }
            const Object* object = graph_.Find(id);
            if (!object) {
                out_ << "<missing>";
            } else if (const StringObject* s = std::get_if<StringObject>(object)) {
                out_ << '"' << s->value << '"';
            } else if (const ClassObject* c = std::get_if<ClassObject>(object)) {
                out_ << c->layout->name << '{';
                for (size_t i = 0; i < c->values.size(); ++i) {
                    // Values and member names are matched by position, so the layout needs at
                    // least as many members as the object has values.
                    out_ << (i ? "," : "") << c->layout->members[i].name << '=';
                    Value(c->values[i]);
                }
                out_ << '}';
            } else {
                const ArrayObject& a = std::get<ArrayObject>(*object);
                out_ << '[';
                for (size_t i = 0; i < a.items.size(); ++i) {
                    if (i) out_ << ',';
                    Value(a.items[i]);
                }
                out_ << ']';
            }
        }
    }

    // Borrowed, not copied: the walker must not outlive the caller's graph, and it lives only
    // within Of().
    const engine::nrbf::Graph& graph_;
    std::ostringstream out_;
    std::unordered_map<int32_t, int> seen_;
};

}  // namespace nrbf_test
