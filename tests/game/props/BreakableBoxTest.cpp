/*
 * Throws bodies at breakable crates in a running physics scene and checks which hits break them
 * and what a break sets off. A break shows in several places: a report, a sound, a debris effect,
 * a new layer and an ignored collision between car and crate. The crate is destroyed in the
 * process, so its last state is noted from inside the report callback, and after the steps a
 * reference tells whether it is still there.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "engine/core/Log.h"
#include "engine/physics/Physics2D.h"
#include "game/props/BreakableBox.h"
#include "game/props/PropsFixture.h"

using engine::Vector2;

namespace props_test {
namespace {

class BreakableBoxTest : public PropsTest {
protected:
    // A loose 1 m crate of 0.5 kg at x = 0 that breaks above 5 m/s.
    BreakableBox* Crate(const std::string& name, Vector2 at = {0.0f, 0.0f}, bool withDebris = true) {
        // The crate is untagged, so that it does not pass for a car itself.
        engine::Rigidbody2D* body = Body(name, "Untagged", at, {1.0f, 1.0f}, 0.5f);
        auto* crate = body->gameObject()->AddComponent<BreakableBox>();
        crate->velocityToBreak = 5.0f;
        if (withDebris) crate->breakParticles = EffectTemplate("Debris");
        return crate;
    }
};

struct HitCase {
    const char* tag;
    float speed;
    bool breaks;
};
// GoogleTest finds this by argument lookup in the namespace of HitCase and uses it to describe a
// failing case, in place of a dump of bytes.
void PrintTo(const HitCase& c, std::ostream* os) { *os << c.tag << " at " << c.speed << " m/s"; }

class CrateHit : public BreakableBoxTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(CrateHit, BreaksOnlyWhenTheCarHitsFasterThanTheThreshold) {
    const HitCase c = GetParam();
    BreakableBox* crate = Crate("Crate");
    engine::GameObject* crateObject = crate->gameObject();
    auto* crateCollider = crateObject->GetComponent<engine::Collider2D>();
    // Both boxes are 1 m wide, so with centres 3 m apart the car has 2 m to cover before it
    // touches the crate.
    engine::Rigidbody2D* car = Body("Car", c.tag, {-3.0f, 0.0f}, {1.0f, 1.0f}, 1.0f, {c.speed, 0.0f});
    auto* carCollider = car->gameObject()->GetComponent<engine::Collider2D>();

    bool ignoredWhenReported = false;
    // The layer starts at -1 and the flag at false, so neither can pass for a result if the report
    // does not come.
    int layerWhenReported = -1;
    engine::Vector3 crateWhenReported;
    onReport = [&](const Report& r) {
        if (r.call != "BreakBox") return;
        ignoredWhenReported = engine::Physics2D::GetIgnoreCollision(carCollider, crateCollider);
        layerWhenReported = crateObject->layer();
        crateWhenReported = crateObject->transform()->position();
    };
    // The raw crate pointers must not be used after a break. This reference becomes empty with the
    // object, so it can be asked at that point.
    engine::Ref<engine::GameObject> crateRef(crateObject);

    Steps(60);

    if (c.breaks) {
        EXPECT_EQ(ReportCount("BreakBox"), 1);
        EXPECT_FALSE(crateRef) << "a broken crate is destroyed";
        EXPECT_TRUE(ignoredWhenReported) << "the car drives through what is left";
        EXPECT_EQ(layerWhenReported, BreakableBox::kBrokenLayer);
        EXPECT_EQ(SfxCount("crate break"), 1);
        auto debris = Named("Debris(Clone)");
        ASSERT_EQ(debris.size(), 1u);
        // The place comes from the callback, since the crate can no longer be asked.
        EXPECT_EQ(debris[0]->transform()->position(), crateWhenReported) << "debris where the crate was";
        EXPECT_GT(car->transform()->position().x, 0.5f) << "the car went on past the crate";
    } else {
        EXPECT_EQ(ReportCount("BreakBox"), 0);
        ASSERT_TRUE(crateRef);
        EXPECT_EQ(crateObject->layer(), 0);
        // An unbroken crate has to behave as a solid body: the car passes its motion on and stays
        // behind it.
        EXPECT_GT(crate->GetComponent<engine::Rigidbody2D>()->velocity().x, 0.5f) << "a solid crate is pushed along";
        EXPECT_LT(car->transform()->position().x, crateObject->transform()->position().x);
        EXPECT_TRUE(Named("Debris(Clone)").empty());
        EXPECT_EQ(SfxCount("crate break"), 0);
    }
}

// Exactly 5 m/s does not break the crate and 5.5 does, so the threshold must be exceeded. The last
// two rows hit at 12 m/s, well above it, and fail on the tag alone.
INSTANTIATE_TEST_SUITE_P(Speeds, CrateHit,
                         ::testing::Values(HitCase{"Player", 3.0f, false}, HitCase{"Player", 5.0f, false},
                                           HitCase{"Player", 5.5f, true}, HitCase{"Player", 12.0f, true},
                                           HitCase{"Untagged", 12.0f, false}, HitCase{"Creature", 12.0f, false}));

TEST_F(BreakableBoxTest, TwoCarCollidersHittingInTheSameStepBreakItOnce) {
    Crate("Crate");
    engine::GameObject* car = engine::GameObject::Create("Car");
    car->SetTag("Player");
    car->transform()->SetPosition({-3.0f, 0.0f, 0.0f});
    auto* body = car->AddComponent<engine::Rigidbody2D>();
    // The two parts cover y from -0.45 to -0.15 and from 0.15 to 0.45. Both lie within the crate's
    // height of -0.5 to 0.5 and share one body, so they reach it in the same step as two separate
    // contacts.
    for (float y : {-0.3f, 0.3f}) {
        engine::GameObject* part = engine::GameObject::Create("Part", car->transform());
        part->SetTag("Player");
        part->transform()->SetLocalPosition({0.0f, y, 0.0f});
        part->AddComponent<engine::BoxCollider2D>()->SetSize({0.4f, 0.3f});
    }
    body->SetVelocity({10.0f, 0.0f});

    Steps(40);

    // Two contacts above the threshold must still give one break; counting each contact would
    // double the report, the debris and the sound.
    EXPECT_EQ(ReportCount("BreakBox"), 1);
    EXPECT_EQ(Named("Debris(Clone)").size(), 1u);
    EXPECT_EQ(SfxCount("crate break"), 1);
}

TEST_F(BreakableBoxTest, WithoutADebrisTemplateCratesStillBreakAndSayWhatIsMissingOnce) {
    engine::LogCapture log;
    // The pairs run in lanes 5 m apart, so each car meets its own crate and the breaks do not
    // disturb one another.
    Crate("Crate A", {0.0f, 0.0f}, false);
    Crate("Crate B", {0.0f, 5.0f}, false);
    Body("Car A", "Player", {-3.0f, 0.0f}, {1.0f, 1.0f}, 1.0f, {10.0f, 0.0f});
    Body("Car B", "Player", {-3.0f, 5.0f}, {1.0f, 1.0f}, 1.0f, {10.0f, 0.0f});

    Steps(40);

    EXPECT_EQ(ReportCount("BreakBox"), 2);
    EXPECT_EQ(SfxCount("crate break"), 2);
    int lines = 0;
    // The comparison adds 0 or 1 for each line. Both crates lack the template and one line is
    // expected, so the notice is given once for all crates and not once per crate.
    for (const auto& line : log.Lines()) lines += line.text.find("breakParticles is not set") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

}  // namespace
}  // namespace props_test
