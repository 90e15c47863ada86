/*
 * Tests saving and loading against real files in a scratch directory, mostly through SaveSlot as a
 * game would use it. They cover a first start, damaged or closed files, odd things standing under
 * the file's name, failed writes and play time taken from the game clock. In each such case the
 * game must go on with a usable record, and what was on disk must not be lost. The last tests skip
 * the files and feed altered object graphs to the deserializer, which has to refuse them with a
 * fitting message.
 */
#include "framework/saving/SaveSystem.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "engine/storage/nrbf/Reader.h"
#include "engine/storage/nrbf/Writer.h"
#include "framework/saving/ComposedLevelDataList.h"
#include "framework/saving/SaveGameGraph.h"
#include "framework/saving/SaveRecordFixture.h"
#include "framework/saving/SaveSlot.h"

using namespace OrvandiLib::Saving;
using saving_test::TestRecord;

namespace {

class SaveFileTest : public saving_test::SaveDirTest {
protected:
    // Reads a file independently of any slot, so tests can see what is really stored. The result
    // of the load is dropped; a failure shows as a null record.
    std::unique_ptr<SaveGame> Load(const std::string& path) {
        std::unique_ptr<SaveGame> record;
        SaveSystem::LoadGameFrom(path, record, &SaveSystem::MakeRecord<TestRecord>);
        return record;
    }

    static std::string Stream(const SaveGame& save) { return SaveSystem::Serialize(save); }

    // The standard record with progress: level 0 finished, level 1 open, 3 coin-bags and a
    // currency of 120. Tests rely on 120 to tell it from a fresh record, which has 0.
    static std::unique_ptr<TestRecord> Progress() {
        auto save = std::make_unique<TestRecord>();
        auto level = std::make_shared<SaveGame::LevelData>();
        level->unlocked = level->finished = true;
        save->SetLevelData(0, 0, level);
        save->SetLevelData(0, 1, std::make_shared<SaveGame::LevelData>(SaveGame::LevelData{true, false, {}, 0.0f}));
        save->AddItemToInventory("coin-bag", 3);
        save->AddToDefaultCurrency(120);
        return save;
    }
};

TEST_F(SaveFileTest, FirstRunWithoutAUsableFileStoresAFreshRecord) {
    for (bool emptyFile : {false, true}) {
        // The test body already runs after one SetUp. Calling it again gives each round an empty
        // directory and a clock at zero; otherwise the second round would start from the first
        // one's file.
        SetUp();
        if (emptyFile) Put(SavePath(), "");
        // The clock runs before loading, and those 12.5 seconds are expected in the fresh record
        // as it is stored.
        Play(12.5f);
        SaveSlot slot;
        slot.LoadGame<TestRecord>();

        std::unique_ptr<SaveGame> stored = Load(SavePath());
        ASSERT_TRUE(stored) << "empty file: " << emptyFile;
        EXPECT_NE(dynamic_cast<TestRecord*>(stored.get()), nullptr);
        ASSERT_EQ(stored->levels->GetWorldCount(), 1);
        ASSERT_EQ(stored->levels->GetLevels(0).size(), 1u);
        EXPECT_TRUE(stored->levels->GetLevel(0, 0)->unlocked);
        EXPECT_FALSE(stored->levels->GetLevel(0, 0)->finished);
        EXPECT_EQ(stored->currency, 0);
        EXPECT_TRUE(stored->inventory && stored->inventory->empty());
        EXPECT_EQ(stored->timePlayed, 12.5f);
        EXPECT_TRUE(log_.Contains("Serialization error reading the save file"));
        EXPECT_FALSE(std::filesystem::exists(SavePath() + ".corrupt")) << "nothing worth keeping";
    }
}

TEST_F(SaveFileTest, EveryUnreadableFileIsKeptAsideBeforeAFreshRecordReplacesIt) {
    std::string full = Stream(*Progress());
    const std::string kept[] = {SavePath() + ".corrupt", SavePath() + ".corrupt.1", SavePath() + ".corrupt.2"};
    // One byte short, half the stream and only the first 17 bytes: a file cut almost at its end
    // must be refused just like one that has hardly begun.
    const size_t cuts[] = {full.size() - 1, full.size() / 2, size_t{17}};
    for (size_t i = 0; i < 3; ++i) {
        std::string broken = full.substr(0, cuts[i]);
        // Overwrites the fresh record that the previous round left here, so each load meets a
        // newly damaged file.
        Put(SavePath(), broken);
        SaveSlot slot;
        slot.LoadGame<TestRecord>();
        // An earlier copy is never replaced: each one gets the next number.
        for (size_t k = 0; k <= i; ++k) EXPECT_EQ(Bytes(kept[k]), full.substr(0, cuts[k])) << kept[k];
        EXPECT_TRUE(log_.Contains("kept as " + kept[i]));
        ASSERT_TRUE(Load(SavePath()));
        // A value of 0 and not 120 shows that nothing from the damaged stream was taken over into
        // the record.
        EXPECT_EQ(slot.GetSaveGame<TestRecord>()->currency, 0);
    }
}

// What may stand under the file's name in the data directory: none of it blocks, is followed or is lost.
TEST_F(SaveFileTest, AFifoUnderTheNameNeverBlocksTheStart) {
    ASSERT_EQ(::mkfifo(SavePath().c_str(), 0644), 0);
    // Opening a FIFO for reading normally waits until some writer appears. Loading therefore runs
    // on a thread of its own, so that the test can notice a hang with a time limit.
    auto loading = std::async(std::launch::async, [] {
        SaveSlot slot;
        return slot.GetSaveGame<TestRecord>() != nullptr;
    });
    if (loading.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // Let the stuck reader go before failing, or the test program would hang with it.
        int fd = ::open(SavePath().c_str(), O_WRONLY | O_NONBLOCK);
        ADD_FAILURE() << "loading blocked on a FIFO";
        // Closing the write end gives a waiting reader its end of file. The descriptor is negative
        // when nobody had the FIFO open for reading, as a non-blocking open for writing then fails
        // at once.
        if (fd >= 0) ::close(fd);
        loading.wait();
        return;
    }
    EXPECT_TRUE(loading.get()) << "the game plays on with a fresh record";
    EXPECT_TRUE(log_.Contains("not a regular file"));
    // lstat looks at the directory entry itself: it neither follows a link nor opens the FIFO,
    // which could block again.
    struct stat st {};
    ASSERT_EQ(::lstat(SavePath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << "the fresh record is stored";
    ASSERT_EQ(::lstat((SavePath() + ".corrupt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "whatever stood there is moved aside, not destroyed";
}

TEST_F(SaveFileTest, ALinkPlantedAsTheTemporaryIsNeverFollowed) {
    const std::string victim = (dir_ / "victim.txt").string();
    for (bool dangling : {false, true}) {
        std::filesystem::remove(victim);
        // The name must be free in the second round as well, because create_symlink fails when
        // something already stands there.
        std::filesystem::remove(SavePath() + ".tmp");
        if (!dangling) Put(victim, "keep me");
        std::filesystem::create_symlink(victim, SavePath() + ".tmp");
        ASSERT_TRUE(SaveSystem::SaveGameTo(SavePath(), *Progress())) << "dangling: " << dangling;
        EXPECT_EQ(Bytes(victim), dangling ? "<none>" : "keep me") << "dangling: " << dangling;
        // Had the link itself been moved into place as the save file, later saves and loads would
        // go through it to the victim.
        EXPECT_FALSE(std::filesystem::is_symlink(SavePath()));
        ASSERT_TRUE(Load(SavePath()));
        EXPECT_EQ(Load(SavePath())->currency, 120);
        // symlink_status is needed because a plain exists follows links and would report a
        // dangling link as absent.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(SavePath() + ".tmp")));
    }
}

// Takes away this thread's power to read any file regardless of its mode (the test programs may run as root),
// so that a file of mode 000 really cannot be read.
class WithoutFileReadOverride {
public:
    // Reads the thread's capabilities, then sets a copy with two bits cleared. Only the effective
    // set is lowered; the permitted set stays, which is what allows the destructor to raise them
    // again. Both capabilities have numbers below 32, so the first of the two data structs holds
    // them. If either call fails, ok() is false.
    WithoutFileReadOverride() {
        ok_ = ::syscall(SYS_capget, &header_, saved_) == 0;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        ok_ = ok_ && ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    // Runs on an early return from a failed assertion too, so later tests in the same process get
    // their rights back. Nothing is restored if the constructor did not succeed.
    ~WithoutFileReadOverride() {
        if (ok_) ::syscall(SYS_capset, &header_, saved_);
    }
    bool ok() const { return ok_; }

private:
    // Version 3 of the interface splits 64 capability bits over two data structs, hence the arrays
    // of two. The pid 0 means the calling thread.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool ok_ = false;
};

TEST_F(SaveFileTest, ASaveClosedOnlyByPermissionsIsNeitherKeptAsideNorReplaced) {
    std::string stream = Stream(*Progress());
    Put(SavePath(), stream);
    std::filesystem::permissions(SavePath(), std::filesystem::perms::none);
    // Lives to the end of the test, so everything below, including the final comparison, depends
    // on the file's mode bits alone.
    WithoutFileReadOverride closed;
    ASSERT_TRUE(closed.ok());
    ASSERT_FALSE(engine::ReadWholeFile(SavePath())) << "the file must really be closed to this test";

    SaveSlot slot;
    auto* save = slot.GetSaveGame<TestRecord>();
    ASSERT_NE(save, nullptr) << "the game plays on with a record in memory";
    EXPECT_TRUE(log_.Contains("may not be read"));
    // The record in memory is a fresh one; the 120 in the closed file could not be read.
    EXPECT_EQ(save->currency, 0);
    save->AddToDefaultCurrency(5);
    Play(3.0f);
    // There are unsaved changes and played time at this point, so the slot has something to write
    // and must still decline.
    EXPECT_FALSE(slot.SaveGame()) << "nothing is written over the player's file";
    // Even an explicit reset must leave the file alone, which the checks below confirm.
    slot.ResetSave<TestRecord>();
    EXPECT_FALSE(std::filesystem::exists(SavePath() + ".corrupt"));
    EXPECT_FALSE(std::filesystem::exists(SavePath() + ".tmp"));

    std::filesystem::permissions(SavePath(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(Bytes(SavePath()), stream) << "the file is exactly as it was";
}

TEST_F(SaveFileTest, BytesAfterTheEndRecordAreIgnored) {
    // A short stream over the tail of an older, longer one, as a writer that does not truncate leaves it.
    auto older = Progress();
    for (int i = 0; i < 20; ++i) older->AddItemToInventory("item" + std::to_string(i), 1);
    std::string tail = Stream(*older);
    std::string shorter = Stream(*Progress());
    // The test needs a remainder: if the older stream were not longer, no bytes would follow the
    // shorter one.
    ASSERT_LT(shorter.size(), tail.size());
    Put(SavePath(), shorter + tail.substr(shorter.size()));

    SaveSlot slot;
    auto* save = slot.GetSaveGame<TestRecord>();
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->currency, 120);
    EXPECT_EQ(save->GetItemAmount("coin-bag"), 3);
    // item0 occurs only in the older record, so finding it would mean that the leftover bytes had
    // been read.
    EXPECT_EQ(save->GetItemAmount("item0"), 0);
    EXPECT_FALSE(std::filesystem::exists(SavePath() + ".corrupt"));
}

TEST_F(SaveFileTest, ASaveAfterALevelChangeSurvivesARestart) {
    {
        SaveSlot slot;
        auto* save = slot.GetSaveGame<TestRecord>();
        save->GetLevelData(0, 0)->finished = true;  // the live entry
        // Unlike level 0, this level is not stored yet, so the call returns a loose object and the
        // change only counts after SetLevelData below.
        auto next = save->GetLevelData(0, 1);
        next->unlocked = true;
        save->SetLevelData(0, 1, next);
        Play(30.0f);
        ASSERT_TRUE(slot.SaveGame());
    }
    // A restarted game begins with its clock at zero, so the 30 seconds expected at the end can
    // only come from the file.
    engine::Time::Driver::Reset();
    SaveSlot restarted;
    auto* save = restarted.GetSaveGame<TestRecord>();
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(save->GetLevelData(0, 0)->finished);
    EXPECT_TRUE(save->GetLevelData(0, 1)->unlocked);
    EXPECT_FALSE(save->GetLevelData(0, 1)->finished);
    EXPECT_EQ(save->timePlayed, 30.0f);
}

TEST_F(SaveFileTest, PlayTimeAdvancesByTheGameClockOnly) {
    SaveSlot slot;
    slot.LoadGame<TestRecord>();  // stores a fresh record at clock 0
    Play(10.0f);
    slot.SaveGame();
    EXPECT_EQ(slot.record()->timePlayed, 10.0f);
    engine::Time::SetTimeScale(0.0f);
    // At time scale 0 the 100 seconds add nothing, so the total stays at 10. The 30 seconds played
    // after the pause bring it to 40.
    Play(100.0f);  // paused: the game clock stands still
    slot.SaveGame();
    EXPECT_EQ(slot.record()->timePlayed, 10.0f);
    engine::Time::SetTimeScale(1.0f);
    Play(30.0f);
    slot.SaveGame();
    EXPECT_EQ(Load(SavePath())->timePlayed, 40.0f);
}

TEST_F(SaveFileTest, AFailedWriteKeepsTheOldFileAndTheRecordInMemory) {
    SaveSlot slot;
    slot.LoadGame<TestRecord>();
    std::string before = Bytes(SavePath());
    slot.record()->AddToDefaultCurrency(50);

    // Block the write: a directory stands where the temporary file must go.
    std::filesystem::create_directory(SavePath() + ".tmp");
    bool afterSaveCalled = false;
    // The callback runs even though the write fails; only the return value tells the caller about
    // the failure.
    EXPECT_FALSE(slot.SaveGame([&] { afterSaveCalled = true; }));
    EXPECT_TRUE(afterSaveCalled);
    EXPECT_TRUE(log_.Contains("Could not write the save file " + SavePath()));
    EXPECT_EQ(Bytes(SavePath()), before);
    EXPECT_EQ(slot.record()->currency, 50);

    std::filesystem::remove(SavePath() + ".tmp");
    // The same slot can save again once the obstacle is gone, and it writes the currency it kept
    // in memory meanwhile.
    EXPECT_TRUE(slot.SaveGame());
    EXPECT_EQ(Load(SavePath())->currency, 50);
}

TEST_F(SaveFileTest, AnUnwritableDirectoryIsLoggedAndTheGameGoesOn) {
    Put((dir_ / "not-a-dir").string(), "x");
    // The path leads through a regular file, so neither reading nor writing below it can work.
    SaveSlot slot((dir_ / "not-a-dir" / "save.dat").string());
    slot.LoadGame<TestRecord>();
    auto* save = slot.GetSaveGame<TestRecord>();
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(save->GetLevelData(0, 0)->unlocked);
    // Exactly one error for the load and the GetSaveGame after it: the failed write is reported
    // once, and asking for the record does not try again.
    EXPECT_EQ(log_.Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(log_.Contains("Could not write the save file"));
}

// A file whose root is the framework's plain record (another tool wrote it: the runtime's own formatter
// for the fixture, this library for the second case) is the game's record with the same fields: it is read
// as one, its progress is kept and updated, and the next save stores it under the game's class.
TEST_F(SaveFileTest, AFileOfTheFrameworksOwnRecordClassIsReadAsTheGamesRecord) {
    SaveGame plain;
    plain.Initialize();
    plain.AddToDefaultCurrency(9);
    const std::string ours = Stream(plain);
    const std::string fixture = std::string(BRAMBLIX_SOURCE_DIR) + "/tests/fixtures/saves/PlainSaveGame.dat";
    struct Case {
        const char* writer;
        std::string bytes;
        int currency;
    };
    // Each source has its own currency, so a record that was silently replaced by a fresh one,
    // with 0, is noticed in either case.
    const Case cases[] = {{"the runtime", Bytes(fixture), 250}, {"this library", ours, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.writer);
        Put(SavePath(), c.bytes);
        ASSERT_NE(c.bytes.find("OrvandiLib.Saving.SaveGame"), std::string::npos) << "the root is the plain record";
        SaveSlot slot;
        TestRecord* save = slot.GetSaveGame<TestRecord>();
        ASSERT_NE(save, nullptr) << "the progress is dropped";
        EXPECT_EQ(save->currency, c.currency);
        EXPECT_TRUE(save->GetLevelData(0, 0)->unlocked);
        EXPECT_FALSE(std::filesystem::exists(SavePath() + ".corrupt"));

        // Reading and then setting the level works whether or not the file already stores it.
        auto level = save->GetLevelData(0, 1);
        level->finished = true;
        save->SetLevelData(0, 1, level);
        ASSERT_TRUE(slot.SaveGame());
        auto back = Load(SavePath());
        // The loaded object is of the game's class, and the last check of the loop finds that
        // class name in the stored bytes too.
        ASSERT_NE(dynamic_cast<TestRecord*>(back.get()), nullptr);
        EXPECT_EQ(back->currency, c.currency);
        EXPECT_TRUE(back->GetLevelData(0, 1)->finished) << "the update reached the file";
        EXPECT_NE(Bytes(SavePath()).find("TestRecord"), std::string::npos);
    }
    // What the runtime wrote, field by field (tests/peer/Peer.cs build-plain, with the script in the
    // fixture folder's README).
    Put(SavePath(), Bytes(fixture));
    auto fromRuntime = Load(SavePath());
    ASSERT_NE(fromRuntime, nullptr);
    EXPECT_EQ(fromRuntime->timePlayed, 999.0f);
    // The returned pointer is a temporary, but the reference stays valid because the record holds
    // the same entry for as long as fromRuntime lives.
    const SaveGame::LevelData& first = *fromRuntime->GetLevelData(0, 0);
    EXPECT_TRUE(first.unlocked && first.finished);
    ASSERT_TRUE(first.ranking.has_value());
    EXPECT_EQ(*first.ranking, (SaveGame::Ranking{true, true, false}));
    EXPECT_EQ(first.bestTime, 100.0f);
    ASSERT_TRUE(fromRuntime->inventory.has_value());
    EXPECT_EQ(fromRuntime->inventory->size(), 1u);
    EXPECT_EQ(fromRuntime->GetItemAmount("gem"), 3);
}

// Streams that are well formed but are not the record: each is a serialization error, never a crash or a
// loop, however the graph is bent.
TEST_F(SaveFileTest, GraphsThatAreNotTheRecordAreRefused) {
    using namespace engine::nrbf;
    // These helpers look an object up by its id and return it for editing in place. std::get
    // throws if the object is of another kind, so a change in the graph's shape makes the test
    // fail instead of bending the wrong thing.
    auto root = [](Graph& g) -> ClassObject& { return std::get<ClassObject>(*g.Find(g.rootId)); };
    auto memberRef = [&](Graph& g, const char* m) { return std::get<Ref>(*root(g).Get(m)).id; };
    auto classOf = [](Graph& g, int32_t id) -> ClassObject& { return std::get<ClassObject>(*g.Find(id)); };
    struct Case {
        const char* what;
        std::function<void(Graph&)> bend;
        const char* error;
    };
    const Case cases[] = {
        {"unknown root class", [&](Graph& g) {
             // The layout is held through a shared pointer, so a copy is changed and put in its
             // place; editing it directly could affect other holders.
             auto layout = std::make_shared<ClassLayout>(*root(g).layout);
             layout->name = "Intruder";
             root(g).layout = layout;
         }, "unable to find the record class Intruder"},
        {"table is the root itself", [&](Graph& g) { root(g).values[2] = Ref{g.rootId}; }, "is not a OrvandiLib.Saving.ComposedLevelDataList"},
        {"inventory is a string", [&](Graph& g) { root(g).values[3] = Ref{g.Add(StringObject{"x"})}; }, "the inventory is not a list"},
        {"currency of the wrong type", [&](Graph& g) {
             // Type and value change together, which keeps the stream well formed. The reader has
             // to notice by itself that a float stands where the record has an integer.
             auto layout = std::make_shared<ClassLayout>(*root(g).layout);
             layout->members[0].type = TypeRef::OfPrimitive(PrimitiveType::Single);
             root(g).layout = layout;
             root(g).values[0] = Primitive::Single(1.0f);
         }, "member currency of TestRecord has the wrong type"},
        {"member missing", [&](Graph& g) {
             // Both the description of the member and its value are removed, or the two lists
             // would no longer match and the graph would not be well formed.
             auto layout = std::make_shared<ClassLayout>(*root(g).layout);
             layout->members.pop_back();
             root(g).layout = layout;
             root(g).values.pop_back();
         }, "has no member inventory"},
        {"list size beyond its array", [&](Graph& g) {
             // The way leads from the record over its table to the list of worlds, where value 0
             // is the backing array and value 1 the number of entries in use. Claiming 5 goes
             // beyond the array.
             ClassObject& worlds = classOf(g, std::get<Ref>(classOf(g, memberRef(g, "levels")).values[0]).id);
             worlds.values[1] = Primitive::Int32(5);
         }, "bad size"},
        {"null level inside a world", [&](Graph& g) {
             // Goes down two lists: the array of worlds, the first world's wrapper, the list in it
             // and finally that list's array, whose first level is set to null.
             ClassObject& worlds = classOf(g, std::get<Ref>(classOf(g, memberRef(g, "levels")).values[0]).id);
             auto& wrappers = std::get<ArrayObject>(*g.Find(std::get<Ref>(worlds.values[0]).id));
             ClassObject& wrapper = classOf(g, std::get<Ref>(wrappers.items[0]).id);
             ClassObject& list = classOf(g, std::get<Ref>(wrapper.values[0]).id);
             std::get<ArrayObject>(*g.Find(std::get<Ref>(list.values[0]).id)).items[0] = Null{};
         }, "a level is not an object"},
    };
    for (const Case& c : cases) {
        // Each case bends a graph of its own, so changes do not add up from one case to the next.
        Graph g = SaveGameGraph::ToGraph(*Progress());
        c.bend(g);
        std::string bytes;
        // The writer has to accept the bent graph; that way the refusal below comes from reading
        // the record and not from a stream that was never written.
        ASSERT_TRUE(Writer::Write(g, bytes)) << c.what;
        std::string error;
        EXPECT_EQ(SaveSystem::Deserialize(bytes, &SaveSystem::MakeRecord<TestRecord>, error), nullptr) << c.what;
        // Comparing part of the message shows that the stream was refused for the intended reason
        // and not for some side effect of the change.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
}

TEST_F(SaveFileTest, SharedReferencesCannotMultiplyASmallStreamIntoAHugeRecord) {
    // 2000 worlds that all hold the same list of 2000 levels: 4 million entries from a stream of ~120 KB.
    using namespace engine::nrbf;
    SaveGame save;
    // All 2000 levels go into world 0, whose list the other worlds will refer to as well.
    for (int l = 0; l < 2000; ++l) save.SetLevelData(0, l, std::make_shared<SaveGame::LevelData>());
    Graph g = SaveGameGraph::ToGraph(save);
    int32_t table = std::get<Ref>(*std::get<ClassObject>(*g.Find(g.rootId)).Get("levels")).id;
    int32_t worlds = std::get<Ref>(std::get<ClassObject>(*g.Find(table)).values[0]).id;
    // Looks the list up again on each use, so no reference into the graph has to survive the many
    // calls to Add.
    auto worldList = [&]() -> ClassObject& { return std::get<ClassObject>(*g.Find(worlds)); };
    ArrayObject many = std::get<ArrayObject>(*g.Find(std::get<Ref>(worldList().values[0]).id));
    // A copy and not a reference, since the loop below adds 2000 objects to the graph while
    // reading from it.
    const ClassObject first = std::get<ClassObject>(*g.Find(std::get<Ref>(many.items[0]).id));
    many.lengths = {2000};
    many.items.clear();
    // Each new world is a separate small object, but its copied values hold the same reference to
    // the one list of levels. The stream thus grows by one small object per world, while reading
    // it out in full would give 2000 times 2000 entries.
    for (int w = 0; w < 2000; ++w) many.items.push_back(Ref{g.Add(ClassObject{first.layout, first.values})});
    int32_t manyId = g.Add(std::move(many));
    worldList().values[0] = Ref{manyId};
    // The count must fit the new array of 2000, so that the stream is refused for its total size
    // and not for a wrong list size.
    worldList().values[1] = Primitive::Int32(2000);
    std::string bytes;
    ASSERT_TRUE(Writer::Write(g, bytes));
    // Confirms the premise: the stream stays below 131072 bytes, tiny compared with the 4 million
    // entries it describes.
    ASSERT_LT(bytes.size(), 128u * 1024);
    std::string error;
    EXPECT_EQ(SaveSystem::Deserialize(bytes, &SaveSystem::MakeRecord<TestRecord>, error), nullptr);
    EXPECT_NE(error.find("more objects than its size allows"), std::string::npos) << error;
}

}  // namespace
