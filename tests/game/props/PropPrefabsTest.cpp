/*
 * Loads the prop and effect prefabs from the game's content folder, places copies in the fixture's
 * empty scene and plays them in fixed 0.02 s steps. One table-driven test puts each listed prefab
 * through the same checks of component, collider, art and log. The others look closer at links
 * between prefabs, breaking, animation, drawing order and how long effects stay. The content path
 * has to be set before anything is loaded, and objects that may remove themselves are watched
 * through a Ref.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/object/Ref.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/runtime/Runtime.h"
#include "game/props/BreakableBox.h"
#include "game/props/DeathArea.h"
#include "game/props/ExplosionTNT.h"
#include "game/props/PropsFixture.h"

using engine::Vector2;

namespace props_test {
namespace {

// The props as designers place them: the prefabs in the game's content folder.
class PropPrefabsTest : public PropsTest {
protected:
    // The base set-up goes first because it starts the clean engine and registers the prop types
    // that the prefabs' components need.
    void SetUp() override {
        PropsTest::SetUp();
        engine::Application::SetContentPath(std::string(BRAMBLIX_SOURCE_DIR) + "/content");
    }
    static std::shared_ptr<engine::Prefab> Load(const std::string& path) {
        return engine::AssetDatabase::Load<engine::Prefab>("prefabs/props/" + path);
    }
    // Returns null when the prefab can't be loaded or has no root, so a test can report a bad path
    // instead of crashing on it.
    static engine::GameObject* Place(const std::string& path, Vector2 at) {
        auto prefab = Load(path);
        if (!prefab || !prefab->root()) return nullptr;
        return engine::Instantiate(prefab->root(), {at.x, at.y, 0.0f}, engine::Quaternion::identity());
    }
};

// The component is given by name, so that one table can cover props, a plain collider and effects,
// which share no common type.
struct PrefabCase {
    const char* path;
    const char* component;  // the prop on the root, or what makes an effect go away
    bool trigger;           // the root's collider is a trigger area (no collider: an effect)
};
void PrintTo(const PrefabCase& c, std::ostream* os) { *os << c.path; }

class PropPrefab : public PropPrefabsTest, public ::testing::WithParamInterface<PrefabCase> {};

TEST_P(PropPrefab, LoadsWithItsArtAndPlaysWithoutComplaint) {
    const PrefabCase c = GetParam();
    // Opened before the prefab is placed, so that complaints made while loading count as well as
    // those made while playing.
    engine::LogCapture log;

    engine::GameObject* placed = Place(c.path, {0.0f, 0.0f});
    ASSERT_NE(placed, nullptr);
    EXPECT_NE(placed->GetComponentByTypeName(c.component), nullptr);
    // Effects have no collider on the root and skip this check, so their `trigger` value has no
    // bearing.
    if (auto* collider = placed->GetComponent<engine::Collider2D>()) {
        EXPECT_EQ(collider->isTrigger(), c.trigger);
    }
    int drawn = 0;
    for (auto* r : placed->GetComponentsInChildren<engine::SpriteRenderer>(true)) {
        // Tests the pointer before asking the sprite whether it is empty. The object's path in the
        // message tells which child lacks its art.
        ASSERT_TRUE(r->sprite && !r->sprite->empty()) << r->gameObject()->path();
        ++drawn;
    }
    for (auto* p : placed->GetComponentsInChildren<engine::ParticleSystem>(true)) {
        ASSERT_TRUE(p->sprite && !p->sprite->empty()) << p->gameObject()->path();
        ++drawn;
    }
    EXPECT_GT(drawn, 0) << "every prop and effect shows something";

    Steps(30);  // animators bind and play, effects emit

    // Any captured line is a failure, whatever it says. ADD_FAILURE doesn't stop the test, so all
    // of them are listed. `placed` is no longer used here, as the object may have removed itself
    // during the steps.
    for (const auto& line : log.Lines()) ADD_FAILURE() << line.text;
}

INSTANTIATE_TEST_SUITE_P(Content, PropPrefab,
                         ::testing::Values(PrefabCase{"BoostCollectable.prefab.json", "BoostCollectable", true},
                                           PrefabCase{"Crate.prefab.json", "BreakableBox", false},
                                           PrefabCase{"Bumper.prefab.json", "Bumper", true},
                                           PrefabCase{"Chicken.prefab.json", "Chicken", false},
                                           PrefabCase{"WaterDeathArea.prefab.json", "DeathArea", true},
                                           PrefabCase{"TNT.prefab.json", "ExplosionTNT", false},
                                           PrefabCase{"FireRing.prefab.json", "FireRing", true},
                                           PrefabCase{"GroundBoost.prefab.json", "GroundBoost", true},
                                           PrefabCase{"Spikes.prefab.json", "PolygonCollider2D", false},
                                           PrefabCase{"CrateDebris.prefab.json", "ParticleSystemAutoDestroy", false},
                                           PrefabCase{"Explosion.prefab.json", "ParticleSystemAutoDestroy", false},
                                           PrefabCase{"Splash.prefab.json", "ParticleSystemAutoDestroy", false}));

// Reads the prefabs' own roots without placing them. The effects are compared as shared pointers,
// so the test also relies on Load handing out the same object when a path is asked for again.
TEST_F(PropPrefabsTest, PropsNameTheirEffects) {
    auto crate = Load("Crate.prefab.json");
    auto tnt = Load("TNT.prefab.json");
    auto water = Load("WaterDeathArea.prefab.json");
    ASSERT_TRUE(crate && tnt && water);
    auto* box = crate->root()->GetComponent<BreakableBox>();
    auto* explosive = tnt->root()->GetComponent<ExplosionTNT>();
    auto* pool = water->root()->GetComponent<DeathArea>();
    ASSERT_TRUE(box && explosive && pool);
    EXPECT_EQ(box->breakParticles, Load("CrateDebris.prefab.json"));
    EXPECT_EQ(explosive->breakParticles, Load("Explosion.prefab.json"));
    EXPECT_EQ(pool->particleFXonFall, Load("Splash.prefab.json"));
    EXPECT_EQ(pool->sfxOnFall, "splash");
    EXPECT_TRUE(pool->enableBubbles);
}

// At 10 m/s the car covers up to 4 units in the first 20 steps, enough to reach the crate from -3.
// The debris must then exist as one clone and later be gone by itself.
TEST_F(PropPrefabsTest, AFastCarBreaksThePlacedCrateIntoDebrisThatClearsAway) {
    engine::GameObject* crate = Place("Crate.prefab.json", {0.0f, 0.0f});
    engine::Ref<engine::GameObject> crateAlive(crate);
    Body("Car", "Player", {-3.0f, 0.0f}, {1.0f, 1.0f}, 8.0f, {10.0f, 0.0f});

    Steps(20);
    EXPECT_FALSE(crateAlive);
    ASSERT_EQ(Named("CrateDebris(Clone)").size(), 1u);
    EXPECT_EQ(SfxCount("crate break"), 1);

    Steps(100);  // two seconds: the debris has played out
    EXPECT_TRUE(Named("CrateDebris(Clone)").empty());
}

TEST_F(PropPrefabsTest, ThePlacedBumperPlaysItsBumpAndSettles) {
    engine::GameObject* bumper = Place("Bumper.prefab.json", {0.0f, 0.0f});
    auto* animator = bumper->GetComponent<engine::Animator>();
    engine::Transform* spring = bumper->transform()->Find("Spring");
    ASSERT_TRUE(animator && spring);
    // The car's lower edge starts at 1.55 and has dropped 0.7 after 0.14 s. The fixture has no
    // gravity, so once kicked up the car doesn't fall back and start a second bump.
    engine::Rigidbody2D* car = Body("Car", "Player", {0.0f, 1.8f}, {0.5f, 0.5f}, 2.0f, {0.0f, -5.0f});

    Steps(12);  // in at about 0.14 s, kicked and springing
    EXPECT_GT(car->velocity().y, 0.0f) << "kicked back up";
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Bump"));
    // The state name alone would not show that the clip moves anything; a changed scale proves
    // that it reaches the spring.
    EXPECT_NE(spring->localScale().y, 1.0f);

    // By now 42 steps, or 0.84 s, have passed, and the animator must have returned to Idle with
    // the spring at its normal height.
    Steps(30);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_NEAR(spring->localScale().y, 1.0f, 0.01f);
}

// The checks fall at 0.02, 0.1, 0.22 and 0.42 s. They see frame 1, frame 2, frame 4 and then none,
// so the flash neither loops nor stops on its last picture.
TEST_F(PropPrefabsTest, TheExplosionFlipsThroughItsFramesOnce) {
    engine::GameObject* blast = Place("Explosion.prefab.json", {0.0f, 0.0f});
    // Each picture is a child object of its own, and the one on show is the one switched on.
    auto frameShown = [&](int n) {
        return blast->transform()->Find("Flash/Frame" + std::to_string(n))->gameObject()->activeSelf();
    };
    Steps(1);
    EXPECT_TRUE(frameShown(1));
    EXPECT_FALSE(frameShown(2));
    Steps(4);  // 0.1 s
    EXPECT_FALSE(frameShown(1));
    EXPECT_TRUE(frameShown(2));
    Steps(6);  // 0.22 s and on
    EXPECT_TRUE(frameShown(4));
    EXPECT_FALSE(frameShown(3));
    Steps(10);
    // The blast object itself must still exist here, since its children are read; its particles
    // keep it in the scene for more than a second.
    for (int n = 1; n <= 4; ++n) EXPECT_FALSE(frameShown(n)) << n;
}

// The ring is drawn in two halves so that the car passes between them. Both must share the car's
// layer, because sorting orders are compared only within one layer.
TEST_F(PropPrefabsTest, TheRingIsDrawnAroundTheCar) {
    engine::GameObject* ring = Place("FireRing.prefab.json", {0.0f, 0.0f});
    auto* back = ring->transform()->Find("Back")->gameObject()->GetComponent<engine::SpriteRenderer>();
    auto* front = ring->transform()->Find("Front")->gameObject()->GetComponent<engine::SpriteRenderer>();
    // The car's body and driver are drawn on the default layer at orders -4 to 0.
    EXPECT_EQ(back->sortingLayerName, "Default");
    EXPECT_EQ(front->sortingLayerName, "Default");
    // Strict on both sides: the car takes up orders -4 to 0, so the back half needs -5 or lower
    // and the front half 1 or higher.
    EXPECT_LT(back->sortingOrder, -4);
    EXPECT_GT(front->sortingOrder, 0);
}

}  // namespace
}  // namespace props_test

namespace props_test {
namespace {

// Effects go once their last particle has died, not at a fixed time that cut the longest-lived ones off.
TEST_F(PropPrefabsTest, EffectsLeaveWhenTheirParticlesAreDone) {
    // The effects run one after another, each until it removes itself. The test notes when its
    // particles ended and compares that with the step in which the object went.
    for (const char* path : {"CrateDebris.prefab.json", "Explosion.prefab.json", "Splash.prefab.json"}) {
        engine::Ref<engine::GameObject> effect(Place(path, {0, 0}));
        ASSERT_TRUE(effect) << path;
        auto* system = effect->GetComponent<engine::ParticleSystem>();
        ASSERT_NE(system, nullptr) << path;
        int steps = 0;
        int doneAt = -1;  // the first step after which nothing of the effect was alive
        // The limit of 500 steps, or 10 s, makes an effect that never leaves fail the test instead
        // of hanging it.
        while (effect && steps < 500) {
            // Asked before the step, while the loop condition has just shown that the effect
            // exists; `system` belongs to it and must not be used after its removal. The first
            // quiet moment is kept and not overwritten.
            if (doneAt < 0 && !system->IsAlive(true)) doneAt = steps;
            Steps(1);
            ++steps;
        }
        EXPECT_FALSE(effect) << path << " is never removed";
        // Stays at -1 if the effect vanished without once being seen with its particles finished,
        // which means it was cut off early.
        ASSERT_GE(doneAt, 0) << path;
        // If the particles are found dead at step 60, the effect has to be gone by step 62.
        EXPECT_LE(steps - doneAt, 2) << path << ": removed late";
        // At 0.02 s a step this takes at least 51 steps, which also catches an effect that hardly
        // played at all.
        EXPECT_GT(steps * kStep, 1.0f) << path << ": removed before its particles had lived";
    }
}

}  // namespace
}  // namespace props_test
