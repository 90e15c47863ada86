/*
 * Feeds hand-built byte streams to Reader::Read and checks the resulting graph, the number of
 * bytes consumed or the error. Three functions encode the same small graph with different record
 * kinds, and GraphText reduces each result to text that must equal kShelf. The same three streams
 * are then cut at each length, while other builders supply malformed, deeply nested, cyclic and
 * very long input.
 */
#include "engine/storage/nrbf/Reader.h"

#include <gtest/gtest.h>

#include "engine/storage/nrbf/GraphText.h"
#include "engine/storage/nrbf/StreamBytes.h"

using engine::nrbf::BinaryType;
using engine::nrbf::Graph;
using engine::nrbf::PrimitiveType;
using engine::nrbf::Reader;
using engine::nrbf::RecordType;
using nrbf_test::GraphText;
using nrbf_test::StreamBytes;

namespace {

// Bit patterns of the 32-bit floats 1.5 and 2.0, since StreamBytes writes a Single through I32.
constexpr int32_t kOneAndAHalf = 0x3FC00000;
constexpr int32_t kTwo = 0x40000000;

// One small graph: a shelf with a count, a label and five box slots [box1, null, null, box2, box1].

// The runtime's own way: typed class records, references, a class-typed array, a run of nulls, class reuse.
std::string RuntimeStyle() {
    StreamBytes s;
    // The library record comes before the class records that cite its id.
    s.Header().Library(2, "Game");
    s.Tag(RecordType::ClassWithMembersAndTypes).I32(1).Str("Game.Shelf").I32(3).Str("count").Str("label").Str("boxes");
    // The kinds of all members come first, then the extra details in the same order: Int32 for
    // count, nothing for the string, and a class name with its library for boxes.
    s.Kind(BinaryType::Primitive).Kind(BinaryType::String).Kind(BinaryType::Class);
    // Of the two closing 2s, the first is the library of the member type Game.Box[], the second
    // that of Game.Shelf itself.
    s.Prim(PrimitiveType::Int32).Str("Game.Box[]").I32(2).I32(2);
    // Values follow in member order. The count needs no tag because its type was declared above,
    // the label is defined in place as object 3, and boxes points ahead to object 4.
    s.I32(7).String(3, "top").Ref(4);
    // Object 4: the byte 0 marks a single-dimension array, then come rank 1, length 5 and the item
    // type with its library.
    s.Tag(RecordType::BinaryArray).I32(4).U8(0).I32(1).I32(5).Kind(BinaryType::Class).Str("Game.Box").I32(2);
    // The records must fill exactly five slots: 1 reference + 2 nulls + 2 references.
    s.Ref(5).Tag(RecordType::ObjectNullMultiple256).U8(2).Ref(6).Ref(5);
    s.Tag(RecordType::ClassWithMembersAndTypes).I32(5).Str("Game.Box").I32(1).Str("weight");
    s.Kind(BinaryType::Primitive).Prim(PrimitiveType::Single).I32(2).I32(kOneAndAHalf);
    // Object 6 borrows the description given with object 5, so only its value follows, with no
    // names or types.
    s.Tag(RecordType::ClassWithId).I32(6).I32(5).I32(kTwo);
    return s.End().str();
}

// Class records without member types (values as typed primitive records), an object array, single nulls,
// objects nested inline where first met.
std::string UntypedInline() {
    StreamBytes s;
    s.Header().Library(7, "Game");
    s.Tag(RecordType::ClassWithMembers).I32(1).Str("Game.Shelf").I32(3).Str("count").Str("label").Str("boxes").I32(7);
    s.Tag(RecordType::MemberPrimitiveTyped).Prim(PrimitiveType::Int32).I32(7);
    s.String(3, "top");
    s.Tag(RecordType::ArraySingleObject).I32(4).I32(5);
    // The box's definition itself fills the first slot. A system class record names no library, so
    // the member's value follows its name directly.
    s.Tag(RecordType::SystemClassWithMembers).I32(5).Str("Game.Box").I32(1).Str("weight");
    s.Tag(RecordType::MemberPrimitiveTyped).Prim(PrimitiveType::Single).I32(kOneAndAHalf);
    s.Tag(RecordType::ObjectNull).Tag(RecordType::ObjectNull);
    // The borrowed description has no member types either, so the value must again bring its own.
    s.Tag(RecordType::ClassWithId).I32(6).I32(5).Tag(RecordType::MemberPrimitiveTyped).Prim(PrimitiveType::Single).I32(kTwo);
    s.Ref(5);
    return s.End().str();
}

// References to objects that come later, the 32-bit run of nulls, a library defined among the objects, and
// every class described in full.
std::string ForwardReferences() {
    StreamBytes s;
    s.Header().Library(9, "Game");
    s.Tag(RecordType::ClassWithMembersAndTypes).I32(1).Str("Game.Shelf").I32(3).Str("count").Str("label").Str("boxes");
    // The kind ObjectArray has no extra details, so only Int32 stands between the kinds and the
    // library id 9.
    s.Kind(BinaryType::Primitive).Kind(BinaryType::String).Kind(BinaryType::ObjectArray).Prim(PrimitiveType::Int32).I32(9);
    // Neither 3 nor 4 is defined yet; the reader can only judge such references once later records
    // have been read.
    s.I32(7).Ref(3).Ref(4);
    s.String(3, "top");
    s.Tag(RecordType::ArraySingleObject).I32(4).I32(5).Ref(5).Tag(RecordType::ObjectNullMultiple).I32(2).Ref(6).Ref(5);
    s.Library(10, "Game2");
    // The boxes belong to library 10 here, yet the expected text is unchanged because GraphText
    // prints class names without libraries.
    for (auto [id, weight] : {std::pair{5, kOneAndAHalf}, std::pair{6, kTwo}}) {
        s.Tag(RecordType::ClassWithMembersAndTypes).I32(id).Str("Game.Box").I32(1).Str("weight");
        s.Kind(BinaryType::Primitive).Prim(PrimitiveType::Single).I32(10).I32(weight);
    }
    return s.End().str();
}

// Objects are numbered as met: shelf 0, label 1, array 2, first box 3. The last slot holds that
// box again, hence ^3.
const char* const kShelf =
    "Game.Shelf{count=7,label=\"top\",boxes=[Game.Box{weight=1.5},null,null,Game.Box{weight=2},^3]}";

TEST(NrbfReader, ReadsEveryEncodingOfOneGraphAlike) {
    for (const std::string& stream : {RuntimeStyle(), UntypedInline(), ForwardReferences()}) {
        Graph graph;
        Reader::Result r = Reader::Read(stream, graph);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(GraphText::Of(graph), kShelf);
        EXPECT_EQ(r.consumed, stream.size());
    }
}

TEST(NrbfReader, StopsAtTheEndRecordAndIgnoresWhatFollows) {
    std::string stream = RuntimeStyle();
    Graph graph;
    // The explicit length is needed because the fourth byte is zero; without it the string would
    // end after three bytes.
    const std::string tail("\x05\xff\xff\x00 the end of an older, longer save", 37);
    Reader::Result r = Reader::Read(stream + tail, graph);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.consumed, stream.size());
    EXPECT_EQ(GraphText::Of(graph), kShelf);
}

TEST(NrbfReader, EveryCutShortStreamIsAnError) {
    for (const std::string& stream : {RuntimeStyle(), UntypedInline(), ForwardReferences()}) {
        // The longest prefix lacks just the one-byte end record, so a stream whose objects are all
        // complete is still refused without it.
        for (size_t n = 0; n < stream.size(); ++n) {
            Graph graph;
            Reader::Result r = Reader::Read(std::string_view(stream).substr(0, n), graph);
            EXPECT_FALSE(r.ok) << "accepted the first " << n << " bytes";
            EXPECT_FALSE(r.error.empty());
            // A failed read must leave no half-built graph behind.
            EXPECT_EQ(graph.size(), 0u);
        }
    }
}

// A stream to be refused: a label for the failure output, the bytes, and a fragment that the
// reader's message must contain.
struct BadStream {
    const char* what;
    std::string bytes;
    const char* error;
};

// Stops right where the value of the only member is due, so the record a caller appends next lands
// in a member slot, not at top level or in an array.
StreamBytes Shelf() {
    StreamBytes s;
    s.Header().Library(2, "Game");
    s.Tag(RecordType::ClassWithMembersAndTypes).I32(1).Str("Game.Shelf").I32(1).Str("boxes");
    return s.Kind(BinaryType::ObjectArray).I32(2);
}

// Each array has one slot, filled by the next array, and the innermost holds a null: a depth of 3
// reads as [[[null]]].
std::string Nested(int depth) {
    StreamBytes s;
    s.Header();
    for (int i = 1; i <= depth; ++i) s.Tag(RecordType::ArraySingleObject).I32(i).I32(1);
    s.Tag(RecordType::ObjectNull);
    return s.End().str();
}

// Many of the streams close with an end record so that the intended fault, not a missing end, is
// what the reader meets. Keep that when adding a case, or the error may be about truncation.
std::vector<BadStream> BadStreams() {
    // The counts of 1 << 30 claim far more than the few bytes that follow and must be refused for
    // that. The rectangular array has 2^20 × 2^20 = 2^40 items, more than 32 bits can count,
    // though each length alone fits.
    return {
        {"empty", "", "empty"},
        {"no header", StreamBytes().Tag(RecordType::BinaryLibrary).I32(1).str(), "no header"},
        {"unknown version", StreamBytes().Tag(RecordType::SerializedStreamHeader).I32(1).I32(-1).I32(2).I32(0).End().str(), "version"},
        {"string longer than the data", StreamBytes().Header().Tag(RecordType::BinaryObjectString).I32(1).U8(100).Raw("abc").str(), "ends before"},
        {"string length of six bytes", StreamBytes().Header().Tag(RecordType::BinaryObjectString).I32(1).Raw("\xff\xff\xff\xff\xff\x01").str(), "too long"},
        {"primitive array past the data", StreamBytes().Header().Tag(RecordType::ArraySinglePrimitive).I32(1).I32(1 << 30).Prim(PrimitiveType::Int32).End().str(), "longer than the stream"},
        {"negative array length", StreamBytes().Header().Tag(RecordType::ArraySingleObject).I32(1).I32(-1).End().str(), "negative"},
        {"member count past the data", StreamBytes().Header().Library(2, "G").Tag(RecordType::ClassWithMembersAndTypes).I32(1).Str("C").I32(1 << 30).End().str(), "past the end"},
        {"unknown record kind", StreamBytes().Header().U8(0x30).End().str(), "unexpected record kind 48"},
        {"method call", StreamBytes().Header().Tag(RecordType::MethodCall).End().str(), "unexpected record kind 21"},
        {"header where a value belongs", Shelf().Tag(RecordType::SerializedStreamHeader).End().str(), "where a value belongs"},
        {"id defined twice", StreamBytes().Header().String(1, "a").String(1, "b").End().str(), "defined twice"},
        {"library defined twice", StreamBytes().Header().Library(2, "a").Library(2, "b").String(1, "s").End().str(), "library id defined twice"},
        {"reference that never comes", Shelf().Ref(99).End().str(), "never comes"},
        {"reuse of an unknown class", StreamBytes().Header().Tag(RecordType::ClassWithId).I32(1).I32(5).End().str(), "unknown class description"},
        {"undefined library", StreamBytes().Header().Tag(RecordType::ClassWithMembers).I32(1).Str("C").I32(0).I32(8).End().str(), "not defined"},
        {"unknown member type", StreamBytes().Header().Library(2, "G").Tag(RecordType::ClassWithMembersAndTypes).I32(1).Str("C").I32(1).Str("m").U8(9).End().str(), "unknown member type"},
        {"decimal member", StreamBytes().Header().Library(2, "G").Tag(RecordType::ClassWithMembersAndTypes).I32(1).Str("C").I32(1).Str("m").Kind(BinaryType::Primitive).Prim(PrimitiveType::Decimal).End().str(), "unsupported primitive"},
        {"run of nulls in a member", Shelf().Tag(RecordType::ObjectNullMultiple256).U8(2).End().str(), "outside an array"},
        {"run of nulls past the array", StreamBytes().Header().Tag(RecordType::ArraySingleObject).I32(1).I32(2).Tag(RecordType::ObjectNullMultiple256).U8(3).End().str(), "past the end of the array"},
        {"empty run of nulls", StreamBytes().Header().Tag(RecordType::ArraySingleObject).I32(1).I32(2).Tag(RecordType::ObjectNullMultiple256).U8(0).End().str(), "empty run"},
        {"rank two single array", StreamBytes().Header().Tag(RecordType::BinaryArray).I32(1).U8(0).I32(2).I32(1).I32(1).End().str(), "bad array rank"},
        {"rectangular array too large", StreamBytes().Header().Tag(RecordType::BinaryArray).I32(1).U8(2).I32(2).I32(1 << 20).I32(1 << 20).End().str(), "too large"},
        {"nesting too deep", Nested(Reader::kMaxDepth + 2), "nested too deeply"},
        {"root never defined", StreamBytes().Header(5).String(1, "s").End().str(), "root object is missing"},
    };
}

TEST(NrbfReader, RefusesMalformedStreamsWithAReason) {
    for (const BadStream& bad : BadStreams()) {
        Graph graph;
        Reader::Result r = Reader::Read(bad.bytes, graph);
        EXPECT_FALSE(r.ok) << bad.what;
        EXPECT_NE(r.error.find(bad.error), std::string::npos) << bad.what << ": " << r.error;
    }
}

TEST(NrbfReader, NestingJustWithinTheLimitIsRead) {
    Graph graph;
    // One level more is refused in the table above, so the two tests together pin the limit from
    // both sides. The graph counts one object per array; the innermost null is not an object.
    Reader::Result r = Reader::Read(Nested(Reader::kMaxDepth + 1), graph);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(graph.size(), static_cast<size_t>(Reader::kMaxDepth + 1));
}

TEST(NrbfReader, AHugeRunOfNullsCostsNoMemory) {
    // One run record covers all 2,147,483,647 slots, so the stream itself stays tiny.
    std::string stream = StreamBytes()
                             .Header()
                             .Tag(RecordType::ArraySingleObject).I32(1).I32(0x7FFFFFFF)
                             .Tag(RecordType::ObjectNullMultiple).I32(0x7FFFFFFF)
                             .End()
                             .str();
    Graph graph;
    ASSERT_TRUE(Reader::Read(stream, graph).ok);
    const auto& array = std::get<engine::nrbf::ArrayObject>(*graph.Find(1));
    // Length() counts slots while items holds stored entries, here a single run; an index into
    // items is therefore not a slot number.
    EXPECT_EQ(array.Length(), 0x7FFFFFFF);
    EXPECT_EQ(array.items.size(), 1u);
}

TEST(NrbfReader, CyclesAreGraphsLikeAnyOther) {
    // Two arrays holding each other: valid for the format, and the reader must not walk in circles.
    std::string stream = StreamBytes()
                             .Header()
                             .Tag(RecordType::ArraySingleObject).I32(1).I32(1).Ref(2)
                             .Tag(RecordType::ArraySingleObject).I32(2).I32(1).Ref(1)
                             .End()
                             .str();
    Graph graph;
    ASSERT_TRUE(Reader::Read(stream, graph).ok);
    // The walk opens array 1 as number 0, opens array 2 inside it, then meets array 1 again and
    // prints ^0.
    EXPECT_EQ(GraphText::Of(graph), "[[^0]]");
}

TEST(NrbfReader, InvalidUtf8InStringsBecomesReplacementCharacters) {
    // The byte FF can start no UTF-8 sequence, and C3 needs a continuation byte that "(" is not.
    // Each becomes one U+FFFD, written EF BF BD, and the "(" survives.
    std::string stream = StreamBytes().Header().String(1, "ok\xff\xc3(").End().str();
    Graph graph;
    ASSERT_TRUE(Reader::Read(stream, graph).ok);
    EXPECT_EQ(std::get<engine::nrbf::StringObject>(*graph.Find(1)).value, "ok\xEF\xBF\xBD\xEF\xBF\xBD(");
}

}  // namespace
