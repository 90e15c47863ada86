/*
 * Sets explosive crates off by collision, by direct damage and by neighbouring blasts, then checks
 * what the blast leaves behind: speeds, damage, sounds, effect clones and score reports. Damage
 * merely arms a crate and the blast comes in a later frame, so a test first causes damage, then
 * runs physics steps, then looks at the results. A Ref taken beforehand tells whether an object
 * outlived the blast, since its raw pointer must not be read once it is gone. Sounds are counted
 * from the fixture's trace file and score calls from its list of reports.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "engine/core/Log.h"
#include "engine/object/Ref.h"
#include "game/props/Chicken.h"
#include "game/props/ExplosionTNT.h"
#include "game/props/PropsFixture.h"

using engine::Vector2;

namespace props_test {
namespace {

class ExplosionTNTTest : public PropsTest {
protected:
    // An explosive crate with the defaults (health 10, forces 10, radius 10) and a blast effect. Without a
    // collider it only goes off when damaged by hand or by another blast.
    static ExplosionTNT* Tnt(const std::string& name, Vector2 at, bool solid = false, bool withEffect = true) {
        engine::Rigidbody2D* body = solid ? Body(name, "Untagged", at) : BareBody(name, "Untagged", at);
        auto* tnt = body->gameObject()->AddComponent<ExplosionTNT>();
        // Instances of this template appear in the scene as "Blast(Clone)", the name the tests
        // count.
        if (withEffect) tnt->breakParticles = EffectTemplate("Blast");
        return tnt;
    }
    // Sets the crate off and lets the blast's forces act through one physics step.
    static void Detonate(ExplosionTNT* tnt) {
        // Damage equal to the full health is enough, because reaching the limit counts: the 10 m/s
        // contact case explodes at exactly 10.
        tnt->Damage(tnt->health);
        // The second step must add no speed. The expected velocities hold the force for a single
        // 0.02 s, so a push that lasted longer would fail the distance cases.
        Steps(2);
    }
};

struct ContactCase {
    const char* tag;
    float speed;
    bool explodes;
    bool scores;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// case type. Without it a failing case is printed as raw bytes.
void PrintTo(const ContactCase& c, std::ostream* os) { *os << c.tag << " at " << c.speed << " m/s"; }

class TntContact : public ExplosionTNTTest, public ::testing::WithParamInterface<ContactCase> {};

// The hitter's front edge starts at -2.75 and the crate's side is at -0.5. At 8 m/s the gap of
// 2.25 closes in about 0.28 s, well inside the 40 steps (0.8 s).
TEST_P(TntContact, AHardEnoughHitSetsItOffAndOnlyTheDriverEarnsTheStunt) {
    const ContactCase c = GetParam();
    ExplosionTNT* tnt = Tnt("TNT", {0.0f, 0.0f}, true);
    engine::Ref<ExplosionTNT> alive(tnt);
    Body("Hitter", c.tag, {-3.0f, 0.0f}, {0.5f, 0.5f}, 1.0f, {c.speed, 0.0f});

    Steps(40);

    EXPECT_EQ(!alive, c.explodes);
    EXPECT_EQ(SfxCount("Explosion"), c.explodes ? 1 : 0);
    EXPECT_EQ(Named("Blast(Clone)").size(), c.explodes ? 1u : 0u);
    EXPECT_EQ(ReportCount("OnDetonateTnt"), c.scores ? 1 : 0);
    // Only a crate that survived may be read through the raw pointer. The damage of a hit by this
    // 1 kg body equals its speed, so 8 m/s leaves a total of 8, short of the 10 needed.
    if (!c.explodes) {
        EXPECT_FLOAT_EQ(tnt->totalDamage(), c.speed);
    }
}

INSTANTIATE_TEST_SUITE_P(Hits, TntContact,
                         ::testing::Values(ContactCase{"Creature", 12.0f, true, true},
                                           ContactCase{"Player", 12.0f, true, false},
                                           ContactCase{"Untagged", 12.0f, true, false},
                                           ContactCase{"Creature", 8.0f, false, false},
                                           ContactCase{"Creature", 10.0f, true, true}));

// Neither hit is enough alone: 6 leaves the crate standing, and 5 more makes 11, past its health
// of 10.
TEST_F(ExplosionTNTTest, HitsAddUpAndTheBlastFollowsInTheFrameAfterTheHit) {
    ExplosionTNT* tnt = Tnt("TNT", {0.0f, 0.0f}, true);
    engine::Ref<ExplosionTNT> alive(tnt);
    engine::Rigidbody2D* driver = Body("Head", "Creature", {-3.0f, 0.0f}, {0.5f, 0.5f}, 1.0f, {6.0f, 0.0f});
    Steps(40);
    ASSERT_TRUE(alive);
    EXPECT_FLOAT_EQ(tnt->totalDamage(), 6.0f);

    // The first hit pushed the crate, so it is stopped and both bodies go back to their starting
    // places. A crate still moving would change the impact speed and with it the damage of the
    // second hit.
    tnt->GetComponent<engine::Rigidbody2D>()->SetVelocity({});
    tnt->transform()->SetPosition({0.0f, 0.0f, 0.0f});
    driver->transform()->SetPosition({-3.0f, 0.0f, 0.0f});
    driver->SetVelocity({5.0f, 0.0f});
    // Set off during the contact; the blast waits for the crate's next frame.
    bool pendingWhenScored = false;
    // Runs inside the crate's report, while the crate still exists, so its state can be read at
    // the very moment it scores. Each report overwrites the flag, so the last one decides. The
    // captured locals outlive the steps below.
    onReport = [&](const Report& r) { pendingWhenScored = r.call == "OnDetonateTnt" && tnt->explodePending(); };
    Steps(40);

    EXPECT_FALSE(alive);
    EXPECT_EQ(ReportCount("OnDetonateTnt"), 1);
    EXPECT_TRUE(pendingWhenScored);
}

struct ForceCase {
    const char* tag;
    float d;       // along +x from the crate
    Vector2 velocity;  // of a 1 kg body after one step of the blast's force (0.02 s)
};
void PrintTo(const ForceCase& c, std::ostream* os) { *os << c.tag << " body at " << c.d; }

class TntBlast : public ExplosionTNTTest, public ::testing::WithParamInterface<ForceCase> {};

// The crate sits at the origin and the body on the x axis, so any y speed can only be the car's
// extra lift.
TEST_P(TntBlast, PushesBodiesAwayLessWithDistanceAndNotAtOrBeyondTheRadius) {
    const ForceCase c = GetParam();
    ExplosionTNT* tnt = Tnt("TNT", {0.0f, 0.0f});
    engine::Rigidbody2D* body = BareBody("Body", c.tag, {c.d, 0.0f});

    Detonate(tnt);

    // The tolerance has to be this small: at 9.9 units k is about 0.00436, which gives a speed of
    // just 0.000873, and a looser check would also accept no push at all.
    EXPECT_NEAR(body->velocity().x, c.velocity.x, 1e-5f);
    EXPECT_NEAR(body->velocity().y, c.velocity.y, 1e-5f);
}

// k = -log10(d / 10): 2 at 0.1, 1 at 1, 0.30103 at 5, 0 at 10; the force is 10 k for one 0.02 s step.
INSTANTIATE_TEST_SUITE_P(Distances, TntBlast,
                         ::testing::Values(ForceCase{"Untagged", 0.1f, {0.4f, 0.0f}},
                                           ForceCase{"Untagged", 1.0f, {0.2f, 0.0f}},
                                           ForceCase{"Untagged", -1.0f, {-0.2f, 0.0f}},
                                           ForceCase{"Untagged", 5.0f, {0.0602060f, 0.0f}},
                                           ForceCase{"Untagged", 9.9f, {0.000873f, 0.0f}},
                                           ForceCase{"Untagged", 10.0f, {0.0f, 0.0f}},
                                           ForceCase{"Untagged", 12.0f, {0.0f, 0.0f}},
                                           // the car is also lifted by the same amount
                                           ForceCase{"Player", 1.0f, {0.2f, 0.2f}},
                                           ForceCase{"Player", 10.0f, {0.0f, 0.0f}},
                                           // the driver beyond 2 units gets nothing at all
                                           ForceCase{"Creature", 2.0f, {0.0f, 0.0f}},
                                           ForceCase{"Creature", 5.0f, {0.0f, 0.0f}}));

// The limbs lie on opposite sides of the crate, at 1.9 and about 1.12 units. A push away from the
// centre would part them, so equal directions show that the throw ignores where a limb is.
TEST_F(ExplosionTNTTest, TheDriverCloserThanTwoUnitsIsThrownUpAndForwardAllInOneDirection) {
    ExplosionTNT* tnt = Tnt("TNT", {0.0f, 0.0f});
    engine::Rigidbody2D* head = BareBody("Head", "Creature", {1.9f, 0.0f});
    engine::Rigidbody2D* arm = BareBody("Arm", "Creature", {-1.0f, 0.5f});

    tnt->Damage(10.0f);
    Steps(1);

    for (engine::Rigidbody2D* limb : {head, arm}) {
        const Vector2 v = limb->velocity();
        // Converts radians to degrees; the throw has to lie between 10 and 90 degrees, so never
        // backwards or down.
        const float angle = std::atan2(v.y, v.x) * 57.29578f;
        EXPECT_GE(angle, 10.0f - 1e-3f);
        EXPECT_LE(angle, 90.0f + 1e-3f);
        // ragdollForce 10 times a factor between 0.77 and 1.3, on 1 kg
        EXPECT_GE(v.magnitude(), 7.7f - 1e-3f);
        // Speeds this high mean the throw acts as an impulse. As a force over one 0.02 s step, 10
        // would give a 1 kg limb just 0.2 m/s.
        EXPECT_LE(v.magnitude(), 13.0f + 1e-3f);
    }
    // Normalising takes out each limb's own factor and leaves the angle they share.
    const Vector2 a = head->velocity().normalized();
    const Vector2 b = arm->velocity().normalized();
    EXPECT_NEAR(a.x, b.x, 1e-4f) << "one angle per blast";
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NE(head->velocity().magnitude(), arm->velocity().magnitude()) << "a factor of its own for each body";
}

// When `removed` is set, `damage` is not compared, as there is no chicken left to read it from.
struct DamageCase {
    float d;
    float damage;  // taken by a chicken
    bool removed;
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << "chicken at " << c.d; }

class TntDamage : public ExplosionTNTTest, public ::testing::WithParamInterface<DamageCase> {};

// Damage follows -10 log10(d), with no division by the radius as in the push. It is 10 at 0.1,
// 3.0103 at 0.5, zero at 1 and negative beyond, although the push still reaches out to 10 units.
TEST_P(TntDamage, HurtsDamageablePropsByTheirDistance) {
    const DamageCase c = GetParam();
    ExplosionTNT* tnt = Tnt("TNT", {0.0f, 0.0f});
    engine::Rigidbody2D* body = BareBody("Chicken", "Untagged", {c.d, 0.0f});
    auto* chicken = body->gameObject()->AddComponent<Chicken>();
    engine::Ref<Chicken> alive(chicken);

    Detonate(tnt);

    if (c.removed) {
        EXPECT_FALSE(alive);
    } else {
        ASSERT_TRUE(alive);
        EXPECT_NEAR(chicken->totalDamage(), c.damage, 1e-4f);
        EXPECT_TRUE(std::isfinite(body->velocity().x));
    }
}

// Distance 0 is listed because the logarithm has no finite value there; the chicken must still be
// removed.
INSTANTIATE_TEST_SUITE_P(Distances, TntDamage,
                         ::testing::Values(DamageCase{0.0f, 0.0f, true},  // right on the blast
                                           DamageCase{0.1f, 10.0f, true}, DamageCase{0.5f, 3.0103f, false},
                                           DamageCase{1.0f, 0.0f, false},
                                           DamageCase{2.0f, -3.0103f, false}));  // a chicken adds it

// The first blast deals -10 log10(0.05), about 13, to the second crate, which is more than its
// health. The far crate collects 3.01 and 3.47, about 6.48 in all, and stays whole.
TEST_F(ExplosionTNTTest, ABlastCloseEnoughSetsOffTheNextCrateWithoutScoring) {
    ExplosionTNT* first = Tnt("First", {0.0f, 0.0f});
    ExplosionTNT* second = Tnt("Second", {0.05f, 0.0f});  // 13 damage from the first
    ExplosionTNT* far = Tnt("Far", {0.5f, 0.0f});         // 3 from the first, 3.5 from the second
    engine::Ref<ExplosionTNT> secondAlive(second);
    engine::Ref<ExplosionTNT> farAlive(far);

    first->Damage(10.0f);
    // One step more than Detonate uses, since the second crate is armed by the first blast and has
    // its own wait before it goes off.
    Steps(3);

    EXPECT_FALSE(secondAlive);
    ASSERT_TRUE(farAlive);
    EXPECT_NEAR(far->totalDamage(), -10.0f * std::log10(0.5f) - 10.0f * std::log10(0.45f), 1e-3f);
    EXPECT_FALSE(far->exploded());
    EXPECT_EQ(SfxCount("Explosion"), 2);
    EXPECT_EQ(Named("Blast(Clone)").size(), 2u);
    EXPECT_EQ(ReportCount("OnDetonateTnt"), 0) << "only a crate the driver sets off scores";
}

// At 3 units the formula gives about -4.77, which would turn the earlier 4 into -0.77. A crate
// ignores such negative damage, unlike the chicken, which adds it.
TEST_F(ExplosionTNTTest, ACrateTooFarAwayIsNotHealedByNegativeDamage) {
    ExplosionTNT* first = Tnt("First", {0.0f, 0.0f});
    ExplosionTNT* other = Tnt("Other", {3.0f, 0.0f});
    other->Damage(4.0f);

    Detonate(first);

    EXPECT_FLOAT_EQ(other->totalDamage(), 4.0f);
}

// The crates stand 50 units apart, outside each other's radius, so each goes off from its own
// damage and the nearby body feels the first blast alone.
TEST_F(ExplosionTNTTest, WithoutABlastEffectCratesStillExplodeAndSayWhatIsMissingOnce) {
    // Has to exist before the crates go off, or the message would be missed.
    engine::LogCapture log;
    ExplosionTNT* a = Tnt("A", {0.0f, 0.0f}, false, false);
    ExplosionTNT* b = Tnt("B", {50.0f, 0.0f}, false, false);
    engine::Rigidbody2D* near = BareBody("Near", "Untagged", {1.0f, 0.0f});
    engine::Ref<ExplosionTNT> aAlive(a);
    engine::Ref<ExplosionTNT> bAlive(b);

    a->Damage(10.0f);
    b->Damage(10.0f);
    Steps(2);

    EXPECT_FALSE(aAlive);
    EXPECT_FALSE(bAlive);
    EXPECT_NEAR(near->velocity().x, 0.2f, 1e-4f);
    EXPECT_EQ(SfxCount("Explosion"), 2);
    int lines = 0;
    // The comparison yields 0 or 1, so the sum is the number of matching lines. Two blasts must
    // leave one.
    for (const auto& line : log.Lines()) lines += line.text.find("breakParticles is not set") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace props_test
