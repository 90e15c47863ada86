/*
 * Checks which files a scene watcher follows and when it reports a change. The fixture writes a
 * small scene with nested prefabs to a temporary folder; the tests call Watch, touch, remove or
 * rewrite files, and ask Changed. Each answer is relative to the state last seen, so the order of
 * the calls matters.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/SceneWatcher.h"

namespace {

namespace fs = std::filesystem;

// A scene that uses a prefab which uses another one, in a content folder of the test's own.
class SceneWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("bramblix-watch-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "scenes");
        fs::create_directories(dir_ / "prefabs");
        // A is used twice, once nested under itself, and B is reached only through A. The watch
        // list must therefore be S, A and B: three files, without a repeat.
        Write("scenes/S.scene.json",
              R"({"objects": [{"name": "A"}, {"prefab": "prefabs/A.prefab.json", "children": [{"prefab": "prefabs/A.prefab.json"}]}]})");
        Write("prefabs/A.prefab.json", R"({"name": "A", "children": [{"prefab": "prefabs/B.prefab.json"}]})");
        Write("prefabs/B.prefab.json", R"({"name": "B"})");
        Write("prefabs/Unused.prefab.json", R"({"name": "U"})");
    }
    void TearDown() override { fs::remove_all(dir_); }

    void Write(const std::string& rel, const std::string& text) const { std::ofstream(dir_ / rel) << text; }
    // Moves the time stamp 3 seconds on instead of rewriting the file, because two writes in quick
    // succession may get the same stamp on a coarse file clock.
    void Later(const std::string& rel) const {
        fs::last_write_time(dir_ / rel, fs::last_write_time(dir_ / rel) + std::chrono::seconds(3));
    }
    std::string Path(const std::string& rel) const { return (dir_ / rel).string(); }

    fs::path dir_;
};

TEST_F(SceneWatcherTest, WatchesTheSceneAndEveryPrefabItReachesOnce) {
    bramblix::SceneWatcher w;
    w.Watch(Path("scenes/S.scene.json"), dir_.string());
    ASSERT_EQ(w.files().size(), 3u);
    EXPECT_EQ(w.files()[0], Path("scenes/S.scene.json"));
    EXPECT_FALSE(w.Changed());
}

TEST_F(SceneWatcherTest, AChangeIsReportedOnceWhateverFileOfTheSceneItIs) {
    for (const char* rel : {"scenes/S.scene.json", "prefabs/A.prefab.json", "prefabs/B.prefab.json"}) {
        SCOPED_TRACE(rel);
        // A new watcher takes the current stamps as its starting point, so files moved on in
        // earlier rounds do not count as changes.
        bramblix::SceneWatcher w;
        w.Watch(Path("scenes/S.scene.json"), dir_.string());
        Later("prefabs/Unused.prefab.json");
        EXPECT_FALSE(w.Changed()) << "a file the scene does not use";
        Later(rel);
        EXPECT_TRUE(w.Changed());
        EXPECT_FALSE(w.Changed()) << "reported once";
    }
}

TEST_F(SceneWatcherTest, AFileThatGoesOrComesBackCountsAndABrokenSceneIsStillWatched) {
    bramblix::SceneWatcher w;
    w.Watch(Path("scenes/S.scene.json"), dir_.string());
    fs::remove(dir_ / "prefabs/B.prefab.json");
    EXPECT_TRUE(w.Changed());
    // The call above has already taken the missing file as the known state, so its return is a
    // second change.
    Write("prefabs/B.prefab.json", R"({"name": "B"})");
    EXPECT_TRUE(w.Changed());

    Write("scenes/S.scene.json", "{ not json");
    w.Watch(Path("scenes/S.scene.json"), dir_.string());
    // A scene that cannot be parsed gives no prefab references, which leaves just the scene file
    // to follow.
    ASSERT_EQ(w.files().size(), 1u);
    Later("scenes/S.scene.json");
    EXPECT_TRUE(w.Changed()) << "mending the file is the change that matters";
}

}  // namespace
