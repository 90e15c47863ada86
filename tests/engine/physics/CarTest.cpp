/*
 * Builds a two-wheel car from scene JSON, lets the physics run and checks that the wheel motors
 * carry it the right way while it stays upright. CarScene produces the scene, LoadScene creates
 * the objects, Steps advances the world, and the bodies are then looked up by their path. The
 * joints become active only once the world has stepped, so their state and the car's resting
 * position are read after a settling phase. A second test copies the whole car and checks that the
 * copy drives on its own wheels.
 */
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/WheelJoint2D.h"

using namespace engine;
using namespace physicstest;

namespace {

// A two-wheel test car authored as a scene: the wheels are bodies of their own below the chassis body,
// tied to it by sprung, motorised wheel joints, on a long flat edge.
nlohmann::json CarScene(bool motorOn, float motorSpeed) {
    // The anchor is the same chassis-local point at which the wheel is placed, so the joint holds
    // the wheel at its centre. The two must be changed together. The 90 degree angle makes the
    // suspension work vertically.
    auto wheelJoint = [&](const char* wheel, double x) {
        return nlohmann::json{{"type", "WheelJoint2D"},
                              {"anchor", {x, -0.4}},
                              {"connectedBody", {{"ref", std::string("Car/Chassis/") + wheel}}},
                              {"suspension", {{"frequency", 5.0}, {"dampingRatio", 0.7}, {"angle", 90.0}}},
                              {"useMotor", motorOn},
                              {"motor", {{"motorSpeed", motorSpeed}, {"maxMotorTorque", 1000.0}}}};
    };
    // With the car at y = 1.3 the wheel centre starts at 0.9 and its lowest point at 0.5, so the
    // car first drops half a unit to the ground at y = 0.
    auto wheel = [](const char* name, double x) {
        return nlohmann::json{{"name", name},
                              {"position", {x, -0.4}},
                              {"layer", "Car"},
                              {"components",
                               {{{"type", "Rigidbody2D"}, {"mass", 1.0}},
                                {{"type", "CircleCollider2D"}, {"radius", 0.4}}}}};
    };
    return nlohmann::json::array(
        {{{"name", "Ground"},
          {"layer", "Ground"},
          {"components", {{{"type", "EdgeCollider2D"}, {"points", {{-100.0, 0.0}, {400.0, 0.0}}}}}}},
         {{"name", "Car"},
          {"position", {0.0, 1.3}},
          {"children",
           {{{"name", "Chassis"},
             {"layer", "Car"},
             {"components",
              {{{"type", "Rigidbody2D"}, {"mass", 4.0}},
               {{"type", "BoxCollider2D"}, {"size", {2.4, 0.4}}},
               wheelJoint("WheelBack", -0.9),
               wheelJoint("WheelFront", 0.9)}},
             {"children", {wheel("WheelBack", -0.9), wheel("WheelFront", 0.9)}}}}}}});
}

struct DriveCase {
    const char* name;
    bool motorOn;
    float motorSpeed;
    int direction;  // expected sign of the travel, 0 for standing still
};

class CarDrive : public PhysicsTest, public ::testing::WithParamInterface<DriveCase> {};

Rigidbody2D* Chassis() { return GameObject::Find("Car/Chassis")->GetComponent<Rigidbody2D>(); }

}  // namespace

TEST_P(CarDrive, NegativeMotorSpeedRollsTowardsPlusX) {
    const DriveCase& c = GetParam();
    LoadScene(CarScene(c.motorOn, c.motorSpeed));
    Rigidbody2D* chassis = Chassis();
    ASSERT_NE(chassis, nullptr);
    for (WheelJoint2D* j : chassis->GetComponents<WheelJoint2D>()) EXPECT_FALSE(j->isActive()) << "before the first step";
    Steps(50);  // settles on its springs
    for (WheelJoint2D* j : chassis->GetComponents<WheelJoint2D>()) EXPECT_TRUE(j->isActive());
    // The motor is already running while the car settles, so travel is measured from here rather
    // than from the start position.
    const float settledX = chassis->position().x;
    const float settledY = chassis->position().y;
    EXPECT_GT(settledY, 0.5f) << "standing on its wheels";
    Steps(150);
    const float travel = chassis->position().x - settledX;
    if (c.direction == 0) {
        EXPECT_NEAR(travel, 0.0f, 0.01f);
        EXPECT_NEAR(chassis->velocity().x, 0.0f, 0.01f);
    } else {
        // Multiplying by the direction lets one check serve both ways: a travel of -5 with
        // direction -1 counts as 5.
        EXPECT_GT(travel * static_cast<float>(c.direction), 3.0f) << "travel " << travel;
    }
    // DeltaAngle wraps the angle, so a rotation of 359 degrees counts as one degree of tilt.
    EXPECT_NEAR(Mathf::DeltaAngle(0.0f, chassis->rotation()), 0.0f, 10.0f) << "still upright";
    // The wheel objects follow their bodies below the moving chassis.
    Rigidbody2D* wheel = GameObject::Find("Car/Chassis/WheelFront")->GetComponent<Rigidbody2D>();
    EXPECT_NEAR(wheel->transform()->position().x, wheel->position().x, 1e-3f);
    // The wheel's radius is 0.4, so its centre rests 0.4 above the ground.
    EXPECT_NEAR(wheel->position().y, 0.4f, 0.05f) << "resting on the ground";
}

// The "Off" case keeps the forward speed of -720, which shows that useMotor alone decides whether
// the car is driven.
INSTANTIATE_TEST_SUITE_P(Motor, CarDrive,
                         ::testing::Values(DriveCase{"Forward", true, -720.0f, 1}, DriveCase{"Reverse", true, 720.0f, -1},
                                           DriveCase{"Off", false, -720.0f, 0}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(PhysicsTest, AnInstantiatedCarDrivesOnItsOwnWheels) {
    LoadScene(CarScene(true, -720.0f));
    GameObject* original = GameObject::Find("Car");
    GameObject* copy = Instantiate(original, Vector3{50.0f, 1.3f, 0.0f}, Quaternion::identity());
    Rigidbody2D* copyChassis = copy->transform()->Find("Chassis")->gameObject()->GetComponent<Rigidbody2D>();
    // If the copied joints still referred to the original's wheels, the two cars would be tied
    // together across 50 units.
    for (WheelJoint2D* j : copyChassis->GetComponents<WheelJoint2D>()) {
        ASSERT_NE(j->connectedBody(), nullptr);
        EXPECT_TRUE(j->connectedBody()->transform()->IsChildOf(copy->transform())) << "references remapped to the copy";
    }
    Steps(200);
    EXPECT_GT(Chassis()->position().x, 3.0f);
    // Each car has to cover more than 3 units from its own start, at 0 and at 50.
    EXPECT_GT(copyChassis->position().x, 53.0f);
    // Each car has a chassis and two wheels, so two cars make six. The ground has a collider but
    // no Rigidbody2D and is not counted.
    EXPECT_EQ(Physics2D::GetAllBodies().size(), 6u);
}
