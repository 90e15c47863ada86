#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsTypes.h"
#include "framework/settings/CustomSettingsObject.h"
#include "game/LevelCalls.h"
#include "game/vehicle/VehicleTypes.h"
#include "support/EngineFixture.h"
#include "support/TraceReader.h"

namespace vehicle_test {

// A clean engine with physics and the vehicle types, an empty scene, a trace file of the test's own and a
// record of every call the car made into the level.
class VehicleTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        OrvandiLib::Settings::CustomSettingsObject::ForgetDefaultSettingsForTests();
        engine::RegisterPhysicsTypes();
        RegisterVehicleTypes();
        engine::Runtime::Get().CreateEmptyScene("VehicleTest");
        tracePath_ = (std::filesystem::temp_directory_path() /
                      ("bramblix-vehicle-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                       ".jsonl"))
                         .string();
        engine::Trace::Open(tracePath_);
        LevelCalls::observer = [this](std::string_view call, const engine::Component*, float value) { calls.emplace_back(std::string(call), value); };
    }
    void TearDown() override {
        LevelCalls::observer = nullptr;
        engine::Trace::Close();
        std::remove(tracePath_.c_str());
        engine::Physics2D::SetGravity({0.0f, -9.81f});
        EngineTest::TearDown();
        OrvandiLib::Settings::CustomSettingsObject::ForgetDefaultSettingsForTests();
    }

    // The trace lines of one event kind written so far (the trace flushes every line).
    std::vector<nlohmann::json> TraceEvents(const std::string& event) const {
        return testsupport::ReadTraceEvents(tracePath_, event);
    }
    // How many times the effect was asked for.
    int SfxCount(const std::string& name) const {
        int n = 0;
        for (const auto& j : TraceEvents("sfx")) n += j.value("name", "") == name ? 1 : 0;
        return n;
    }
    int CallCount(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls) n += c.first == call ? 1 : 0;
        return n;
    }

    // Fixed 0.02 s frames: exactly one physics step each.
    static void Steps(int n) { Frames(n, 0.02f); }

    std::vector<std::pair<std::string, float>> calls;

private:
    std::string tracePath_;
};

}  // namespace vehicle_test
