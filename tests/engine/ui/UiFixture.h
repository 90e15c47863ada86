#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/platform/Display.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTypes.h"
#include "engine/runtime/ProjectSettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"
#include "support/EngineFixture.h"

// A clean engine with the UI registered, on a screen of 800x600 pixels (no display unless a test opens one).
class UiTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::ProjectSettings::SetForTests({{"sortingLayers", {"Background", "Default", "UI"}}});
        engine::RegisterRenderTypes();
        engine::RegisterUiTypes();
        engine::Screen::SetSizeForTests(800, 600);
        engine::RenderSystem::Get().SetDrawScreen(false);
    }
    void TearDown() override {
        EngineTest::TearDown();
        engine::RenderSystem::Get().SetDrawScreen(true);
        engine::Screen::SetSizeForTests(0, 0);
        engine::Input::Driver::Reset();
    }

    // One frame with the input set by `input` (called after the frame's input reset).
    template <class F>
    static void FrameWith(F&& input, float dt = 1.0f / 60.0f) {
        engine::Input::Driver::BeginFrame(dt);
        input();
        engine::Runtime::Get().RunFrame(dt);
    }
    static void Frame(float dt = 1.0f / 60.0f) {
        FrameWith([] {}, dt);
    }

    static engine::Canvas* MakeCanvas(const std::string& name, int order = 0,
                                      engine::Canvas::RenderMode mode = engine::Canvas::RenderMode::ScreenSpaceOverlay) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->AddComponent<engine::RectTransform>();
        auto* c = go->AddComponent<engine::Canvas>();
        c->SetRenderMode(mode);
        c->SetSortingOrder(order);
        return c;
    }
    // An element with its rectangle placed by anchors, anchored position and size.
    static engine::RectTransform* MakeRect(const std::string& name, engine::Component* parent,
                                           engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                                           engine::Vector2 position, engine::Vector2 size,
                                           engine::Vector2 pivot = {0.5f, 0.5f}) {
        engine::GameObject* go = engine::GameObject::Create(name, parent ? parent->transform() : nullptr);
        auto* rt = go->AddComponent<engine::RectTransform>();
        rt->SetPivot(pivot);
        rt->SetAnchorMin(anchorMin);
        rt->SetAnchorMax(anchorMax);
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(position);
        return rt;
    }
    // A button with an image, centred at a pixel position of a full-screen canvas.
    static engine::Button* MakeButton(const std::string& name, engine::Component* parent, engine::Vector2 centre,
                                      engine::Vector2 size) {
        engine::RectTransform* rt = MakeRect(name, parent, {0, 0}, {0, 0}, centre, size);
        rt->gameObject()->AddComponent<engine::Image>();
        return rt->gameObject()->AddComponent<engine::Button>();
    }
};
