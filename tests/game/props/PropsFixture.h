#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/assets/Prefab.h"
#include "engine/core/Trace.h"
#include "engine/object/GameObject.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/LevelCalls.h"
#include "game/props/PropsTypes.h"
#include "support/EngineFixture.h"
#include "support/TraceReader.h"

namespace props_test {

// One call a prop made into the level.
struct Report {
    std::string call;
    const engine::Component* prop = nullptr;
    float value = 0.0f;
};

// A clean engine with the prop types, an empty scene without gravity (bodies move only as a test sends
// them), fixed 0.02 s frames of one physics step each, a trace file of the test's own and a record of every
// call the props made into the level.
class PropsTest : public EngineTest {
protected:
    static constexpr float kStep = 0.02f;

    void SetUp() override {
        EngineTest::SetUp();
        RegisterPropsTypes();
        engine::Runtime::Get().CreateEmptyScene("PropsTest");
        engine::Physics2D::SetGravity({0.0f, 0.0f});
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name) c = c == '/' ? '_' : c;  // parameterised names carry slashes
        tracePath_ = (std::filesystem::temp_directory_path() / ("bramblix-props-" + name + ".jsonl")).string();
        engine::Trace::Open(tracePath_);
        LevelCalls::observer = [this](std::string_view call, const engine::Component* prop, float value) {
            reports.push_back({std::string(call), prop, value});
            if (onReport) onReport(reports.back());
        };
    }
    void TearDown() override {
        LevelCalls::observer = nullptr;
        engine::Trace::Close();
        std::remove(tracePath_.c_str());
        engine::Physics2D::SetGravity({0.0f, -9.81f});
        EngineTest::TearDown();
    }

    static void Steps(int n = 1) { Frames(n, kStep); }

    // A dynamic body of the given mass with a box collider, at a position, moving at a velocity.
    static engine::Rigidbody2D* Body(const std::string& name, const std::string& tag, engine::Vector2 at,
                                     engine::Vector2 size = {1.0f, 1.0f}, float mass = 1.0f,
                                     engine::Vector2 velocity = {}) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->SetTag(tag);
        go->transform()->SetPosition({at.x, at.y, 0.0f});
        auto* body = go->AddComponent<engine::Rigidbody2D>();
        body->SetMass(mass);
        body->SetVelocity(velocity);
        go->AddComponent<engine::BoxCollider2D>()->SetSize(size);
        return body;
    }

    // A body without a collider: blasts find it, nothing touches it.
    static engine::Rigidbody2D* BareBody(const std::string& name, const std::string& tag, engine::Vector2 at) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->SetTag(tag);
        go->transform()->SetPosition({at.x, at.y, 0.0f});
        return go->AddComponent<engine::Rigidbody2D>();
    }

    // A standing trigger area with the prop on it; the prop is set up by `configure` before it wakes.
    template <class T, class F>
    static T* Area(const std::string& name, engine::Vector2 at, engine::Vector2 size, F configure) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->SetActive(false);
        go->transform()->SetPosition({at.x, at.y, 0.0f});
        auto* box = go->AddComponent<engine::BoxCollider2D>();
        box->SetSize(size);
        box->SetIsTrigger(true);
        T* prop = go->AddComponent<T>();
        configure(*prop);
        go->SetActive(true);
        return prop;
    }

    // An effect template: an empty object with the given name.
    static std::shared_ptr<engine::Prefab> EffectTemplate(const std::string& name) {
        return std::make_shared<engine::Prefab>(std::make_unique<engine::GameObject>(name));
    }

    static std::vector<engine::GameObject*> Named(const std::string& name) {
        std::vector<engine::GameObject*> out;
        engine::ForEachGameObject([&](engine::GameObject* g) {
            if (g->name() == name && !g->isMarkedForDestroy()) out.push_back(g);
        });
        return out;
    }

    int ReportCount(const std::string& call) const {
        int n = 0;
        for (const Report& r : reports) n += r.call == call ? 1 : 0;
        return n;
    }

    std::vector<nlohmann::json> TraceEvents(const std::string& event) const {
        return testsupport::ReadTraceEvents(tracePath_, event);
    }
    int SfxCount(const std::string& name) const {
        int n = 0;
        for (const auto& j : TraceEvents("sfx")) n += j.value("name", "") == name ? 1 : 0;
        return n;
    }

    std::vector<Report> reports;
    // Runs inside the prop's own call, before the prop finishes what it is doing.
    std::function<void(const Report&)> onReport;

private:
    std::string tracePath_;
};

}  // namespace props_test
