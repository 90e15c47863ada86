/*
 * Loads an address catalog and project settings holding one bad value at a time, and checks that
 * the value is named in a single error line while the good values beside it still read. Each row
 * writes its file into an otherwise empty folder, reads it, asks for a good value and then looks
 * at the captured log. The catalog and the settings are reached through static functions and
 * outlive a test, so the fixture puts both back afterwards. A last test reads the project's own
 * content and expects no error at all.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/assets/Addressables.h"
#include "engine/core/Log.h"
#include "engine/runtime/ProjectSettings.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// The catalog and the project settings as a designer may get them wrong: each bad value is reported with the
// file and the field, and everything else in the file still counts.
class ContentFileTypesTest : public EngineTest {
protected:
    // Both stores are shared by the whole process; left alone, the last row's addresses and layers
    // would carry over into the next test.
    void TearDown() override {
        Addressables::Reset();
        ProjectSettings::SetForTests(nlohmann::json::object());  // the settings every test starts from
        EngineTest::TearDown();
        // Removes just this test's temporary folder, never the current content path, which may be
        // the project's own content.
        std::filesystem::remove_all(dir_);
    }
    // A content folder holding just this one file.
    void Write(const std::string& file, const std::string& text) {
        // Emptied for each row, so a catalog from the row before cannot be read along with new
        // settings.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::ofstream(dir_ + "/" + file) << text;
        Application::SetContentPath(dir_);
        // Forgets the old catalog, so the next Resolve reads the one just written. The settings
        // have no such step here: the test has to call Load itself.
        Addressables::Reset();
    }
    // One folder a test, so the cases can run side by side.
    const std::string dir_ = (std::filesystem::temp_directory_path() /
                              ("bramblix-content-types-" +
                               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())))
                                 .string();
};

TEST_F(ContentFileTypesTest, WrongTypesAreNamedAndTheRestIsRead) {
    struct Case {
        const char* file;
        const char* text;
        const char* reported;                 // the error line, from the file name on
        // A function and not a plain value, because it must run after the row's file has been
        // written and read.
        std::function<bool()> restStillReads;  // what the good part of the file gives
    };
    const auto catalogGood = [] { return Addressables::Resolve("Popups/Pause") == "prefabs/Pause.prefab.json"; };
    // "Car" is the ninth name, index 8. The empty names before it must keep their places for this
    // to hold.
    const auto layerGood = [] { return ProjectSettings::LayerIndex("Car") == 8; };
    // A wrong container loses that whole section: no addresses, or the default names. A wrong
    // entry loses only itself, and in sortingLayers the gap closes: "Back", 1.5, "Front" gives
    // "Back", "Front". In the last row "Extra" is the 33rd name, index 32, one past the highest
    // layer, 31.
    const Case cases[] = {
        {"catalog.json", R"({"addresses": ["Popups/Pause"], "labels": {}})",
         "catalog.json: \"addresses\": expected an object, got array; no addresses are known",
         [] { return Addressables::Resolve("Popups/Pause").empty(); }},
        {"catalog.json", R"({"addresses": {"Popups/Pause": "prefabs/Pause.prefab.json", "Popups/Odd": 7}})",
         "catalog.json: addresses.\"Popups/Odd\": expected a content path as text, got number; the address is left out",
         [&] { return catalogGood() && Addressables::Resolve("Popups/Odd").empty(); }},
        {"catalog.json", R"({"addresses": {"Popups/Pause": "prefabs/Pause.prefab.json"}, "labels": "popups"})",
         "catalog.json: \"labels\": expected an object, got string; no labels are known", catalogGood},
        {"catalog.json", R"({"addresses": {"Popups/Pause": "prefabs/Pause.prefab.json"}, "labels": {"popups": {}}})",
         "catalog.json: labels.\"popups\": expected a list of addresses, got object; the label is left out",
         catalogGood},
        {"catalog.json",
         R"({"addresses": {"Popups/Pause": "prefabs/Pause.prefab.json"}, "labels": {"popups": ["Popups/Pause", null]}})",
         "catalog.json: labels.\"popups\"[1]: expected an address as text, got null; it is left out", catalogGood},
        {"ProjectSettings.json", R"({"tags": "Player", "layers": ["Default", "", "", "", "", "", "", "", "Car"]})",
         "ProjectSettings.json: tags: expected a list of names, got string; the defaults are used", layerGood},
        {"ProjectSettings.json", R"({"tags": ["Player", 3], "layers": ["Default", "", "", "", "", "", "", "", "Car"]})",
         "ProjectSettings.json: tags[1]: expected a name as text, got number; it is left out",
         [&] { return layerGood() && ProjectSettings::tags().back() == "Player"; }},
        {"ProjectSettings.json", R"({"layers": ["Default", "", "", "", "", "", "", "", "Car", false]})",
         "ProjectSettings.json: layers[9]: expected a name as text, got boolean; it is left out", layerGood},
        {"ProjectSettings.json", R"({"layers": {"Car": 8}, "sortingLayers": ["Back", "Default"]})",
         "ProjectSettings.json: layers: expected a list of names, got object; the defaults are used",
         [] { return ProjectSettings::LayerName(0) == "Default" && ProjectSettings::SortingLayerIndex("Default") == 1; }},
        {"ProjectSettings.json", R"({"sortingLayers": ["Back", 1.5, "Front"]})",
         "ProjectSettings.json: sortingLayers[1]: expected a name as text, got number; it is left out",
         [] { return ProjectSettings::sortingLayers() == std::vector<std::string>{"Back", "Front"}; }},
        {"ProjectSettings.json",
         R"({"layers": ["Default", "", "", "", "", "", "", "", "Car", "", "", "", "", "", "", "", "", "", "", "", "",)"
         R"( "", "", "", "", "", "", "", "", "", "", "", "Extra"]})",
         "ProjectSettings.json: layers[32]: there are 32 layers at most; \"Extra\" is left out", layerGood},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Write(c.file, c.text);
        LogCapture log;
        // Settings are read on request; the catalog is read when an address is first resolved, so
        // its rows need no call here.
        if (std::string(c.file) == "ProjectSettings.json") {
            EXPECT_TRUE(ProjectSettings::Load()) << "the file loads despite the bad value";
        }
        // Must come before the log checks: for a catalog this is the call that reads the file and
        // reports the bad value.
        EXPECT_TRUE(c.restStillReads());
        EXPECT_TRUE(log.Contains(c.reported)) << (log.Lines().empty() ? std::string("nothing logged") : log.Lines()[0].text);
        // Exactly one, so a bad value must not set off follow-on errors about the rest of the
        // file.
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << "one line for the one bad value";
    }
}

TEST_F(ContentFileTypesTest, TheShippedFilesReadWithoutAReport) {
    // Captures from before the first read, so nothing either file reports is missed.
    LogCapture log;
    Application::SetContentPath(std::string(BRAMBLIX_SOURCE_DIR) + "/content");
    Addressables::Reset();
    EXPECT_TRUE(ProjectSettings::Load());
    // Also makes the catalog load, without which the count below would cover the settings alone.
    EXPECT_FALSE(Addressables::Resolve("Popups/Pause").empty());
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << (log.Lines().empty() ? std::string() : log.Lines()[0].text);
}

}  // namespace
