#include <gtest/gtest.h>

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
        dir = (std::filesystem::temp_directory_path() /
               ("bramblix-prefs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                  .string();
        std::filesystem::remove_all(dir);
        Application::SetPersistentDataPath(dir);
        PlayerPrefs::Reload();
    }
    void TearDown() override {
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
    EXPECT_EQ(PlayerPrefs::GetInt("BGMMute", 0), 0);
    PlayerPrefs::SetInt("BGMVolume", 1);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("BGMVolume", 0.5f), 0.5f);
}

TEST_F(PlayerPrefsTest, ACorruptFileReadsAsEmptyWithOneMessageAndIsReplacedOnSave) {
    std::filesystem::create_directories(dir);
    std::ofstream(PlayerPrefs::FilePath()) << "{\"SFXVolume\": {\"float\": 0.";
    LogCapture capture;
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("SFXVolume", 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("BGMVolume", 1.0f), 1.0f);
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
    PlayerPrefs::SetInt("SFXMute", 1);
    PlayerPrefs::Save();
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("SFXMute", 0), 1);
}

}  // namespace
