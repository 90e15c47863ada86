#pragma once
#include <memory>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/object/GameObject.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/WheelJoint2D.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "framework/settings/CustomSettingsObject.h"
#include "framework/utils/CollisionEventForwarder.h"
#include "game/vehicle/Car.h"

namespace vehicle_test {

constexpr int kCarLayer = 2;     // the car keeps its own bodies out of its rays
constexpr int kDriverLayer = 7;

// A small car built in code: a 2.4 m chassis of 4 kg with the Car component, two wheels of 0.4 m on sprung
// joints 0.9 m either side, and a driver of three bodies (torso as the root, head with the contact
// forwarder, one arm) seated above the chassis. Rays see layer 0 only.
struct CarRig {
    Car* car = nullptr;
    engine::Rigidbody2D* chassis = nullptr;
    engine::Rigidbody2D* wheel[2] = {nullptr, nullptr};
    engine::WheelJoint2D* joint[2] = {nullptr, nullptr};
    engine::SpriteRenderer* body = nullptr;
    engine::SpriteRenderer* wheelRenderer[2] = {nullptr, nullptr};
    engine::Rigidbody2D* torso = nullptr;
    engine::Rigidbody2D* head = nullptr;
    engine::Rigidbody2D* arm = nullptr;
    OrvandiLib::Utils::CollisionEventForwarder* forwarder = nullptr;
    engine::ParticleSystem* fire = nullptr;
    std::shared_ptr<engine::Material> sharedMaterial = engine::Material::Create();
    std::vector<std::shared_ptr<engine::Sprite>> broken;
    // The car looks the settings asset up in whatever content the test points at, and the answer is kept for
    // the whole process; it is forgotten with the last copy of the rig, so the next test loads its own.
    std::shared_ptr<void> settingsScope{nullptr, [](void*) {
        OrvandiLib::Settings::CustomSettingsObject::ForgetDefaultSettingsForTests();
    }};

    struct Options {
        engine::Vector2 at{0.0f, 1.0f};
        int wheels = 2;
        int brokenSprites = 4;
        bool kinematic = false;  // a chassis that only moves when a test moves it
    };

    static CarRig Build(const Options& o) {
        CarRig rig;
        engine::GameObject* root = engine::GameObject::Create("Car");
        root->SetActive(false);  // wired completely before anything wakes
        root->SetTag("Player");
        root->SetLayer(kCarLayer);
        root->transform()->SetPosition({o.at.x, o.at.y, 0.0f});
        rig.chassis = root->AddComponent<engine::Rigidbody2D>();
        rig.chassis->SetMass(4.0f);
        if (o.kinematic) rig.chassis->SetBodyType(engine::RigidbodyType2D::Kinematic);
        root->AddComponent<engine::BoxCollider2D>()->SetSize({2.4f, 0.4f});
        rig.body = root->AddComponent<engine::SpriteRenderer>();
        rig.body->sprite = std::make_shared<engine::Sprite>();
        rig.body->SetSharedMaterial(rig.sharedMaterial);
        root->AddComponent<engine::AudioSource>()->SetPlayOnAwake(false);

        for (int i = 0; i < o.wheels; ++i) {
            float x = i == 0 ? -0.9f : 0.9f;
            engine::GameObject* w = engine::GameObject::Create(i == 0 ? "WheelBack" : "WheelFront", root->transform());
            w->SetTag("Player");
            w->SetLayer(kCarLayer);
            w->transform()->SetLocalPosition({x, -0.4f, 0.0f});
            rig.wheel[i] = w->AddComponent<engine::Rigidbody2D>();
            w->AddComponent<engine::CircleCollider2D>()->SetRadius(0.4f);
            rig.wheelRenderer[i] = w->AddComponent<engine::SpriteRenderer>();
            rig.wheelRenderer[i]->SetSharedMaterial(rig.sharedMaterial);
            rig.joint[i] = root->AddComponent<engine::WheelJoint2D>();
            rig.joint[i]->SetAnchor({x, -0.4f});
            rig.joint[i]->SetConnectedBody(rig.wheel[i]);
            engine::JointSuspension2D s;
            s.frequency = 5.0f;
            rig.joint[i]->SetSuspension(s);
        }

        engine::GameObject* torso = engine::GameObject::Create("Driver", root->transform());
        torso->SetTag("Creature");
        torso->SetLayer(kDriverLayer);
        torso->transform()->SetLocalPosition({-0.1f, 0.5f, 0.0f});
        rig.torso = torso->AddComponent<engine::Rigidbody2D>();
        rig.torso->SetSimulated(false);
        torso->AddComponent<engine::BoxCollider2D>()->SetSize({0.3f, 0.5f});
        engine::GameObject* head = engine::GameObject::Create("Head", torso->transform());
        head->SetTag("Creature");
        head->SetLayer(kDriverLayer);
        head->transform()->SetLocalPosition({0.0f, 0.45f, 0.0f});
        rig.head = head->AddComponent<engine::Rigidbody2D>();
        rig.head->SetSimulated(false);
        head->AddComponent<engine::CircleCollider2D>()->SetRadius(0.2f);
        rig.forwarder = head->AddComponent<OrvandiLib::Utils::CollisionEventForwarder>();
        engine::GameObject* arm = engine::GameObject::Create("Arm", torso->transform());
        arm->SetTag("Creature");
        arm->SetLayer(kDriverLayer);
        arm->transform()->SetLocalPosition({0.25f, 0.1f, 0.0f});
        arm->transform()->SetLocalRotation(engine::Quaternion::AngleZ(60.0f));
        rig.arm = arm->AddComponent<engine::Rigidbody2D>();
        rig.arm->SetSimulated(false);
        arm->AddComponent<engine::BoxCollider2D>()->SetSize({0.1f, 0.3f});

        engine::GameObject* fire = engine::GameObject::Create("Fire", root->transform());
        rig.fire = fire->AddComponent<engine::ParticleSystem>();
        rig.fire->main.playOnAwake = false;

        Car* car = root->AddComponent<Car>();
        car->fireParticle = rig.fire;
        car->chassi = rig.chassis;
        for (int i = 0; i < o.wheels; ++i) {
            car->wheels.emplace_back(rig.joint[i]);
            car->wheelRenderers.emplace_back(rig.wheelRenderer[i]);
        }
        car->ignoreCarMask = 1;  // layer 0
        car->wheelRadius = 0.6f;
        car->carForce = 720.0f;
        car->ragdollRoot = rig.torso;
        car->solverTargets = {rig.head, rig.arm};
        car->headForwarder = rig.forwarder;
        for (int i = 0; i < o.brokenSprites; ++i) rig.broken.push_back(std::make_shared<engine::Sprite>());
        car->carBroken = rig.broken;
        rig.car = car;
        root->SetActive(true);
        return rig;
    }
    static CarRig Build() { return Build(Options{}); }
};

// A static block tagged "Ground" on layer 0 whose top is at y = top, spanning x0 to x1.
inline engine::GameObject* GroundBlock(const char* name, float x0, float x1, float top, const char* tag = "Ground") {
    engine::GameObject* g = engine::GameObject::Create(name);
    g->SetTag(tag);
    g->transform()->SetPosition({(x0 + x1) * 0.5f, top - 0.5f, 0.0f});
    g->AddComponent<engine::BoxCollider2D>()->SetSize({x1 - x0, 1.0f});
    return g;
}

}  // namespace vehicle_test
