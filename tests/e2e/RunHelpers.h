#pragma once
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/TraceReader.h"

// Runs the real executable and reads what it wrote; the end-to-end tests drive the game this way.
namespace e2e {

struct RunResult {
    int status = -1;
    std::string output;  // stdout and stderr together
};

inline std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The game's decoded pictures go to a folder of the tests' own, not to the user's cache (a run on a copy of the
// content would leave a set of entries there every time); it persists between runs, so later runs start fast.
inline RunResult RunGame(const std::vector<std::string>& args) {
    std::string cmd = Quote(BRAMBLIX_EXE);
    for (const auto& a : args) cmd += " " + Quote(a);
    if (std::find(args.begin(), args.end(), "--picture-cache") == args.end()) {
        cmd += " --picture-cache " + Quote((std::filesystem::temp_directory_path() / "bramblix-e2e-pictures").string());
    }
    cmd += " 2>&1";
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline std::vector<nlohmann::json> ReadTrace(const std::string& path) { return testsupport::ReadJsonLines(path); }
using testsupport::Events;

// Removes the folders of a test that did not fail once it ends; a failed test's stay for a look (its message
// names them through the paths it prints). Without this every run of the suite left a few hundred behind.
class TempDirSweeper : public testing::EmptyTestEventListener {
public:
    static void Add(const std::filesystem::path& dir) {
        static TempDirSweeper* sweeper = [] {
            auto* s = new TempDirSweeper;  // owned by gtest's listener list from here
            testing::UnitTest::GetInstance()->listeners().Append(s);
            return s;
        }();
        sweeper->dirs_.push_back(dir);
    }

private:
    void OnTestEnd(const testing::TestInfo& info) override {
        if (!info.result()->Failed()) {
            std::error_code ec;
            for (const auto& dir : dirs_) std::filesystem::remove_all(dir, ec);
        }
        dirs_.clear();
    }
    std::vector<std::filesystem::path> dirs_;
};

// A fresh folder for one test's files, gone after the test unless it failed.
inline std::string TempDir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("bramblix-e2e-" + name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    TempDirSweeper::Add(dir);
    return dir.string();
}

}  // namespace e2e
