#pragma once
#include <memory>
#include <vector>

#include "engine/assets/Prefab.h"
#include "engine/core/Time.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/UiFixture.h"
#include "framework/ui/DragAreaDetector.h"
#include "framework/ui/HorizontalCaroussel.h"

// A strip of 200 x 100 in the middle of an 800 x 600 overlay canvas, with its drag detector, two arrow
// buttons and a section template of 200 x 100. Nothing is built until a test calls Construct.
class CarouselTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        engine::RegisterType<OrvandiLib::UI::DragAreaDetector>();
        engine::RegisterType<OrvandiLib::UI::HorizontalCaroussel>();
        engine::Time::SetTimeScale(1.0f);
        canvas = MakeCanvas("Canvas");
        left = MakeButton("Left", canvas, {50, 300}, {60, 60});
        right = MakeButton("Right", canvas, {750, 300}, {60, 60});
        engine::GameObject* dragObject = engine::GameObject::Create("Drag");
        detector = dragObject->AddComponent<OrvandiLib::UI::DragAreaDetector>();

        strip = MakeRect("Strip", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
        // Fields first, then wake: the carousel wires its arrows and detector when it is created.
        strip->gameObject()->SetActive(false);
        layout = strip->gameObject()->AddComponent<engine::HorizontalLayoutGroup>();
        layout->childControlWidth = layout->childControlHeight = false;
        layout->childForceExpandWidth = layout->childForceExpandHeight = false;
        carousel = strip->gameObject()->AddComponent<OrvandiLib::UI::HorizontalCaroussel>();
        carousel->sectionPrefab = SectionTemplate({200, 100});
        carousel->LeftButton = left;
        carousel->RightButton = right;
        carousel->dragDetector = detector;
        carousel->OnChanged = [this](int i) { changes.push_back(i); };
        strip->gameObject()->SetActive(true);
    }
    void TearDown() override {
        engine::Time::SetTimeScale(1.0f);
        UiTest::TearDown();
    }

    static std::shared_ptr<engine::Prefab> SectionTemplate(engine::Vector2 size) {
        auto root = std::make_unique<engine::GameObject>("Section");
        root->AddComponent<engine::RectTransform>()->SetSizeDelta(size);
        return std::make_shared<engine::Prefab>(std::move(root));
    }
    // Back to a strip without sections, for the next case of a table.
    void ClearSections() {
        std::vector<engine::GameObject*> children;
        for (const auto& child : strip->gameObject()->children()) children.push_back(child.get());
        for (engine::GameObject* child : children) engine::DestroyImmediate(child);
    }
    float StripX() const { return strip->anchoredPosition().x; }

    // The mouse, one frame at a time: pressed at, moved to, released at a pixel.
    static void MouseDown(engine::Vector2 p) {
        FrameWith([&] {
            engine::Input::Driver::SetMousePosition(p);
            engine::Input::Driver::SetMouseButton(0, true);
        });
    }
    static void MouseTo(engine::Vector2 p) {
        FrameWith([&] { engine::Input::Driver::SetMousePosition(p); });
    }
    static void MouseUp(engine::Vector2 p) {
        FrameWith([&] {
            engine::Input::Driver::SetMousePosition(p);
            engine::Input::Driver::SetMouseButton(0, false);
        });
    }

    engine::Canvas* canvas = nullptr;
    engine::Button* left = nullptr;
    engine::Button* right = nullptr;
    OrvandiLib::UI::DragAreaDetector* detector = nullptr;
    engine::RectTransform* strip = nullptr;
    engine::HorizontalLayoutGroup* layout = nullptr;
    OrvandiLib::UI::HorizontalCaroussel* carousel = nullptr;
    std::vector<int> changes;
};
