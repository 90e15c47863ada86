#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "RunHelpers.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The game with --watch on a copy of the content, so that the test may change its files.
class WatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = e2e::TempDir("watch");
        content_ = dir_ + "/content";
        fs::copy(std::string(BRAMBLIX_SOURCE_DIR) + "/content", content_, fs::copy_options::recursive);
        trace_ = dir_ + "/trace.jsonl";
        pid_ = fork();
        if (pid_ == 0) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            // No picture cache: entries made from this run's copy of the content would outlive it.
            execl(BRAMBLIX_EXE, BRAMBLIX_EXE, "--headless", "--watch", "--scene", "Sandbox", "--frames", "100000000",
                  "--dt", "0.05", "--content-dir", content_.c_str(), "--data-dir", (dir_ + "/data").c_str(),
                  "--trace", trace_.c_str(), "--picture-cache", "off", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        fs::remove_all(dir_);
    }

    int Count(const std::string& event, const std::string& scene) const {
        int n = 0;
        for (const auto& j : e2e::ReadTrace(trace_)) {
            n += j.value("event", "") == event && (j.value("name", "") == scene || j.value("scene", "") == scene);
        }
        return n;
    }
    // Waits (real time) until the trace holds at least n such lines.
    bool WaitFor(const std::string& event, const std::string& scene, int n, std::chrono::seconds limit) const {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (Count(event, scene) >= n) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    // Rewrites a file with the same meaning and a newer time.
    static void Touch(const std::string& path) {
        std::string text = e2e::ReadText(path);
        std::ofstream(path, std::ios::binary) << text << "\n";
        fs::last_write_time(path, fs::file_time_type::clock::now() + 2s);
    }

    std::string dir_, content_, trace_;
    pid_t pid_ = -1;
};

TEST_F(WatchTest, ASceneReloadsWhenItsFileOrAPrefabItUsesChangesAndNotForOtherFiles) {
    ASSERT_GT(pid_, 0);
    ASSERT_TRUE(WaitFor("scene", "Sandbox", 1, 60s)) << "the scene never started";
    std::this_thread::sleep_for(1500ms);

    // A file the scene does not use: nothing happens.
    Touch(content_ + "/scenes/Level2.scene.json");
    std::this_thread::sleep_for(2500ms);
    EXPECT_EQ(Count("watch_reload", "Sandbox"), 0);

    Touch(content_ + "/prefabs/sandbox/Crate.prefab.json");
    ASSERT_TRUE(WaitFor("watch_reload", "Sandbox", 1, 30s)) << "a prefab of the scene changed";
    EXPECT_TRUE(WaitFor("scene", "Sandbox", 2, 30s)) << "the scene was loaded again";

    std::this_thread::sleep_for(1500ms);
    Touch(content_ + "/scenes/Sandbox.scene.json");
    EXPECT_TRUE(WaitFor("watch_reload", "Sandbox", 2, 30s)) << "the scene file changed";
    EXPECT_TRUE(WaitFor("scene", "Sandbox", 3, 30s));
}

}  // namespace
