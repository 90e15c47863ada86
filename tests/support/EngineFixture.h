#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/runtime/CoreTypes.h"
#include "engine/runtime/Runtime.h"

// A clean engine for each test: empty scenes, time at zero, core types registered, content from the test
// fixtures folder unless a test points elsewhere.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Runtime::Get().Reset();
        engine::Input::Driver::Reset();
        engine::AssetDatabase::ClearCache();
        engine::RegisterCoreTypes();
        engine::Application::SetContentPath(std::string(BRAMBLIX_SOURCE_DIR) + "/tests/fixtures/content");
    }
    void TearDown() override {
        engine::Runtime::Get().Reset();
        engine::AssetDatabase::ClearCache();
    }
    static void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) engine::Runtime::Get().RunFrame(dt);
    }
};
