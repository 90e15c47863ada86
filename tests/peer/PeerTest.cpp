// Our save files against the runtime's own formatter (the C# program beside this file): each reads what the
// other writes with every field equal, and the same history of changes gives the same bytes.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "engine/storage/SafeFile.h"
#include "framework/saving/ComposedLevelDataList.h"
#include "framework/saving/SaveSystem.h"
#include "game/config/BramblixSave.h"

using OrvandiLib::Saving::SaveGame;
using OrvandiLib::Saving::SaveSystem;

namespace {

namespace fs = std::filesystem;

// Scripts carry floats as hex bit patterns so that both programs start from the same value with no
// decimal rounding: 3f800000 is 1.0 and 4479c000 is 999.
float Bits(const std::string& hex) { return std::bit_cast<float>(static_cast<uint32_t>(std::stoul(hex, nullptr, 16))); }

// The inverse of Bits, padded to eight digits. Comparing bit patterns tells apart values that
// decimal text could merge, such as neighbouring floats.
std::string Hex(float f) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%08x", std::bit_cast<uint32_t>(f));
    return buffer;
}

// Reads four words starting at index at: unlocked, finished, ranking and best time, all of which
// the script line must supply. For "set 0 0 1 1 100 00000000" at is 3, giving an unlocked,
// finished level with ranking true, false, false and time 0.
SaveGame::LevelPtr Level(const std::vector<std::string>& t, size_t at) {
    auto d = std::make_shared<SaveGame::LevelData>();
    d->unlocked = t[at] == "1";
    d->finished = t[at + 1] == "1";
    // A missing ranking is a different state from an empty one, so the word null clears the
    // optional instead of making an empty list.
    if (t[at + 2] == "null") {
        d->ranking.reset();
    } else {
        d->ranking = SaveGame::Ranking();
        for (char c : t[at + 2]) d->ranking->push_back(c == '1');
    }
    d->bestTime = Bits(t[at + 3]);
    return d;
}

// The same operations as Peer.cs Apply.
void Apply(SaveGame& save, const std::string& script) {
    std::istringstream lines(script);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<std::string> t;
        for (std::string w; words >> w;) t.push_back(w);
        // A blank line has no first word to look at, so it is skipped before t[0] is read.
        if (t.empty()) continue;
        auto I = [&](size_t i) { return std::stoi(t[i]); };
        // The first word picks the operation and the rest are its arguments. An unknown word fails
        // the test instead of being passed over, since a skipped change would leave the two
        // histories unequal.
        if (t[0] == "init") save.Initialize();
        else if (t[0] == "currency") save.AddToDefaultCurrency(I(1));
        else if (t[0] == "spend") save.SpendDefaultCurrency(I(1));
        else if (t[0] == "time") save.timePlayed = Bits(t[1]);
        else if (t[0] == "get") save.GetLevelData(I(1), I(2));
        else if (t[0] == "set") save.SetLevelData(I(1), I(2), Level(t, 3));
        else if (t[0] == "add") save.AddItemToInventory(t[1], I(2));
        else if (t[0] == "revalidate") save.RevalidateInventory();
        else if (t[0] == "addworld") save.levels->AddWorld();
        else if (t[0] == "addlevel") save.levels->AddLevel(I(1), Level(t, 2));
        else if (t[0] == "reset") save.levels->Reset();
        else ADD_FAILURE() << "unknown operation " << t[0];
    }
}

template <class List>
void ListHead(std::ostringstream& s, const std::string& what, const List& list) {
    // Capacity and version are printed beside the size, so two lists with equal items but
    // different histories of growth and change still compare as different.
    s << what << ' ' << list.size() << " cap " << list.capacity() << " ver " << list.version() << '\n';
}

// Every field of the record, in the same text as Peer.cs Describe.
std::string Describe(const SaveGame& save) {
    std::ostringstream s;
    s << "class " << save.StoredClassName() << '\n';
    s << "currency " << save.currency << '\n';
    s << "timePlayed " << Hex(save.timePlayed) << '\n';
    // An absent table has its own line, so it cannot be mistaken for a table with no worlds. It
    // also keeps the code below from dereferencing null.
    if (!save.levels) {
        s << "levels null\n";
    } else {
        const auto& worlds = save.levels->levels;
        ListHead(s, "worlds", worlds);
        for (size_t w = 0; w < worlds.size(); ++w) {
            ListHead(s, "world " + std::to_string(w), worlds[w]->list);
            for (size_t l = 0; l < worlds[w]->list.size(); ++l) {
                const SaveGame::LevelData& d = *worlds[w]->list[l];
                s << "level " << w << ' ' << l << ' ' << (d.unlocked ? 1 : 0) << ' ' << (d.finished ? 1 : 0) << ' ';
                // An empty ranking prints nothing between the two spaces, which keeps it distinct
                // from null.
                if (!d.ranking) s << "null";
                else for (bool b : *d.ranking) s << (b ? '1' : '0');
                s << ' ' << Hex(d.bestTime) << '\n';
            }
        }
    }
    if (!save.inventory) {
        s << "inventory null\n";
    } else {
        ListHead(s, "inventory", *save.inventory);
        for (const auto& item : *save.inventory) s << "item " << item.itemId.value_or("<null>") << ' ' << item.amount << '\n';
    }
    return s.str();
}

// The script holds one operation per line, in the form Apply reads. The name also serves as a test
// suffix and as part of a folder name, so it should stay plain.
struct Scenario {
    const char* name;
    const char* script;
};

// Test names and failure lines show the scenario's name rather than its bytes.
void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

// Histories chosen for what the stream must get right: no table at all, list growth and doubling, gaps
// filled by locked levels, replaced entries, a shrunk inventory, odd rankings, runs of nulls past 255,
// non-ASCII item ids.
const Scenario kScenarios[] = {
    {"ConstructorOnly", ""},
    {"Fresh", "init\n"},
    {"Progress",
     "init\nset 0 0 1 1 100 00000000\nset 0 1 1 0 000 00000000\nget 0 0\nget 2 2\ncurrency 250\nspend 40\n"
     "time 4479c000\nadd gem 3\nadd key 1\nadd gem 2\n"},
    {"GapsAndWorlds", "init\nset 3 7 1 0 111 41200000\nset 1 0 0 1 null 3f800000\nset 0 5 1 1 1 bf800000\n"},
    {"InventoryShrinks", "init\nadd a 2\nadd b 1\nadd c 5\nadd a -2\nadd c -9\nrevalidate\n"},
    {"UnicodeItems", "init\nadd maçã 3\nadd 宝石 7\nadd 🪙 1\n"},
    {"LongWorld", "init\nset 0 1024 1 0 010 7f7fffff\nset 1 300 0 0 000 00000001\n"},
    {"TableReset", "init\nset 0 3 1 0 000 00000000\nreset\naddworld\naddlevel 0 1 0 000 00000000\n"},
};

// Runs every scenario against the C# program. The tests write the script to a file for that
// program or apply it in this process, then compare the results either as raw bytes or as the text
// from Describe.
class PeerTest : public testing::TestWithParam<Scenario> {
protected:
    void SetUp() override {
        // One folder per test and scenario: CTest runs the three kinds of test in parallel.
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string test = info->name();
        // A parameterised test's name has the form Test/Scenario. The part from the slash on is
        // cut off, as it would otherwise add a nested folder; the scenario is joined with a dash
        // instead.
        test = test.substr(0, test.find('/'));
        dir_ = fs::path(BRAMBLIX_BINARY_DIR) / "peer-work" / (test + "-" + GetParam().name);
        fs::create_directories(dir_);
    }

    // Runs the runtime's side; its standard output comes back.
    std::string Peer(const std::string& args) {
        std::string out = (dir_ / "peer.out").string();
        // The program's output goes to a file because std::system returns just a status. The two
        // program paths and the output path are quoted here; callers must quote the paths inside
        // args themselves.
        std::string command = std::string("\"") + BRAMBLIX_MONO + "\" \"" + BRAMBLIX_PEER_EXE + "\" " + args + " > \"" + out + "\"";
        int status = std::system(command.c_str());
        EXPECT_EQ(status, 0) << command;
        // A missing output file becomes an empty string, so the caller's comparison fails instead
        // of the test stopping here.
        return engine::ReadWholeFile(out).value_or("");
    }

    std::string Script() {
        std::string path = (dir_ / "script.txt").string();
        // The stream is a temporary that is flushed and closed at the end of this statement, so
        // the file is complete before another process opens it.
        std::ofstream(path) << GetParam().script;
        return path;
    }

    // Replays the script on a new record at each call, so nothing a test does to one record
    // carries over to the next.
    BramblixSave Ours() {
        BramblixSave save;
        Apply(save, GetParam().script);
        return save;
    }

    fs::path dir_;
};

TEST_P(PeerTest, SameHistoryGivesTheRuntimesBytes) {
    std::string theirs = (dir_ / "theirs.dat").string();
    Peer("build \"" + Script() + "\" \"" + theirs + "\"");
    std::string expected = engine::ReadWholeFile(theirs).value_or("");
    // Without this check, a file the runtime failed to write would be reported as a difference at
    // byte 0.
    ASSERT_FALSE(expected.empty());
    std::string ours = SaveSystem::Serialize(Ours());
    if (ours != expected) {
        // Reports where the streams part instead of printing binary data. If one stream is a
        // prefix of the other, the position is the shorter one's length.
        size_t at = 0;
        while (at < ours.size() && at < expected.size() && ours[at] == expected[at]) ++at;
        ADD_FAILURE() << "streams differ from byte " << at << " (ours " << ours.size() << " bytes, runtime " << expected.size() << ")";
    }
}

TEST_P(PeerTest, RuntimeReadsOurFileWithEveryFieldEqual) {
    BramblixSave save = Ours();
    std::string ours = (dir_ / "ours.dat").string();
    ASSERT_TRUE(SaveSystem::SaveGameTo(ours, save));
    // The dump must match Describe character for character, so a change to the text on one side
    // needs the same change on the other.
    EXPECT_EQ(Peer("dump \"" + ours + "\""), Describe(save));
}

TEST_P(PeerTest, WeReadTheRuntimesFileWithEveryFieldEqual) {
    std::string theirs = (dir_ / "theirs.dat").string();
    Peer("build \"" + Script() + "\" \"" + theirs + "\"");
    std::unique_ptr<SaveGame> read;
    // The factory passed in supplies the record to fill. Loading is asserted because the next line
    // dereferences read.
    ASSERT_TRUE(SaveSystem::LoadGameFrom(theirs, read, &SaveSystem::MakeRecord<BramblixSave>));
    EXPECT_EQ(Describe(*read), Describe(Ours()));
}

// Another tool's file whose root is the framework's plain record: read as the game's own record, with the
// same fields, so that the game goes on updating it.
TEST_P(PeerTest, WeReadTheRuntimesPlainRecordAsOurs) {
    std::string theirs = (dir_ / "plain.dat").string();
    Peer("build-plain \"" + Script() + "\" \"" + theirs + "\"");
    // Confirms that the file really names the plain class; otherwise the test would prove nothing
    // about converting it.
    ASSERT_NE(engine::ReadWholeFile(theirs).value_or("").find("OrvandiLib.Saving.SaveGame"), std::string::npos);
    std::unique_ptr<SaveGame> read;
    ASSERT_TRUE(SaveSystem::LoadGameFrom(theirs, read, &SaveSystem::MakeRecord<BramblixSave>));
    ASSERT_NE(dynamic_cast<BramblixSave*>(read.get()), nullptr);
    // Describe begins with the stored class name, so this also requires the loaded record to
    // report the same class as one the game made itself.
    EXPECT_EQ(Describe(*read), Describe(Ours()));
}

// The installed command: the runtime's file as text, and text back to a file the runtime reads.
TEST(SaveTool, ConvertsTheRuntimesFileToTextAndBack) {
    fs::path dir = fs::path(BRAMBLIX_BINARY_DIR) / "peer-work" / "tool";
    fs::create_directories(dir);
    // Picked by position: the Progress scenario must remain third in the table, or this test will
    // run another history.
    const Scenario& progress = kScenarios[2];
    std::string script = (dir / "script.txt").string(), theirs = (dir / "theirs.dat").string();
    std::string json = (dir / "save.json").string(), back = (dir / "back.dat").string(), dump = (dir / "dump.txt").string();
    std::ofstream(script) << progress.script;
    std::string mono = std::string("\"") + BRAMBLIX_MONO + "\" \"" + BRAMBLIX_PEER_EXE + "\" ";
    std::string tool = std::string("\"") + BRAMBLIX_SAVE_TOOL + "\" ";
    // Every command reads a file that an earlier step produced, so a failure ends the test at
    // once.
    ASSERT_EQ(std::system((mono + "build \"" + script + "\" \"" + theirs + "\"").c_str()), 0);

    ASSERT_EQ(std::system((tool + "to-json \"" + theirs + "\" > \"" + json + "\"").c_str()), 0);
    BramblixSave ours;
    Apply(ours, progress.script);
    // The tool ends its output with a newline that ToJson does not add.
    EXPECT_EQ(engine::ReadWholeFile(json).value_or(""), ours.ToJson() + "\n");

    ASSERT_EQ(std::system((tool + "from-json \"" + json + "\" \"" + back + "\"").c_str()), 0);
    ASSERT_EQ(std::system((mono + "dump \"" + back + "\" > \"" + dump + "\"").c_str()), 0);
    // The tool built its record by parsing text, so it is compared with a parsed record. The list
    // capacities and versions that Describe prints may differ from those the script's own changes
    // left behind.
    BramblixSave expected(std::move(*SaveGame::FromJson(ours.ToJson())));
    EXPECT_EQ(engine::ReadWholeFile(dump).value_or(""), Describe(expected));
}

TEST(SaveTool, FailsWithAMessageOnInputItCannotUse) {
    fs::path dir = fs::path(BRAMBLIX_BINARY_DIR) / "peer-work" / "tool-errors";
    fs::create_directories(dir);
    std::string junk = (dir / "junk").string(), err = (dir / "err.txt").string();
    // An object cut off after its first key: not complete JSON, and not a save stream either.
    std::ofstream(junk) << "{\"currency\":";
    std::string tool = std::string("\"") + BRAMBLIX_SAVE_TOOL + "\" ";
    // Four misuses: junk given to each direction, no file argument, and a file that does not
    // exist. The bare word is wrapped in std::string because the elements of the braced list must
    // share one type.
    for (std::string args : {"to-json \"" + junk + "\"", "from-json \"" + junk + "\" \"" + (dir / "out.dat").string() + "\"",
                             std::string("to-json"), "to-json \"" + (dir / "missing").string() + "\""}) {
        int status = std::system((tool + args + " 2> \"" + err + "\"").c_str());
        // The status must be exactly 1 from a normal exit. A tool the shell cannot find gives 127,
        // so a wrong path does not pass for a proper refusal.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << args;
        EXPECT_FALSE(engine::ReadWholeFile(err).value_or("").empty()) << args;
    }
    // A refused conversion must not leave an output file behind.
    EXPECT_FALSE(fs::exists(dir / "out.dat"));
}

INSTANTIATE_TEST_SUITE_P(Histories, PeerTest, testing::ValuesIn(kScenarios),
                         [](const testing::TestParamInfo<Scenario>& p) { return std::string(p.param.name); });

}  // namespace
