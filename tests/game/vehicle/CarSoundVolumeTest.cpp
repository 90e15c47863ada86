/*
 * Checks that the car's two looping sounds play at their authored volume times the stored effect
 * volume, and at zero when muted. SetUp gives the test a preference store in a temporary
 * directory, so the values written by Prefs do not mix with other data. The tests write
 * preferences, run a frame and compare what Heard returns for the hum and the nitro source. One
 * test sets the values before the car exists, the other changes them while both loops are running.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "VehicleFixture.h"
#include "app/RegisterTypes.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Prefab.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/vehicle/Car.h"

namespace {

// The shipped car's looping sounds, the engine hum and the nitro, under the effect volume and mute the
// player chooses in the settings popup (the preference store), also when they change while the loops play.
class CarSoundVolumeTest : public vehicle_test::VehicleTest {
protected:
    void SetUp() override {
        VehicleTest::SetUp();
        bramblix::RegisterAllTypes();
        engine::Application::SetContentPath(std::string(BRAMBLIX_SOURCE_DIR) + "/content");
        engine::AssetDatabase::ClearCache();
        // The process id and test name keep test runs in parallel from sharing a store.
        data_ = std::filesystem::temp_directory_path() /
                ("bramblix-carsound-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(data_);
        oldData_ = engine::Application::persistentDataPath();
        engine::Application::SetPersistentDataPath(data_.string());
        // Preferences already read from the old path would stay in use without this reload.
        engine::PlayerPrefs::Reload();
        engine::GameObject* road = engine::GameObject::Create("Road");
        road->SetTag("Ground");
        road->AddComponent<engine::EdgeCollider2D>()->SetPoints({{-100, 0}, {400, 0}});
    }
    void TearDown() override {
        VehicleTest::TearDown();
        // The old path is restored and reloaded before the directory is removed, so the store no
        // longer points at it by then.
        engine::Application::SetPersistentDataPath(oldData_);
        engine::PlayerPrefs::Reload();
        std::filesystem::remove_all(data_);
    }
    Car* Spawn() {
        auto prefab = engine::AssetDatabase::Load<engine::Prefab>("prefabs/car/Car.prefab.json");
        EXPECT_TRUE(prefab && prefab->root());
        if (!prefab || !prefab->root()) return nullptr;
        return engine::Instantiate(prefab->root(), {0, 1, 0}, engine::Quaternion::identity())->GetComponent<Car>();
    }
    // A negative argument leaves that key untouched, so one value can be changed alone or neither
    // written at all.
    static void Prefs(float volume, int mute) {
        if (volume >= 0.0f) engine::PlayerPrefs::SetFloat("SFXVolume", volume);
        if (mute >= 0) engine::PlayerPrefs::SetInt("SFXMute", mute);
    }
    // What the mixer plays the source at.
    static float Heard(const engine::AudioSource* s) { return s->mute() ? 0.0f : s->volume(); }

    std::filesystem::path data_;
    std::string oldData_;
};

TEST_F(CarSoundVolumeTest, EngineHumAndNitroLoopFollowTheEffectVolumeAndMute) {
    struct Case {
        const char* name;
        float volume;  // < 0: never written
        int mute;      // < 0: never written
        float factor;
    };
    // With nothing stored the factor is 1, and only a mute value of exactly 1 silences: the row
    // holding 2 still plays at 0.25.
    const Case cases[] = {
        {"nothing chosen", -1.0f, -1, 1.0f},
        {"half volume", 0.5f, 0, 0.5f},
        {"muted", 0.5f, 1, 0.0f},
        {"mute holding 2 is not muted", 0.25f, 2, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous row wrote, so a row with negative values really finds no keys.
        engine::PlayerPrefs::DeleteAll();
        Prefs(c.volume, c.mute);
        Car* car = Spawn();
        ASSERT_NE(car, nullptr);
        auto* hum = car->GetComponent<engine::AudioSource>();
        ASSERT_TRUE(hum && car->nitroSource);
        Frames(1);
        EXPECT_TRUE(hum->state().isPlaying());
        // At half volume this is 0.45 * 0.5 = 0.225.
        EXPECT_FLOAT_EQ(Heard(hum), 0.45f * c.factor) << "the engine hum at its authored 0.45";
        car->SetBoosting(true);
        Frames(1);
        EXPECT_TRUE(car->nitroSource->state().isPlaying());
        EXPECT_FLOAT_EQ(Heard(car->nitroSource.get()), 0.8f * c.factor) << "the nitro at its authored 0.8";
        // Removed at once, so the next row starts without this car and its playing sources.
        engine::DestroyImmediate(car->gameObject());
    }
}

TEST_F(CarSoundVolumeTest, AChangeWhileTheLoopsPlayIsHeardOnTheNextFrame) {
    Car* car = Spawn();
    ASSERT_NE(car, nullptr);
    auto* hum = car->GetComponent<engine::AudioSource>();
    Frames(2);
    car->SetBoosting(true);
    for (int i = 0; i < 120; ++i) Frames(1);  // past the start clip, into the nitro loop
    ASSERT_TRUE(car->nitroSource->loop() && car->nitroSource->state().isPlaying());

    // Only the mute key is written; no volume has been stored in this test yet.
    Prefs(-1.0f, 1);  // the settings popup's effect toggle
    Frames(1);
    EXPECT_EQ(Heard(hum), 0.0f);
    EXPECT_EQ(Heard(car->nitroSource.get()), 0.0f);
    EXPECT_TRUE(hum->state().isPlaying()) << "muted loops keep running, so unmuting resumes them";

    Prefs(0.3f, 0);  // unmuted, slider down
    Frames(1);
    // 0.45 * 0.3 = 0.135 for the hum, and 0.24 for the nitro below.
    EXPECT_FLOAT_EQ(Heard(hum), 0.45f * 0.3f);
    EXPECT_FLOAT_EQ(Heard(car->nitroSource.get()), 0.8f * 0.3f);
    EXPECT_TRUE(car->nitroSource->state().isPlaying());

    // The mute key keeps the 0 from the step before, so the authored volumes come back in full.
    Prefs(1.0f, -1);
    Frames(1);
    EXPECT_FLOAT_EQ(Heard(hum), 0.45f);
    EXPECT_FLOAT_EQ(Heard(car->nitroSource.get()), 0.8f);
}

}  // namespace
