// The physics step's own cost: a two-wheel car driving on a 2 km terrain edge among 300 dynamic boxes,
// stepped 1,000 times through the engine's frame loop, against the same world built and stepped directly
// with Box2D. Both run in the same process; the budget is engine / direct <= 1.25, printed at the end.
// A second pair adds contact reports: behaviours on the car and on every box hear their collisions (enter, stay,
// exit) against a Box2D contact listener and a walk of the touching contacts after each step. Both sides build
// the same Box2D world to the bit and step it alike, so each pair must end with the car at exactly the same x,
// or the run fails (exit status 1): 300 tumbling boxes turn a difference of one rounding at the first step
// into centimetres by the last.
// On a shared machine run both sides interleaved and take the medians:
//   physics_bench --benchmark_repetitions=6 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/object/Behaviour.h"
#include "engine/object/GameObject.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/WheelJoint2D.h"
#include "engine/runtime/ProjectSettings.h"
#include "engine/runtime/Runtime.h"

using namespace engine;

namespace {

constexpr int kSteps = 1000;
constexpr int kBoxes = 300;
constexpr float kDt = 0.02f;
constexpr float kBoxSize = 0.5f;
constexpr float kChassisMass = 4.0f;
constexpr float kWheelMass = 1.0f;
constexpr float kWheelRadius = 0.4f;
constexpr float kMotorSpeed = -720.0f;  // degrees per second: rolls towards +x
constexpr float kFrequency = 5.0f;
constexpr float kDamping = 0.7f;

// Rolling hills from -1 km to +1 km, a point every 2 m.
std::vector<Vector2> Terrain() {
    std::vector<Vector2> points;
    for (int i = 0; i <= 1000; ++i) {
        float x = -1000.0f + 2.0f * static_cast<float>(i);
        points.push_back({x, 2.0f * std::sin(x / 40.0f) + 0.4f * std::sin(x / 7.0f)});
    }
    return points;
}

float GroundAt(float x) { return 2.0f * std::sin(x / 40.0f) + 0.4f * std::sin(x / 7.0f); }

// 30 columns of 10 boxes ahead of the car, dropped onto the hills.
Vector2 BoxPosition(int i) {
    float x = 15.0f + 2.0f * static_cast<float>(i % 30);
    float y = GroundAt(x) + 3.0f + 0.7f * static_cast<float>(i / 30);
    return {x, y};
}

const Vector2 kChassisAt{0.0f, GroundAt(0.0f) + 1.6f};
const Vector2 kWheelOffsets[2] = {{-0.9f, -0.4f}, {0.9f, -0.4f}};

// Where each side left the car, by contact reports on (1) or off (0); checked after the runs.
std::map<int, float> engineCarX, directCarX;

// Engine side ------------------------------------------------------------------------------------------

// Hears every collision of its object, as a game behaviour would.
class ContactCounter : public Behaviour {
public:
    long events = 0;
    float impulse = 0.0f;
    void OnCollisionEnter2D(const Collision2D& c) override { Count(c); }
    void OnCollisionStay2D(const Collision2D& c) override { Count(c); }
    void OnCollisionExit2D(const Collision2D& c) override { Count(c); }

private:
    void Count(const Collision2D& c) {
        ++events;
        impulse += c.relativeVelocity.x;
    }
};

Rigidbody2D* BuildEngineWorld(bool contacts) {
    GameObject* ground = GameObject::Create("Ground");
    ground->AddComponent<EdgeCollider2D>()->SetPoints(Terrain());

    GameObject* car = GameObject::Create("Car");
    car->SetActive(false);
    car->transform()->SetPosition(kChassisAt);
    auto* chassis = car->AddComponent<Rigidbody2D>();
    chassis->SetMass(kChassisMass);
    car->AddComponent<BoxCollider2D>()->SetSize({2.4f, 0.4f});
    if (contacts) car->AddComponent<ContactCounter>();
    for (Vector2 offset : kWheelOffsets) {
        GameObject* wheel = GameObject::Create("Wheel", car->transform());
        wheel->transform()->SetLocalPosition(offset);
        wheel->AddComponent<Rigidbody2D>()->SetMass(kWheelMass);
        wheel->AddComponent<CircleCollider2D>()->SetRadius(kWheelRadius);
        auto* joint = car->AddComponent<WheelJoint2D>();
        joint->SetAnchor(offset);
        joint->SetConnectedBody(wheel->GetComponent<Rigidbody2D>());
        joint->SetSuspension({kDamping, kFrequency, 90.0f});
        joint->SetMotor({kMotorSpeed, 1000.0f});
        joint->SetUseMotor(true);
    }
    car->SetActive(true);

    for (int i = 0; i < kBoxes; ++i) {
        GameObject* box = GameObject::Create("Box");
        box->SetActive(false);
        box->transform()->SetPosition(BoxPosition(i));
        box->AddComponent<Rigidbody2D>();  // 1 kg
        box->AddComponent<BoxCollider2D>()->SetSize({kBoxSize, kBoxSize});
        if (contacts) box->AddComponent<ContactCounter>();
        box->SetActive(true);
    }
    return chassis;
}

// Direct side: the same shapes, masses and settings the engine hands to Box2D ------------------------

// Counts what the engine's behaviours hear: begins and ends from the listener, stays from the touching contacts.
struct DirectContacts : b2ContactListener {
    long events = 0;
    void BeginContact(b2Contact*) override { ++events; }
    void EndContact(b2Contact*) override { ++events; }
    void AfterStep(b2World& world) {
        for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
            if (c->IsTouching()) ++events;
        }
    }
};

// What the engine hands Box2D, built by hand. Step for step the two worlds must be the same bits, so these follow
// the engine where plain Box2D code would do otherwise:
// - A collider's axes are measured as world points one metre along each axis less the object's position, so a
//   shape's size carries the rounding of where its object stands (a 0.5 m box about 10 m up can be 0.4999998 m tall).
// - Polygons go through b2PolygonShape::Set, which orders the corners from the rightmost; SetAsBox starts
//   elsewhere, and the corner order decides the order of contact points and so of the solver's impulses.
// - A body weighs its authored mass: the shapes' mass data at density 1, the inertia scaled to that mass.
// - The wheel axis is the suspension's 90 degrees through cos and sin, a hair off (0, 1).
Vector2 AxesAt(Vector2 at) { return {(at.x + 1.0f) - at.x, (at.y + 1.0f) - at.y}; }

b2PolygonShape Box(Vector2 at, float w, float h) {
    const Vector2 axes = AxesAt(at);
    const float x = 0.5f * w, y = 0.5f * h;
    const b2Vec2 corners[4] = {{-x * axes.x, -y * axes.y}, {x * axes.x, -y * axes.y}, {x * axes.x, y * axes.y},
                               {-x * axes.x, y * axes.y}};
    b2PolygonShape shape;
    shape.Set(corners, 4);
    return shape;
}

void SetMass(b2Body* body, float mass) {
    b2MassData md;
    body->GetMassData(&md);
    const float centreSq = b2Dot(md.center, md.center);
    const float inertia = (md.I - md.mass * centreSq) * (mass / md.mass);
    md.mass = mass;
    md.I = inertia + mass * centreSq;
    body->SetMassData(&md);
}

struct DirectWorld {
    b2World world{b2Vec2(0.0f, -9.81f)};
    b2Body* chassis = nullptr;
    DirectContacts contacts;

    explicit DirectWorld(bool listen) {
        if (listen) world.SetContactListener(&contacts);
        b2FixtureDef fd;
        fd.friction = 0.4f;
        fd.density = 1.0f;

        b2BodyDef groundDef;
        b2Body* ground = world.CreateBody(&groundDef);
        std::vector<b2Vec2> v;
        for (Vector2 p : Terrain()) v.push_back({p.x, p.y});
        // Solid from both sides, as the engine's edges are: one one-sided chain each way.
        for (int side = 0; side < 2; ++side) {
            if (side == 1) std::reverse(v.begin(), v.end());
            b2ChainShape chain;
            const size_t n = v.size();
            chain.CreateChain(v.data(), static_cast<int32>(n), v[0] + (v[0] - v[1]), v[n - 1] + (v[n - 1] - v[n - 2]));
            fd.shape = &chain;
            ground->CreateFixture(&fd);
        }

        auto dynamicBody = [&](Vector2 at) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position = {at.x, at.y};
            def.angularDamping = 0.05f;
            return world.CreateBody(&def);
        };
        chassis = dynamicBody(kChassisAt);
        b2PolygonShape box = Box(kChassisAt, 2.4f, 0.4f);
        fd.shape = &box;
        chassis->CreateFixture(&fd);
        SetMass(chassis, kChassisMass);
        for (Vector2 offset : kWheelOffsets) {
            const Vector2 at = kChassisAt + offset;
            b2Body* wheel = dynamicBody(at);
            b2CircleShape circle;
            circle.m_radius = kWheelRadius * std::fmax(AxesAt(at).x, AxesAt(at).y);
            fd.shape = &circle;
            wheel->CreateFixture(&fd);
            SetMass(wheel, kWheelMass);
            b2WheelJointDef jd;
            const float up = 90.0f * Mathf::Deg2Rad;
            jd.Initialize(chassis, wheel, wheel->GetPosition(), b2Vec2(std::cos(up), std::sin(up)));
            jd.enableMotor = true;
            jd.motorSpeed = kMotorSpeed * Mathf::Deg2Rad;
            jd.maxMotorTorque = 1000.0f;
            b2LinearStiffness(jd.stiffness, jd.damping, kFrequency, kDamping, chassis, wheel);
            world.CreateJoint(&jd);
        }
        for (int i = 0; i < kBoxes; ++i) {
            b2Body* body = dynamicBody(BoxPosition(i));
            b2PolygonShape square = Box(BoxPosition(i), kBoxSize, kBoxSize);
            fd.shape = &square;
            body->CreateFixture(&fd);
            SetMass(body, 1.0f);
        }
    }
};

void DirectBox2D(benchmark::State& state) {
    const bool listen = state.range(0) != 0;
    float carX = 0.0f;
    long events = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<DirectWorld>(listen);
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i) {
            w->world.Step(kDt, 8, 3);
            if (listen) w->contacts.AfterStep(w->world);
        }
        state.PauseTiming();
        carX = w->chassis->GetPosition().x;
        events = w->contacts.events;
        w.reset();
        state.ResumeTiming();
    }
    state.counters["carX"] = carX;
    if (listen) state.counters["contact_events"] = static_cast<double>(events);
    directCarX[listen ? 1 : 0] = carX;
}

void EngineFrames(benchmark::State& state) {
    Log::SetStderrEnabled(false);
    ProjectSettings::SetForTests({{"physics", {{"gravity", {0.0, -9.81}}}}});
    RegisterPhysicsTypes();
    const bool contacts = state.range(0) != 0;
    float carX = 0.0f;
    long events = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Runtime::Get().Reset();
        Rigidbody2D* chassis = BuildEngineWorld(contacts);
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i) Runtime::Get().RunFrame(kDt);  // one fixed step a frame
        state.PauseTiming();
        carX = chassis->position().x;
        events = 0;
        for (Rigidbody2D* body : Physics2D::GetAllBodies()) {
            if (auto* counter = body->GetComponent<ContactCounter>()) events += counter->events;
        }
        Runtime::Get().Reset();
        state.ResumeTiming();
    }
    state.counters["carX"] = carX;
    if (contacts) state.counters["contact_events"] = static_cast<double>(events);
    engineCarX[contacts ? 1 : 0] = carX;
}

// n boxes resting in rows on a floor, every one destroyed in the same frame: the frame that tears them down.
void DestroyBodiesInOneFrame(benchmark::State& state) {
    Log::SetStderrEnabled(false);
    ProjectSettings::SetForTests({{"physics", {{"gravity", {0.0, -9.81}}}}});
    RegisterPhysicsTypes();
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Runtime::Get().Reset();
        auto* floor = GameObject::Create("Floor");
        floor->AddComponent<BoxCollider2D>()->SetSize({2000.0f, 1.0f});
        std::vector<GameObject*> boxes;
        for (int i = 0; i < n; ++i) {
            auto* go = GameObject::Create("Box");
            go->transform()->SetPosition({-900.0f + static_cast<float>(i % 1500) * 1.2f,
                                          1.0f + static_cast<float>(i / 1500) * 1.1f, 0.0f});
            go->AddComponent<Rigidbody2D>();
            go->AddComponent<BoxCollider2D>();
            boxes.push_back(go);
        }
        for (int i = 0; i < 3; ++i) Runtime::Get().RunFrame(kDt);  // in the world and touching
        state.ResumeTiming();
        for (GameObject* go : boxes) Destroy(go);
        Runtime::Get().RunFrame(0.0f);  // no step: only the teardown at the end of the frame
        state.PauseTiming();
        state.counters["bodies_left"] = static_cast<double>(Physics2D::GetAllBodies().size());
        Runtime::Get().Reset();
        state.ResumeTiming();
    }
}
BENCHMARK(DestroyBodiesInOneFrame)->Arg(500)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(3);

const char* const kDirectName = "Direct Box2D: 1000 steps";
const char* const kEngineName = "Engine: 1000 frames";
BENCHMARK(DirectBox2D)->Name(kDirectName)->ArgName("contacts")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(EngineFrames)->Name(kEngineName)->ArgName("contacts")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Prints the runs as usual, then the ratio the budget is about (from the medians when repeated).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const std::string name = r.run_name.function_name + "/" + r.run_name.args;
            if (r.run_type == Run::RT_Iteration && !median_.count(name)) cpu_[name] = r.GetAdjustedCPUTime();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                median_[name] = true;
                cpu_[name] = r.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* args : {"contacts:0", "contacts:1"}) {
            auto direct = cpu_.find(std::string(kDirectName) + "/" + args);
            auto engine = cpu_.find(std::string(kEngineName) + "/" + args);
            if (direct == cpu_.end() || engine == cpu_.end() || direct->second <= 0.0) continue;
            std::printf("%s: engine / direct Box2D = %.3f (budget 1.25)\n", args, engine->second / direct->second);
        }
    }

private:
    std::map<std::string, double> cpu_;
    std::map<std::string, bool> median_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // A faster engine side that drives a different car is no result.
    int status = 0;
    for (auto& [contacts, engineX] : engineCarX) {
        auto direct = directCarX.find(contacts);
        if (direct == directCarX.end()) continue;
        const bool same = engineX == direct->second;
        std::printf("contacts:%d: car at x = %.9g (engine) and %.9g (direct Box2D)%s\n", contacts, engineX,
                    direct->second, same ? "" : ": NOT THE SAME");
        if (!same) status = 1;
    }
    return status;
}
