/*
 * Checks how a settings class finds its default asset, and that the outcome, hit or miss, is kept
 * for the rest of the run. The fixture points the engine at a temporary content folder, the tests
 * write JSON assets into its resources directory and ask for them through GetDefaultSettings. Both
 * the remembered outcomes and the asset database's cache outlive a test, so they are cleared
 * before and after it. The last test runs the template class's buttons and reads what they log.
 */
#include "framework/settings/CustomSettingsObject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "framework/FrameworkTypes.h"
#include "framework/settings/CustomSettingsTemplate.h"

using OrvandiLib::Settings::CustomSettingsAttribute;
using OrvandiLib::Settings::CustomSettingsClass;
using OrvandiLib::Settings::CustomSettingsObject;
using OrvandiLib::Settings::CustomSettingsTemplate;

namespace {

// A settings class that counts how often an asset of it is read from a file.
class CountingSettings final : public CustomSettingsObject {
public:
    // Static, so it counts loads over all instances; SetUp sets it back to 0 because it would
    // otherwise carry over from the test before.
    static inline int loads = 0;
    int value = 0;
    static void Reflect(engine::TypeBuilder<CountingSettings>& t) {
        t.Base<CustomSettingsObject>().Field("value", &CountingSettings::value);
    }
    // The function-local static is built on the first call and the same object is returned from
    // then on. The "Counting" given here has to match the "Counting.json" the tests write.
    static const CustomSettingsClass<CountingSettings>& SettingsClass() {
        static const CustomSettingsClass<CountingSettings> c{{CustomSettingsAttribute("Counting", {}, "Counting")}};
        return c;
    }
    void OnLoaded() override { ++loads; }
};

class CustomSettingsObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        OrvandiLib::RegisterFrameworkTypes();
        engine::RegisterType<CountingSettings>();
        content_ = std::filesystem::temp_directory_path() /
                   ("bramblix-settings-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // The folder name holds only the test's name, so files of a run that ended early could
        // still be there; a missing folder is no error for remove_all.
        std::filesystem::remove_all(content_);
        std::filesystem::create_directories(content_ / "resources");
        // The old path has to be read before it is replaced, or TearDown would have nothing to
        // restore.
        oldContent_ = engine::Application::contentPath();
        engine::Application::SetContentPath(content_.string());
        engine::AssetDatabase::ClearCache();
        CustomSettingsObject::ForgetDefaultSettingsForTests();
        CountingSettings::loads = 0;
    }
    void TearDown() override {
        CustomSettingsObject::ForgetDefaultSettingsForTests();
        engine::AssetDatabase::ClearCache();
        engine::Application::SetContentPath(oldContent_);
        std::filesystem::remove_all(content_);
    }
    void Write(const std::string& resource, const std::string& text) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and complete before a test loads it.
        std::ofstream(content_ / "resources" / resource) << text;
    }

    std::filesystem::path content_;
    std::string oldContent_;
};

TEST_F(CustomSettingsObjectTest, LoadsOnceAndServesTheSameInstance) {
    Write("Counting.json", R"({"type": "CountingSettings", "value": 7})");
    auto first = CustomSettingsObject::GetDefaultSettings<CountingSettings>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->value, 7);
    // Even with the asset database's own cache gone, the second request must not read the file again.
    engine::AssetDatabase::ClearCache();
    auto second = CustomSettingsObject::GetDefaultSettings<CountingSettings>();
    EXPECT_EQ(second, first);
    // The same pointer alone could come from some other cache; the count shows that the file was
    // read once.
    EXPECT_EQ(CountingSettings::loads, 1);
}

TEST_F(CustomSettingsObjectTest, AMissingAssetIsNoneForTheWholeRunWithoutAMessage) {
    engine::LogCapture log;
    EXPECT_EQ(CustomSettingsObject::GetDefaultSettings<CountingSettings>(), nullptr);
    // The asset appearing later does not matter: there is one attempt per class and run.
    Write("Counting.json", R"({"type": "CountingSettings"})");
    EXPECT_EQ(CustomSettingsObject::GetDefaultSettings<CountingSettings>(), nullptr);
    EXPECT_EQ(CountingSettings::loads, 0);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(CustomSettingsObjectTest, AnAssetOfAnotherClassAtThePathIsNone) {
    engine::LogCapture log;
    // The file is where CountingSettings looks, but its type names another class, so the request
    // gives null instead of a wrongly typed object.
    Write("Counting.json", R"({"type": "CustomSettingsTemplate", "meuInt": 3})");
    EXPECT_EQ(CustomSettingsObject::GetDefaultSettings<CountingSettings>(), nullptr);
    // The failed request above was for CountingSettings; the template class has its own path and
    // its own outcome.
    Write("CaminhoDoAsset.json", R"({"type": "CustomSettingsTemplate", "meuInt": 3})");
    auto settings = CustomSettingsTemplate::GetDefaultSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->meuInt, 3);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(CustomSettingsObjectTest, TheTemplatesButtonsWriteTheirLines) {
    const auto& settingsClass = CustomSettingsTemplate::SettingsClass();
    EXPECT_EQ(settingsClass.attributes.front().label, "Template de Settings");
    EXPECT_EQ(settingsClass.attributes.front().tags, (std::vector<std::string>{"Tags", "De", "Pesquisa"}));
    EXPECT_EQ(settingsClass.attributes.front().defaultPath, "CaminhoDoAsset");
    CustomSettingsTemplate settings;
    engine::LogCapture log;
    // A button holds a pointer to a member function, so it needs an object to run on. The log
    // lines come in the order of the buttons, which the indices below rely on.
    for (const auto& button : settingsClass.buttons) (settings.*button.method)();
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].text, "Método executado");
    EXPECT_EQ(log.Lines()[1].text, "Outro Método executado");
    EXPECT_EQ(settingsClass.buttons[0].attribute.contextTitle, "Método Legal");
    EXPECT_EQ(settingsClass.buttons[1].attribute.headerContainer, "Primeira Aba");
}

}  // namespace
