/*
 * Writes graphs built in memory and checks the exact bytes against streams spelled out with
 * StreamBytes, or reads them back and compares the text of both graphs. SharingGraph() supplies
 * the graph with shared objects for the order, round-trip and refusal tests; the last of these
 * breaks one reference first. The null-run test builds its own small arrays.
 */
#include "engine/storage/nrbf/Writer.h"

#include <gtest/gtest.h>

#include "engine/storage/nrbf/GraphText.h"
#include "engine/storage/nrbf/Reader.h"
#include "engine/storage/nrbf/StreamBytes.h"

using namespace engine::nrbf;
using nrbf_test::GraphText;
using nrbf_test::StreamBytes;

namespace {

LayoutPtr Layout(std::string name, std::string library, std::vector<Member> members) {
    return std::make_shared<ClassLayout>(ClassLayout{std::move(name), std::move(library), std::move(members), true});
}

// A root of library "A" whose members hold: a "B.Thing" twice (one object), a string twice (one object),
// a second Thing, and a null.
Graph SharingGraph() {
    Graph g;
    auto thing = Layout("B.Thing", "B", {{"n", TypeRef::OfPrimitive(PrimitiveType::Int32)}});
    auto root = Layout("A.Root", "A",
                       {{"first", TypeRef::OfClass("B.Thing", "B")},
                        {"same", TypeRef::OfClass("B.Thing", "B")},
                        {"name", TypeRef::OfString()},
                        {"sameName", TypeRef::OfString()},
                        {"other", TypeRef::OfClass("B.Thing", "B")},
                        {"none", TypeRef::OfObject()}});
    // The root goes in first with no values, because the ids it must refer to are handed out only
    // by the Add calls below.
    g.rootId = g.Add(ClassObject{root, {}});
    int32_t t1 = g.Add(ClassObject{thing, {Primitive::Int32(1)}});
    int32_t t2 = g.Add(ClassObject{thing, {Primitive::Int32(2)}});
    int32_t name = g.Add(StringObject{"n"});
    // The values line up with the six members by position; repeating t1 and name is what makes
    // those objects shared.
    std::get<ClassObject>(*g.Find(g.rootId)).values = {Ref{t1}, Ref{t1}, Ref{name}, Ref{name}, Ref{t2}, Null{}};
    return g;
}

TEST(NrbfWriter, WritesInTheRuntimesOrder) {
    StreamBytes s;
    // Libraries go out when a class record first needs them, the object's own first; ids from one counter:
    // root 1, libraries 2 and 3, the queued Thing 4, the string 5 where first met, the second Thing 6.
    s.Header().Library(2, "A").Library(3, "B");
    s.Tag(RecordType::ClassWithMembersAndTypes).I32(1).Str("A.Root").I32(6);
    for (const char* m : {"first", "same", "name", "sameName", "other", "none"}) s.Str(m);
    s.Kind(BinaryType::Class).Kind(BinaryType::Class).Kind(BinaryType::String).Kind(BinaryType::String);
    s.Kind(BinaryType::Class).Kind(BinaryType::Object);
    // One name and library id for each of the three class-typed members; the String and Object
    // kinds add nothing here.
    s.Str("B.Thing").I32(3).Str("B.Thing").I32(3).Str("B.Thing").I32(3);
    // The root's own library, which ends the description; its values come next.
    s.I32(2);
    // The Things are only referred to here and written after the root, while the string is defined
    // in its first slot and referred to in the second.
    s.Ref(4).Ref(4).String(5, "n").Ref(5).Ref(6).Tag(RecordType::ObjectNull);
    s.Tag(RecordType::ClassWithMembersAndTypes).I32(4).Str("B.Thing").I32(1).Str("n");
    // The 3 is the library and the 1 is the value of n.
    s.Kind(BinaryType::Primitive).Prim(PrimitiveType::Int32).I32(3).I32(1);
    // The second Thing reuses the description written with object 4: id 6, class from 4, n = 2.
    s.Tag(RecordType::ClassWithId).I32(6).I32(4).I32(2);
    s.End();

    std::string out;
    ASSERT_TRUE(Writer::Write(SharingGraph(), out));
    EXPECT_EQ(out, s.str());
}

TEST(NrbfWriter, ConsecutiveNullSlotsBecomeOneRun) {
    struct Case {
        uint32_t nulls;
        std::string record;
    };
    // The counts sit at the borders between record kinds: 1 has a record of its own, 2 to 255 fit
    // a one-byte count, and 256 upwards need 32 bits.
    const Case cases[] = {
        {1, StreamBytes().Tag(RecordType::ObjectNull).str()},
        {2, StreamBytes().Tag(RecordType::ObjectNullMultiple256).U8(2).str()},
        {255, StreamBytes().Tag(RecordType::ObjectNullMultiple256).U8(255).str()},
        {256, StreamBytes().Tag(RecordType::ObjectNullMultiple).I32(256).str()},
        {70000, StreamBytes().Tag(RecordType::ObjectNullMultiple).I32(70000).str()},
    };
    for (const Case& c : cases) {
        // The nulls come as single slots and as a run, and must merge either way.
        Graph g;
        int32_t text = g.Add(StringObject{"x"});
        ArrayObject array;
        // The length counts slots, not entries: 255 nulls are stored as a null, a run of 254 and
        // the reference, three entries for 256 slots.
        array.lengths = {static_cast<int32_t>(c.nulls + 1)};
        array.items.push_back(Null{});
        if (c.nulls > 1) array.items.push_back(NullRun{c.nulls - 1});
        array.items.push_back(Ref{text});
        g.rootId = g.Add(std::move(array));

        // The array takes id 1, so the string that fills its last slot gets id 2.
        std::string expected = StreamBytes().Header().Tag(RecordType::ArraySingleObject).I32(1).I32(static_cast<int32_t>(c.nulls + 1)).str() +
                               c.record + StreamBytes().String(2, "x").End().str();
        std::string out;
        ASSERT_TRUE(Writer::Write(g, out));
        EXPECT_EQ(out, expected) << c.nulls << " nulls";
    }
}

TEST(NrbfWriter, WhatItWritesReadsBackAsTheSameGraph) {
    Graph g = SharingGraph();
    std::string out;
    ASSERT_TRUE(Writer::Write(g, out));
    Graph back;
    Reader::Result r = Reader::Read(out, back);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(GraphText::Of(back), GraphText::Of(g));
    // The literal also pins the sharing itself: with the root as number 0, ^1 is the first Thing
    // and ^2 the string.
    EXPECT_EQ(GraphText::Of(back), "A.Root{first=B.Thing{n=1},same=^1,name=\"n\",sameName=^2,other=B.Thing{n=2},none=null}");
}

TEST(NrbfWriter, RefusesAGraphThatRefersToAMissingObject) {
    Graph g = SharingGraph();
    // Index 4 is the member "other"; no object has the id 999, and the message must name it.
    std::get<ClassObject>(*g.Find(g.rootId)).values[4] = Ref{999};
    std::string out, error;
    EXPECT_FALSE(Writer::Write(g, out, &error));
    EXPECT_NE(error.find("999"), std::string::npos);
    // A refused graph leaves no partial stream in the output.
    EXPECT_TRUE(out.empty());
}

}  // namespace
