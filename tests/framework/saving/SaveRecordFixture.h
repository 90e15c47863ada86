#pragma once
// A scratch persistent data directory per test, a fresh game clock, and a record class of the tests' own
// (the framework knows no game classes).
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/storage/SafeFile.h"
#include "framework/saving/SaveGame.h"

namespace saving_test {

class TestRecord : public OrvandiLib::Saving::SaveGame {
public:
    static constexpr std::string_view kClassName = "TestRecord";
    std::string_view StoredClassName() const override { return kClassName; }
    std::string_view StoredLibrary() const override { return "Tests, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"; }
};

class SaveDirTest : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::path(BRAMBLIX_BINARY_DIR) / "save-tests" / info->test_suite_name() / info->name();
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        engine::Application::SetPersistentDataPath(dir_.string());
        engine::Time::Driver::Reset();
    }
    void TearDown() override { engine::Time::Driver::Reset(); }

    std::string SavePath() const { return (dir_ / "save.dat").string(); }
    std::string Bytes(const std::string& path) const { return engine::ReadWholeFile(path).value_or("<none>"); }
    void Put(const std::string& path, const std::string& bytes) const { ASSERT_TRUE(engine::WriteFileAtomically(path, bytes)); }
    // One frame of game clock at the current time scale.
    static void Play(float seconds) { engine::Time::Driver::BeginFrame(seconds); }

    std::filesystem::path dir_;
    engine::LogCapture log_;
};

}  // namespace saving_test
