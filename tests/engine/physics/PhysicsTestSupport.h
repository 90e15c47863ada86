/*
 * Gives the physics tests a world with known settings, quick ways to make objects, and a record of
 * the contact calls those objects receive. ContactRecorder components write to the one shared
 * Events list, which CountOf searches. PhysicsTest installs the settings, clears that list and
 * places a StepCounter in the scene, whose count tells Steps when to stop running frames. Whatever
 * replaces the scene must therefore make a new counter, as Restart and LoadScene do.
 */
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/runtime/ProjectSettings.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneLoader.h"
#include "support/EngineFixture.h"

namespace physicstest {

// Every contact call any recorder received, as "Receiver:Kind:OtherObject", in order.
inline std::vector<std::string>& Events() {
    // A static inside an inline function is one object for the whole program, so recorders and
    // tests in different source files share this list. It outlives a single test.
    static std::vector<std::string> events;
    return events;
}

inline int CountOf(const std::string& event) {
    int n = 0;
    // Compares the whole string, so "Ball1" is not counted for "Ball10".
    for (const auto& e : Events()) n += e == event ? 1 : 0;
    return n;
}

// Records the contact calls of its object, and the first collision record it got.
class ContactRecorder : public engine::Behaviour {
public:
    // Names are copied as text and contact points by value, so they can be read after the callback
    // has ended and the objects are gone.
    struct Seen {
        std::string collider, otherCollider, gameObject;
        bool hasRigidbody = false, hasOtherRigidbody = false;
        engine::Vector2 relativeVelocity;
        std::vector<engine::ContactPoint2D> contacts;
    };
    // Set by collisions only; a trigger enter goes to the event list and leaves this false.
    bool gotEnter = false;
    Seen firstEnter;
    // Collision and trigger exits together.
    int exits = 0;

    void OnCollisionEnter2D(const engine::Collision2D& c) override {
        // Logged before the early return, so repeated enters are still counted although only the
        // first is kept in detail.
        Add("CollisionEnter", c.otherCollider);
        if (gotEnter) return;
        gotEnter = true;
        firstEnter = {c.collider->name(), c.otherCollider->name(), c.gameObject->name(), c.rigidbody != nullptr,
                      c.otherRigidbody != nullptr, c.relativeVelocity,
                      std::vector<engine::ContactPoint2D>(c.contacts().begin(), c.contacts().end())};
    }
    void OnCollisionStay2D(const engine::Collision2D& c) override { Add("CollisionStay", c.otherCollider); }
    void OnCollisionExit2D(const engine::Collision2D& c) override {
        ++exits;
        Add("CollisionExit", c.otherCollider);
    }
    void OnTriggerEnter2D(engine::Collider2D& other) override { Add("TriggerEnter", &other); }
    void OnTriggerStay2D(engine::Collider2D& other) override { Add("TriggerStay", &other); }
    void OnTriggerExit2D(engine::Collider2D& other) override {
        ++exits;
        Add("TriggerExit", &other);
    }

private:
    void Add(const char* kind, engine::Collider2D* other) {
        Events().push_back(name() + ":" + kind + ":" + other->name());
    }
};

// Counts the fixed steps the frame loop took.
class StepCounter : public engine::Behaviour {
public:
    int steps = 0;
    void FixedUpdate() override { ++steps; }
};

// Layers 8-11 are named; the Player and Ragdoll layers never touch.
inline nlohmann::json TestSettings() {
    nlohmann::json layers = nlohmann::json::array();
    // One entry for each of the 32 layers; those left as empty text have no name to look up.
    for (int i = 0; i < 32; ++i) layers.push_back(i == 0 ? "Default" : "");
    layers[8] = "Ground";
    layers[9] = "Car";
    layers[10] = "Player";
    layers[11] = "Ragdoll";
    // Written as explicit arrays so that the pair stays a list inside a list.
    nlohmann::json pairs = nlohmann::json::array({nlohmann::json::array({"Player", "Ragdoll"})});
    return {{"layers", layers}, {"physics", {{"gravity", {0.0, -9.81}}, {"ignoreLayerPairs", pairs}}}};
}

class PhysicsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The settings go in before any test body can ask physics for them.
        engine::ProjectSettings::SetForTests(Settings());
        engine::RegisterPhysicsTypes();
        Events().clear();
        counter_ = engine::GameObject::Create("StepCounter")->AddComponent<StepCounter>();
    }
    void TearDown() override {
        EngineTest::TearDown();
        engine::ProjectSettings::SetForTests(nlohmann::json::object());
    }
    // Override to start a fixture with other settings. SetUp alone calls this; Restart keeps
    // whatever was last given to ProjectSettings.
    virtual nlohmann::json Settings() const { return TestSettings(); }
    // Everything torn down, the world made again from the settings.
    void Restart() {
        // Pointers to objects made earlier, the old counter included, are invalid after this.
        engine::Runtime::Get().Reset();
        Events().clear();
        counter_ = engine::GameObject::Create("StepCounter")->AddComponent<StepCounter>();
    }

    // Real frames of 1/60 s until the loop has taken n more fixed steps.
    void Steps(int n) {
        // A frame of 1/60 s is shorter than a step of 0.02 s, so a frame takes one step at most
        // and the loop stops at exactly n. Some frames take none.
        const int target = counter_->steps + n;
        while (counter_->steps < target) engine::Runtime::Get().RunFrame(1.0f / 60.0f);
    }
    int stepsTaken() const { return counter_->steps; }

    // Builds roots from scene-file entries and makes them the active scene (objects wake as in a level).
    void LoadScene(const nlohmann::json& objects) {
        std::vector<std::unique_ptr<engine::GameObject>> roots;
        std::vector<std::string> errors;
        // On failure this leaves LoadScene but not the test that called it.
        ASSERT_TRUE(engine::SceneLoader::BuildRoots(objects, "test.scene.json", roots, errors))
            << (errors.empty() ? "" : errors.front());
        // Ownership of the roots passes to the runtime here.
        engine::Runtime::Get().ActivateScene("Test", "", std::move(roots));
        counter_ = engine::GameObject::Create("StepCounter")->AddComponent<StepCounter>();
    }

    // The object is active at once, so components added later wake one by one; deactivate it first
    // where they must wake together.
    static engine::GameObject* Object(const std::string& name, engine::Vector2 position, int layer = 0) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->transform()->SetPosition(position);
        go->SetLayer(layer);
        return go;
    }
    // A dynamic ball of the given radius.
    static engine::Rigidbody2D* Ball(const std::string& name, engine::Vector2 position, float radius = 0.5f,
                                     int layer = 0);
    // A static box standing alone (no body).
    static engine::Collider2D* StaticBox(const std::string& name, engine::Vector2 centre, engine::Vector2 size,
                                         int layer = 0, bool trigger = false);

private:
    // Owned by its game object in the scene, not by the fixture.
    StepCounter* counter_ = nullptr;
};

}  // namespace physicstest
