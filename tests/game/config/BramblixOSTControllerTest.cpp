/*
 * Runs the music controller together with the music manager on generated songs and checks which
 * song plays and how often it changes. Each test writes a settings asset, creates the two
 * services, then steps frames or calls StartGameMusic and StartMainMenuMusic. Song changes are
 * counted from the log and the current song is read from the audio source. The settings must be on
 * disk before the services start, and the first menu song only starts in the first frame.
 */
#include "game/config/BramblixOSTController.h"

#include <fstream>

#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/WavBytes.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/object/GameObject.h"
#include "framework/audio/OSTManager.h"
#include "game/config/ConfigFixture.h"

using OrvandiLib::Audio::OSTManager;

namespace {

// A content folder whose settings asset lists two half-second menu songs and two one-second gameplay songs,
// and the two music services of the start-up scene.
class BramblixOSTControllerTest : public config_test::ConfigTest {
protected:
    // The base set-up runs first because it saves the old content path, which SetContentPath
    // replaces at the end.
    void SetUp() override {
        ConfigTest::SetUp();
        content_ = std::filesystem::temp_directory_path() /
                   ("bramblix-config-content-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(content_);
        std::filesystem::create_directories(content_ / "audio");
        std::filesystem::create_directories(content_ / "resources");
        // The lengths matter, since rotation is timed in song lengths: 0.5 s at 48000 Hz is 24000
        // mono samples. The constant level of 0.1 is just filler.
        for (auto [name, seconds] : {std::pair{"menuA", 0.5}, {"menuB", 0.5}, {"driveA", 1.0}, {"driveB", 1.0}}) {
            std::ofstream(content_ / "audio" / (std::string(name) + ".wav"), std::ios::binary)
                << testaudio::MakeWav(std::vector<float>(static_cast<size_t>(seconds * 48000), 0.1f), 1, 48000);
        }
        engine::Application::SetContentPath(content_.string());
    }
    // The base goes first, so the runtime and the asset cache let go of the songs before their
    // files are deleted.
    void TearDown() override {
        ConfigTest::TearDown();
        std::filesystem::remove_all(content_);
    }
    // Both arguments are pasted in as raw JSON arrays, so "[]" gives an empty list and names must
    // carry their own quotes.
    void WriteSettings(const std::string& menu, const std::string& gameplay) {
        std::ofstream(content_ / "resources" / "BramblixSettings.json")
            << R"({"type": "BramblixSettings", "mainMenuSongs": )" << menu << R"(, "gameplaySongs": )" << gameplay
            << R"(, "sounds": []})";
    }
    void WriteDefaultSettings() {
        WriteSettings(R"(["audio/menuA.wav", "audio/menuB.wav"])", R"(["audio/driveA.wav", "audio/driveB.wav"])");
    }
    // Seeds the shared generator so that the first two draws from two songs differ.
    static void SeedForTwoDifferentDraws() {
        // Tries seeds from 1 upwards until the first two draws differ, then seeds again, because
        // testing the draws has used them up. This holds only if nothing else draws from the
        // shared generator before the first song is picked.
        for (uint32_t seed = 1;; ++seed) {
            engine::Random::InitState(seed);
            int first = engine::Random::Range(0, 2);
            if (engine::Random::Range(0, 2) != first) {
                engine::Random::InitState(seed);
                return;
            }
        }
    }
    void Services() {
        engine::GameObject* music = engine::GameObject::Create("OSTManager");
        // The object stays inactive while it is put together, so the source, its play-on-awake
        // setting and the manager are all in place when it becomes active.
        music->SetActive(false);
        music->AddComponent<engine::AudioSource>()->SetPlayOnAwake(false);
        music->AddComponent<OSTManager>();
        music->SetActive(true);
        source_ = music->GetComponent<engine::AudioSource>();
        engine::GameObject::Create("BramblixOSTController")->AddComponent<BramblixOSTController>();
    }
    static int MusicChanges(const engine::LogCapture& log) {
        int n = 0;
        // rfind with position 0 can only match at the start of the line, so a line that merely
        // contains the phrase elsewhere is not counted.
        for (const auto& line : log.Lines()) n += line.text.rfind("Music changed to ", 0) == 0 ? 1 : 0;
        return n;
    }
    // The clip is named after its file without folder or extension, so "audio/menuA.wav" reads as
    // "menuA". With no source or no clip the result is an empty string.
    std::string playing() const { return source_ && source_->clip() ? source_->clip()->name() : ""; }

    std::filesystem::path content_;
    engine::AudioSource* source_ = nullptr;
};

TEST_F(BramblixOSTControllerTest, MenuSongsRotateAfterTheirLoopsOnRealTimeEvenWhilePaused) {
    WriteDefaultSettings();
    SeedForTwoDifferentDraws();
    Services();
    // Scaled time stands still from here on, as the last check confirms, so only a wait on real
    // time can bring the next song.
    engine::Time::SetTimeScale(0.0f);
    engine::LogCapture log;
    // Frames of 1/8 s keep the clocks exact: the first song starts in frame 1 at 0.125 s of real time, and
    // 3 lengths of 0.5 s later, at 1.625 s, the next one is drawn.
    const float dt = 0.125f;
    engine::Runtime::Get().RunFrame(dt);
    ASSERT_EQ(MusicChanges(log), 1);
    const std::string first = playing();
    EXPECT_TRUE(first == "menuA" || first == "menuB") << first;
    // Eleven more frames take the clock from 0.125 to 1.5 s, and none of them may change the song.
    while (engine::Time::unscaledTime() < 1.5f) {
        engine::Runtime::Get().RunFrame(dt);
        ASSERT_EQ(MusicChanges(log), 1) << "at " << engine::Time::unscaledTime();
    }
    engine::Runtime::Get().RunFrame(dt);
    EXPECT_FLOAT_EQ(engine::Time::unscaledTime(), 1.625f);
    EXPECT_EQ(MusicChanges(log), 2);
    // Holds because of the chosen seed: the first two draws pick different songs.
    EXPECT_NE(playing(), first);
    EXPECT_TRUE(log.Contains("Music changed to " + playing()));
    EXPECT_EQ(engine::Time::time(), 0.0f);
}

TEST_F(BramblixOSTControllerTest, GameplayMusicStaysThroughRestartsAndMenusDrawAnew) {
    WriteDefaultSettings();
    Services();
    engine::LogCapture log;
    engine::Runtime::Get().RunFrame(1.0f / 60);
    ASSERT_EQ(MusicChanges(log), 1);

    // The request takes effect at once; no frame has to run before the new song can be read.
    BramblixOSTController::Instance->StartGameMusic();
    const std::string level = playing();
    EXPECT_TRUE(level == "driveA" || level == "driveB") << level;
    EXPECT_EQ(MusicChanges(log), 2);
    // A restarted level asks again; its song goes on and the menu wait is over.
    BramblixOSTController::Instance->StartGameMusic();
    // 300 frames are 5 s, longer than three plays of a menu song (1.5 s) or of a gameplay song (3
    // s). A menu wait left running, or a rotation of gameplay songs, would show up as another
    // change.
    for (int i = 0; i < 300; ++i) engine::Runtime::Get().RunFrame(1.0f / 60);
    EXPECT_EQ(playing(), level);
    EXPECT_EQ(MusicChanges(log), 2);

    // Back to the main menu: a menu song is drawn; the level select asking again keeps it.
    BramblixOSTController::Instance->StartMainMenuMusic();
    const std::string menu = playing();
    EXPECT_TRUE(menu == "menuA" || menu == "menuB") << menu;
    EXPECT_EQ(MusicChanges(log), 3);
    // Asking for menu music while a menu song plays must not draw again, so the count stays at 3.
    BramblixOSTController::Instance->StartMainMenuMusic();
    EXPECT_EQ(MusicChanges(log), 3);
}

TEST_F(BramblixOSTControllerTest, AWorldWithItsOwnSongPlaysItAndCrossingIntoAnotherWorldChangesIt) {
    WriteDefaultSettings();
    // This song is in neither list of the settings, so it can only play when it is passed in.
    std::ofstream(content_ / "audio" / "world.wav", std::ios::binary)
        << testaudio::MakeWav(std::vector<float>(48000, 0.1f), 1, 48000);
    Services();
    engine::LogCapture log;
    engine::Runtime::Get().RunFrame(1.0f / 60);
    const auto worldSong = engine::AssetDatabase::Load<engine::AudioClip>("audio/world.wav");
    ASSERT_NE(worldSong, nullptr);

    BramblixOSTController::Instance->StartGameMusic(worldSong);
    EXPECT_EQ(playing(), "world");
    // The next level of the same world, or a restart, keeps it.
    BramblixOSTController::Instance->StartGameMusic(worldSong);
    // One change for the menu song of the first frame and one for the world's song; the repeated
    // request adds none.
    EXPECT_EQ(MusicChanges(log), 2);
    // A world without a song of its own draws one from the list.
    BramblixOSTController::Instance->StartGameMusic(nullptr);
    EXPECT_TRUE(playing() == "driveA" || playing() == "driveB") << playing();
    EXPECT_EQ(MusicChanges(log), 3);
    // A list song is already playing, so a second request without a song keeps it instead of
    // drawing another.
    BramblixOSTController::Instance->StartGameMusic(nullptr);
    EXPECT_EQ(MusicChanges(log), 3);
    // And back into the world with its song.
    BramblixOSTController::Instance->StartGameMusic(worldSong);
    EXPECT_EQ(playing(), "world");
    EXPECT_EQ(MusicChanges(log), 4);
}

TEST_F(BramblixOSTControllerTest, MissingSongListsAreReportedOnceAtStartUp) {
    struct Case {
        const char* name;
        bool writeAsset;
        const char* menu;
        const char* gameplay;
        int errors;
    };
    // The menu list in the first case has a song, so one error is expected for the empty gameplay
    // list. Without an asset neither list has a song, and the total is two.
    const Case cases[] = {
        {"no gameplay songs", true, R"(["audio/menuA.wav"])", "[]", 1},
        {"no settings asset", false, "", "", 2},
    };
    for (const Case& c : cases) {
        // Each round has to forget the last one: the running services, the loaded assets and the
        // cached default settings. Otherwise the second case could still find the asset of the
        // first, although its file is gone.
        engine::Runtime::Get().Reset();
        engine::Runtime::Get().CreateEmptyScene("Load");
        engine::AssetDatabase::ClearCache();
        OrvandiLib::Settings::CustomSettingsObject::ForgetDefaultSettingsForTests();
        std::filesystem::remove(content_ / "resources" / "BramblixSettings.json");
        if (c.writeAsset) WriteSettings(c.menu, c.gameplay);
        // Opened before the services exist, so errors logged while they start are counted too.
        engine::LogCapture log;
        Services();
        engine::Runtime::Get().RunFrame(1.0f / 60);
        // These three requests and the 2 s of frames after them give the controller every chance
        // to repeat itself; a repeated report would push the count past the expected number.
        BramblixOSTController::Instance->StartGameMusic();
        BramblixOSTController::Instance->StartMainMenuMusic();
        BramblixOSTController::Instance->StartGameMusic();
        for (int i = 0; i < 120; ++i) engine::Runtime::Get().RunFrame(1.0f / 60);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), c.errors) << c.name;
        EXPECT_EQ(log.Contains("gameplaySongs"), true) << c.name;
    }
}

}  // namespace
