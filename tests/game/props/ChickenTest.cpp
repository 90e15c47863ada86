/*
 * Lets bodies and walls collide with a chicken and checks the damage it adds up and the point at
 * which it is removed. Damage is twice the speed times the mass of what it met, and it is kept
 * from hit to hit. A removed chicken cannot be asked for its total, so the tests hold a reference
 * that becomes empty with it and read the damage only while it is alive.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "engine/object/Ref.h"
#include "game/props/Chicken.h"
#include "game/props/PropsFixture.h"

using engine::Vector2;

namespace props_test {
namespace {

class ChickenTest : public PropsTest {
protected:
    // A chicken of health 10 standing at the origin.
    static Chicken* MakeChicken() {
        engine::Rigidbody2D* body = Body("Chicken", "Untagged", {0.0f, 0.0f}, {0.6f, 0.6f}, 0.5f);
        return body->gameObject()->AddComponent<Chicken>();
    }
    // Sends the hitter at the chicken from 3 m away, both reset to where they started.
    static void Hit(Chicken* chicken, engine::Rigidbody2D* hitter, float speed) {
        // Both bodies are put back and the chicken is stopped, so that repeated hits meet at the
        // same speed; a chicken still drifting from the last hit would take less damage.
        auto* body = chicken->GetComponent<engine::Rigidbody2D>();
        chicken->transform()->SetPosition({0.0f, 0.0f, 0.0f});
        body->SetVelocity({});
        hitter->transform()->SetPosition({-3.0f, 0.0f, 0.0f});
        hitter->SetVelocity({speed, 0.0f});
        Steps(40);
    }
};

struct ChickenCase {
    float hitterMass;  // 0: a wall without a body, the chicken runs into it
    float speed;
    // Compared only when the chicken survives; in the other rows it documents the sum that removed
    // it.
    float damage;
    bool removed;
};
void PrintTo(const ChickenCase& c, std::ostream* os) {
    *os << (c.hitterMass > 0.0f ? "body of " + std::to_string(c.hitterMass) + " kg" : std::string("wall")) << " at "
        << c.speed << " m/s";
}

class ChickenHit : public ChickenTest, public ::testing::WithParamInterface<ChickenCase> {};

TEST_P(ChickenHit, EachHitCountsTwiceTheSpeedTimesTheHittersMass) {
    const ChickenCase c = GetParam();
    Chicken* chicken = MakeChicken();
    engine::Ref<Chicken> alive(chicken);
    // A mass of 0 takes the other branch, where the wall stands still and the chicken itself is
    // the one that moves.
    if (c.hitterMass > 0.0f) {
        Hit(chicken, Body("Car", "Player", {-3.0f, 0.0f}, {1.0f, 1.0f}, c.hitterMass), c.speed);
    } else {
        engine::GameObject* wall = engine::GameObject::Create("Wall");
        wall->transform()->SetPosition({3.0f, 0.0f, 0.0f});
        wall->AddComponent<engine::BoxCollider2D>()->SetSize({1.0f, 4.0f});
        chicken->GetComponent<engine::Rigidbody2D>()->SetVelocity({c.speed, 0.0f});
        Steps(40);
    }
    if (c.removed) {
        EXPECT_FALSE(alive);
    } else {
        ASSERT_TRUE(alive);
        EXPECT_FLOAT_EQ(chicken->totalDamage(), c.damage);
    }
}

// One kilogram at 3 m/s gives 2 x 3 x 1 = 6, below the health of 10, and two kilograms give 12.
// Reaching the health is enough: 2 x 5 x 1 = 10 removes the chicken. The wall has no body to take
// a mass from and counts as 1 kg, again 6.
INSTANTIATE_TEST_SUITE_P(Hits, ChickenHit,
                         ::testing::Values(ChickenCase{1.0f, 3.0f, 6.0f, false}, ChickenCase{2.0f, 3.0f, 12.0f, true},
                                           ChickenCase{1.0f, 5.0f, 10.0f, true},  // exactly its health
                                           ChickenCase{0.0f, 3.0f, 6.0f, false}));

TEST_F(ChickenTest, ASecondHitOfSixTakesItOverItsHealthAndRemovesIt) {
    Chicken* chicken = MakeChicken();
    engine::Ref<Chicken> alive(chicken);
    engine::Rigidbody2D* car = Body("Car", "Player", {-3.0f, 0.0f}, {1.0f, 1.0f}, 1.0f);

    Hit(chicken, car, 3.0f);
    // Stops the test here if the chicken is already gone, since the lines below use the raw
    // pointer. One hit leaves it at 6 of 10, and the second brings it to 12.
    ASSERT_TRUE(alive);
    EXPECT_FLOAT_EQ(chicken->totalDamage(), 6.0f);

    Hit(chicken, car, 3.0f);
    EXPECT_FALSE(alive);
    // One event in all means that the first hit, which it survived, left no trace of this kind.
    // The size is asserted before the element is read.
    ASSERT_EQ(TraceEvents("prop").size(), 1u);
    EXPECT_EQ(TraceEvents("prop")[0].value("call", ""), "ChickenRemoved");
}

}  // namespace
}  // namespace props_test
