/*
 * Runs the static preference store against real files: saved values, mismatched types, damaged
 * contents and a FIFO in the file's place. The fixture gives each test its own directory, points
 * the store at it and calls Reload(), so that the next read goes to disk. A test that plants its
 * own file must therefore do so before its first Get.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/storage/PlayerPrefs.h"

using namespace engine;

namespace {

class PlayerPrefsTest : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        // The test's name is part of the path, so two tests of one run do not share a directory.
        dir = (std::filesystem::temp_directory_path() /
               ("bramblix-prefs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                  .string();
        // Leftovers of an earlier run under the same name would otherwise be read as this test's
        // preferences.
        std::filesystem::remove_all(dir);
        Application::SetPersistentDataPath(dir);
        PlayerPrefs::Reload();
    }
    void TearDown() override {
        // The store outlives the fixture, so its values are dropped along with the directory they
        // belong to.
        PlayerPrefs::Reload();
        std::filesystem::remove_all(dir);
    }
};

TEST_F(PlayerPrefsTest, ValuesSurviveARestartAndUnsetKeysGiveTheDefault) {
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("SFXVolume", 1.0f), 1.0f);
    PlayerPrefs::SetFloat("SFXVolume", 0.25f);
    PlayerPrefs::SetInt("SFXMute", 1);
    PlayerPrefs::Save();
    PlayerPrefs::Reload();  // as a new run would
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("SFXVolume", 1.0f), 0.25f);
    EXPECT_EQ(PlayerPrefs::GetInt("SFXMute", 0), 1);
    EXPECT_FALSE(std::filesystem::exists(PlayerPrefs::FilePath() + ".tmp")) << "the temporary was renamed away";
}

TEST_F(PlayerPrefsTest, AValueOfAnotherTypeReadsAsUnset) {
    PlayerPrefs::SetFloat("BGMMute", 1.0f);
    // The stored 1.0 is not converted to 1; the caller gets its default, 0.
    EXPECT_EQ(PlayerPrefs::GetInt("BGMMute", 0), 0);
    PlayerPrefs::SetInt("BGMVolume", 1);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("BGMVolume", 0.5f), 0.5f);
}

TEST_F(PlayerPrefsTest, ACorruptFileReadsAsEmptyWithOneMessageAndIsReplacedOnSave) {
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the cut-off text is on disk
    // before the first read.
    std::ofstream(PlayerPrefs::FilePath()) << "{\"SFXVolume\": {\"float\": 0.";
    LogCapture capture;
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("SFXVolume", 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("BGMVolume", 1.0f), 1.0f);
    // Two reads but one warning: a failed load must not be repeated and reported again for each
    // key.
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
    PlayerPrefs::SetInt("SFXMute", 1);
    PlayerPrefs::Save();
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("SFXMute", 0), 1);
}

TEST_F(PlayerPrefsTest, AFifoUnderTheNameNeverBlocksAndReadsAsEmpty) {
    std::filesystem::create_directories(dir);
    ASSERT_EQ(::mkfifo(PlayerPrefs::FilePath().c_str(), 0644), 0);
    LogCapture capture;
    // Opening a FIFO for reading waits for a writer, so the read gets its own thread and a time
    // limit. The default 7 cannot be confused with a zero value.
    auto reading = std::async(std::launch::async, [] { return PlayerPrefs::GetInt("SFXMute", 7); });
    if (reading.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // Opening the write end wakes a reader stuck in open, and closing it gives that reader end
        // of file. With O_NONBLOCK this open fails instead of waiting when no reader is there,
        // hence the check of fd.
        int fd = ::open(PlayerPrefs::FilePath().c_str(), O_WRONLY | O_NONBLOCK);  // let the stuck reader go
        ADD_FAILURE() << "reading the preferences blocked on a FIFO";
        if (fd >= 0) ::close(fd);
        reading.wait();
        return;
    }
    EXPECT_EQ(reading.get(), 7);
    EXPECT_TRUE(capture.Contains("not a regular file"));
}

}  // namespace
