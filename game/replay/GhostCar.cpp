#include "game/replay/GhostCar.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/WheelJoint2D.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/SpriteRenderer.h"
#include "game/level/GameManager.h"
#include "game/menus/SettingsPopup.h"
#include "game/vehicle/Car.h"

namespace {

constexpr float kTwoPi = 2.0f * engine::Mathf::PI;

// Into (-pi, pi]: kept replays store angles wrapped, so a turn across the seam is the short way round.
float Wrap(float a) {
    a = std::fmod(a, kTwoPi);
    if (a > engine::Mathf::PI) a -= kTwoPi;
    if (a <= -engine::Mathf::PI) a += kTwoPi;
    return a;
}

Replay::BodyPose Mix(const Replay::BodyPose& a, const Replay::BodyPose& b, float k, float turn) {
    return {a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k, a.angle + turn * k};
}

// A wheel turns many times between two samples at speed; of the turns that end on the recorded angle, the one
// nearest to rolling the distance its centre went along the car is the one drawn.
float WheelTurn(const Replay::BodyPose& a, const Replay::BodyPose& b, float chassisAngle, float radius) {
    const float wrapped = Wrap(b.angle - a.angle);
    if (!(radius > 0.0f)) return wrapped;
    const float along = (b.x - a.x) * std::cos(chassisAngle) + (b.y - a.y) * std::sin(chassisAngle);
    const float rolled = -along / radius;  // rolling ahead turns the wheel clockwise
    return wrapped + kTwoPi * std::round((rolled - wrapped) / kTwoPi);
}

void Place(engine::SpriteRenderer* renderer, const Replay::BodyPose& pose) {
    if (!renderer) return;
    engine::Transform* t = renderer->transform();
    t->SetPosition({pose.x, pose.y, 0.0f});
    t->SetRotation(engine::Quaternion::AngleZ(pose.angle * engine::Mathf::Rad2Deg));
}

engine::SpriteRenderer* CopyLook(const engine::SpriteRenderer* from, const std::string& name, engine::Transform* parent,
                                 int order) {
    if (!from || !from->sprite) return nullptr;
    engine::GameObject* go = engine::GameObject::Create(name, parent);
    go->transform()->SetLocalScale(from->transform()->lossyScale());
    auto* r = go->AddComponent<engine::SpriteRenderer>();
    r->sprite = from->sprite;
    r->color = from->color;
    r->color.a *= GhostCar::kOpacity;
    r->flipX = from->flipX;
    r->flipY = from->flipY;
    r->sortingLayerName = from->sortingLayerName;
    r->sortingOrder = order;
    return r;
}

}  // namespace

bool GhostCar::PoseAt(const Replay& run, float driven, float wheelRadius, Replay::Pose* out) {
    const std::vector<Replay::Pose>& poses = run.poses;
    if (poses.empty() || !(driven >= 0.0f)) return false;
    const float at = driven / Replay::kPoseInterval;
    const size_t i = static_cast<size_t>(at);
    if (i + 1 >= poses.size()) {
        // The last sample holds for its own instant only: past it the run has nothing to show.
        if (i + 1 == poses.size() && at == static_cast<float>(i)) {
            *out = poses.back();
            return true;
        }
        return false;
    }
    const Replay::Pose& a = poses[i];
    const Replay::Pose& b = poses[i + 1];
    const float k = at - static_cast<float>(i);
    out->chassis = Mix(a.chassis, b.chassis, k, Wrap(b.chassis.angle - a.chassis.angle));
    out->wheels.resize(std::min(a.wheels.size(), b.wheels.size()));
    for (size_t w = 0; w < out->wheels.size(); ++w) {
        const float turn = WheelTurn(a.wheels[w], b.wheels[w], a.chassis.angle, wheelRadius);
        out->wheels[w] = Mix(a.wheels[w], b.wheels[w], k, turn);
    }
    return true;
}

GhostCar* GhostCar::Create(GameManager& level, std::shared_ptr<const Replay> run) {
    Car* car = level.car.get();
    if (!run || run->poses.empty() || !car || !car->chassi) return nullptr;
    const auto* body = car->chassi->GetComponent<engine::SpriteRenderer>();
    if (!body || !body->sprite) {
        engine::Log::Warning("GhostCar: the car's chassis has no sprite to copy; the best run shows no ghost");
        return nullptr;
    }
    engine::GameObject* root = engine::GameObject::Create("GhostCar");
    auto* ghost = root->AddComponent<GhostCar>();
    ghost->level_ = &level;
    ghost->run_ = std::move(run);
    ghost->renderers_.emplace_back(CopyLook(body, "Chassis", root->transform(), kChassisOrder));
    // The wheels in the order the recorder took them: each joint's wheel body.
    int n = 0;
    for (const auto& joint : car->wheels) {
        if (n >= Replay::kMaxWheels) break;
        engine::Rigidbody2D* wheel = joint ? joint->connectedBody() : nullptr;
        if (joint && (!wheel || wheel == car->chassi.get())) wheel = joint->attachedRigidbody();
        const auto* look = wheel ? wheel->GetComponent<engine::SpriteRenderer>() : nullptr;
        engine::SpriteRenderer* copy = CopyLook(look, "Wheel " + std::to_string(++n), root->transform(), kWheelOrder);
        if (copy && n == 1) {
            const engine::Vector4 rect = look->LocalRect();
            ghost->wheelRadius_ = 0.5f * (rect.z - rect.x) * std::fabs(look->transform()->lossyScale().x);
        }
        ghost->renderers_.emplace_back(copy);
    }
    ghost->LateUpdate();
    return ghost;
}

engine::GameObject* GhostCar::chassis() const {
    return !renderers_.empty() && renderers_.front() ? renderers_.front()->gameObject() : nullptr;
}

void GhostCar::Show(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    for (const auto& r : renderers_) {
        if (r) r->gameObject()->SetActive(shown);
    }
}

void GhostCar::LateUpdate() {
    GameManager* level = level_.get();
    if (!level || !run_) {
        Show(false);
        return;
    }
    // The recorder samples on the level's clock of drive after each level update; this runs after the level's
    // update too, so the ghost and the recording read the same instant.
    const float driven = level->currentPhase() == GameManager::GamePhase::Drive ? level->drivenTime() : 0.0f;
    if (!SettingsPopup::GhostsShown() || !PoseAt(*run_, driven, wheelRadius_, &pose_)) {
        Show(false);
        return;
    }
    Show(true);
    if (!renderers_.empty()) Place(renderers_.front().get(), pose_.chassis);
    for (size_t w = 0; w < pose_.wheels.size() && w + 1 < renderers_.size(); ++w) {
        Place(renderers_[w + 1].get(), pose_.wheels[w]);
    }
}

void GhostCar::Reflect(engine::TypeBuilder<GhostCar>&) {}
