// Content a broken editor or a hostile hand leaves behind: values of the wrong JSON type and numbers no
// designer means. Every reader names the file and the field and the game goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/animation/AnimationTypes.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/SceneLoader.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Gives each test an empty content folder named after it, and registers the component and asset
// types that the content names by their "type" text.
class BadContentTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterRenderTypes();
        RegisterAnimationTypes();
        RegisterPhysicsTypes();
        RegisterAudioTypes();
        RegisterParticleTypes();
        // The running test's name becomes the folder's name, so two tests never write into the
        // same one.
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        content_ = std::filesystem::path(BRAMBLIX_BINARY_DIR) / "bad-content" / info->name();
        // Emptied on the way in, so a file left by an earlier run cannot be loaded in place of one
        // the test forgot to write.
        std::filesystem::remove_all(content_);
        std::filesystem::create_directories(content_);
        Application::SetContentPath(content_.string());
    }
    // Takes a path relative to the content folder and makes the folders above it. The stream is a
    // temporary, closed at the end of the statement, so the whole text is on disk before the next
    // line can load it.
    void Write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories((content_ / path).parent_path());
        std::ofstream(content_ / path, std::ios::binary) << text;
    }
    std::filesystem::path content_;
};

// One row of bad or good content, used by both the file tests and the scene entries.
struct Case {
    // For rows written to disk, the file's path; for scene entries, only a label shown when a
    // check fails.
    const char* file;
    const char* text;
    bool loads;           // kept (with the bad value reported) or refused
    const char* message;  // in the error or the log
};

// Each reader through the asset database, as a field naming the file would load it.
TEST_F(BadContentTest, AWrongJsonTypeIsReportedWithFileAndFieldAndNeverThrows) {
    // Two outcomes are expected. A material, controller or clip with a wrong type still loads and
    // the mistake is logged; a typed data asset or a prefab is refused, so no half-read object
    // comes back.
    const Case cases[] = {
        {"m.mat.json", R"({"shader": 5})", true, "m.mat.json: \"shader\" must be a shader name"},
        {"m2.mat.json", R"({"shader": "Sprites/Default", "floats": [1]})", true, "m2.mat.json: \"floats\" must be an object"},
        {"c.controller.json", R"({"states": [{"name": "A", "speed": "fast"}]})", true, "c.controller.json: state \"A\""},
        {"a.anim.json", R"({"loop": 1, "curves": {"x": 1}})", true, "a.anim.json: \"loop\""},
        {"d.json", R"({"type": "PhysicsMaterial2D", "friction": "high"})", false,
         "d.json: PhysicsMaterial2D.friction: expected a number, got string"},
        {"p.prefab.json", R"({"name": "P", "components": [{"type": "ParticleSystem", "main": {"startSize": {"x": 1}}}]})",
         false, "p.prefab.json: P: ParticleSystem."},
    };
    for (const Case& c : cases) {
        Write(c.file, c.text);
        // A new capture and a new error text for each row, so a message from an earlier row cannot
        // satisfy this one.
        LogCapture log;
        std::string error;
        std::shared_ptr<Asset> asset;
        ASSERT_NO_THROW(asset = AssetDatabase::Load(c.file, &error)) << c.file;
        EXPECT_EQ(asset != nullptr, c.loads) << c.file << ": " << error;
        // A refused file tells its reason through the error and a kept one through the log; either
        // place counts. Only a part of the line is compared, so the wording after it is free to
        // change.
        const bool told = error.find(c.message) != std::string::npos || log.Contains(c.message);
        EXPECT_TRUE(told) << c.file << ": " << error << (log.Lines().empty() ? "" : " / " + log.Lines()[0].text);
    }
}

// The pixels-per-unit of a sheet whose image exists: the sheet loads, the bad value is named.
TEST_F(BadContentTest, ASheetWithAWrongPixelsPerUnitStillCutsItsSprites) {
    // The picture named here is really written below: without it the sheet could fail for the
    // missing image, and the test would say nothing about the bad number.
    Write("one.sheet.json", R"({"texture": "one.png", "pixelsPerUnit": "big", "sprites": []})");
    // A 1x1 PNG.
    const unsigned char png[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
                                 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
                                 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
                                 0x9c, 0x63, 0xf8, 0xff, 0xff, 0x3f, 0x00, 0x05, 0xfe, 0x02, 0xfe, 0xa7, 0x35, 0x81,
                                 0x84, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    // Written with an explicit byte count, because the data holds zero bytes that would end it
    // early if it were taken as a C string.
    std::ofstream(content_ / "one.png", std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);
    LogCapture log;
    std::string error;
    std::shared_ptr<Asset> sheet;
    ASSERT_NO_THROW(sheet = AssetDatabase::Load("one.sheet.json", &error));
    EXPECT_TRUE(sheet) << error;
    EXPECT_TRUE(log.Contains("one.sheet.json: \"pixelsPerUnit\" must be a positive number")) << error;
}

// Numbers past the sane ranges, in scene entries, components and data assets: refused at load, by name.
TEST_F(BadContentTest, NumbersOutsideTheSaneRangesAreRefusedAtLoad) {
    // The first field is just a label here. The last row keeps the limits honest: a rotation of
    // 720 and a negative scale are unusual but valid, and must pass.
    const Case cases[] = {
        {"position", R"({"name": "A", "position": [3e11, 0]})", false, "A: position: the number 3e+11 is out of range"},
        {"rotation", R"({"name": "A", "rotation": 1e300})", false, "A: rotation: the number 1e+300 is out of range"},
        {"euler", R"({"name": "A", "rotation": [0, 0, -1e6]})", false, "A: rotation: the number -1e+06 is out of range"},
        {"scale", R"({"name": "A", "scale": [1e30, 1]})", false, "A: scale: the number 1e+30 is out of range"},
        {"uniform scale", R"({"name": "A", "scale": 5000})", false, "A: scale: the number 5000 is out of range"},
        {"density", R"({"name": "A", "components": [{"type": "BoxCollider2D", "density": 1e9}]})", false,
         "A: BoxCollider2D.density: the number 1e+09 is out of range (0 to 10000)"},
        {"volume", R"({"name": "A", "components": [{"type": "AudioSource", "volume": 40}]})", false,
         "A: AudioSource.volume: the number 40 is out of range (0 to 10)"},
        {"any float", R"({"name": "A", "components": [{"type": "Rigidbody2D", "mass": 1e12}]})", false,
         "A: Rigidbody2D.mass: the number 1e+12 is out of range"},
        {"sane", R"({"name": "A", "position": [1200, -40], "rotation": 720, "scale": [-2, 3],
                    "components": [{"type": "AudioSource", "volume": 1}, {"type": "BoxCollider2D", "density": 8}]})",
         true, ""},
    };
    for (const Case& c : cases) {
        // Fresh lists for each row, so errors[0] belongs to this entry.
        std::vector<std::unique_ptr<GameObject>> roots;
        std::vector<std::string> errors;
        // The builder takes a list of entries, so the single object is wrapped in an array.
        // "t.scene.json" is not written to disk by this test; it is the name expected at the front
        // of each error.
        bool built = SceneLoader::BuildRoots(nlohmann::json::array({nlohmann::json::parse(c.text)}), "t.scene.json",
                                             roots, errors);
        EXPECT_EQ(built, c.loads) << c.file;
        if (c.loads) continue;
        // Stops the test before errors[0] is read from an empty list.
        ASSERT_FALSE(errors.empty()) << c.file;
        EXPECT_NE(errors[0].find(std::string("t.scene.json: ") + c.message), std::string::npos) << c.file << ": " << errors[0];
    }

    // The same rule for data assets, each field with its own limits: friction goes to 100 but
    // bounciness only to 1, so 1.2 is good for one and would be too much for the other.
    const Case assets[] = {
        {"bouncy.json", R"({"type": "PhysicsMaterial2D", "bounciness": 1e30})", false,
         "bouncy.json: PhysicsMaterial2D.bounciness: the number 1e+30 is out of range (0 to 1)"},
        {"sticky.json", R"({"type": "PhysicsMaterial2D", "friction": -1})", false,
         "sticky.json: PhysicsMaterial2D.friction: the number -1 is out of range (0 to 100)"},
        {"fine.json", R"({"type": "PhysicsMaterial2D", "friction": 1.2, "bounciness": 0.8})", true, ""},
    };
    for (const Case& c : assets) {
        Write(c.file, c.text);
        // The log is not looked at here: a refusal must reach the caller through this text.
        std::string error;
        auto asset = AssetDatabase::Load(c.file, &error);
        EXPECT_EQ(asset != nullptr, c.loads) << c.file << ": " << error;
        if (!c.loads) {
            EXPECT_NE(error.find(c.message), std::string::npos) << c.file << ": " << error;
        }
    }
}

// An emission rate the loader allows, times a multiplier it allows, owes more particles than an int holds:
// the count is capped by the room left, never converted past the int range.
TEST_F(BadContentTest, AHugeEmissionOwesNoMoreParticlesThanTheSystemHolds) {
    GameObject* go = GameObject::Create("Sparks");
    auto* ps = go->AddComponent<ParticleSystem>();
    // A small limit, so that the system fills within a few frames and the cap is what decides the
    // count.
    ps->main.maxParticles = 50;
    ps->main.loop = true;
    // Rate times multiplier is 1e9 * 1e9 = 1e18 a second, while a 32-bit int ends near 2.1e9. Even
    // a small part of a second owes far more than that.
    ps->emission.rateOverTime = MinMaxCurve(1e9f);
    ps->emission.rateOverTimeMultiplier = 1e9f;
    ps->emission.rateOverDistance = MinMaxCurve(1e9f);
    ps->emission.rateOverDistanceMultiplier = 1e9f;
    ps->Play();
    for (int i = 0; i < 5; ++i) {
        // From the second round on, the object moves 1e5 units a frame, so emission over distance
        // owes a huge number too, beside the emission over time.
        go->transform()->SetPosition({1e5f * static_cast<float>(i), 0.0f});
        Frames(1);
        // Checked after each frame, since a count that overflowed once could look right again by
        // the end.
        EXPECT_LE(ps->particleCount(), 50);
    }
    // Full, not merely within the limit: dropping the emission altogether would pass the check in
    // the loop but fail here.
    EXPECT_EQ(ps->particleCount(), 50);
}

}  // namespace
