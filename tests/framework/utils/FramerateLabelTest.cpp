/*
 * Checks the frame rate text twice: as a plain function of the two frame times, and through a
 * label component that rewrites its Text as frames run.
 */
#include "framework/utils/FramerateLabel.h"

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/object/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Text.h"
#include "framework/FrameworkTypes.h"

using OrvandiLib::Utils::FramerateLabel;

namespace {

TEST(FramerateLabel, ShowsTheTruncatedRate) {
    struct Case {
        float deltaTime, unscaledDeltaTime;
        const char* shown;
    };
    // The rate is cut, not rounded: 59.7 shows 59, and a 2 s frame, 0.5 per second, shows 0. When
    // both times are zero the text is 0.
    const Case cases[] = {
        {1.0f / 59.7f, 1.0f / 59.7f, "59"}, {0.1f, 0.1f, "10"},     {0.5f, 0.5f, "2"},
        {2.0f, 2.0f, "0"},                  {0.0f, 0.03125f, "32"},  // paused: the real rate
        {0.0f, 0.0f, "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FramerateLabel::FramerateText(c.deltaTime, c.unscaledDeltaTime), c.shown) << c.deltaTime;
    }
}

TEST(FramerateLabel, FollowsTheFrames) {
    engine::Runtime::Get().Reset();
    OrvandiLib::RegisterFrameworkTypes();
    engine::Runtime::Get().CreateEmptyScene("Test");
    engine::GameObject* fps = engine::GameObject::Create("FPS");
    auto* text = fps->AddComponent<engine::Text>();
    fps->AddComponent<FramerateLabel>();
    // 1 / 0.04 = 25 and 1 / 0.125 = 8, so each frame replaces the text with its own rate, without
    // averaging.
    engine::Runtime::Get().RunFrame(0.04f);
    EXPECT_EQ(text->text(), "25");
    engine::Runtime::Get().RunFrame(0.125f);
    EXPECT_EQ(text->text(), "8");
    engine::Runtime::Get().Reset();
}

}  // namespace
