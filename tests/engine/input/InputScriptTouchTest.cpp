/*
 * Runs small input scripts, one JSON object per line, through InputScript and checks what a game
 * would read from Input. Play turns each frame's touches into one string, so a whole gesture can
 * be compared as a list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/InputScript.h"

using namespace engine;

namespace {

const char* PhaseName(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began: return "began";
        case TouchPhase::Moved: return "moved";
        case TouchPhase::Stationary: return "stationary";
        case TouchPhase::Ended: return "ended";
        case TouchPhase::Canceled: return "cancelled";
    }
    return "?";
}

// What a game reading Input sees each frame of a script: "finger:phase@x,y+dx,dy" per touch.
std::vector<std::string> Play(const std::string& script, int frames, int screenHeight = 600) {
    // Input is global, so it is reset before the run and again after it.
    Input::Driver::Reset();
    InputScript s;
    std::string error;
    EXPECT_TRUE(s.Parse(script, "test", &error)) << error;
    std::vector<std::string> seen;
    for (int f = 0; f < frames; ++f) {
        // The frame has to begin before the script is applied: this settles the last frame's
        // phases, and Apply then adds what happens in this one.
        Input::Driver::BeginFrame(1.0f / 60.0f);
        s.Apply(f, screenHeight);
        std::string line;
        for (const Touch& t : Input::touches()) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "%d:%s@%g,%g+%g,%g ", t.fingerId, PhaseName(t.phase), t.position.x,
                          t.position.y, t.deltaPosition.x, t.deltaPosition.y);
            line += buf;
        }
        // A frame without touches adds an empty string, so the index in the result is the frame
        // number.
        seen.push_back(line);
    }
    Input::Driver::Reset();
    return seen;
}

TEST(InputScriptTouchTest, FingersGoThroughTheirPhases) {
    // Script pixels count from the top; Input's from the bottom (600 high).
    auto seen = Play(
        "{\"frame\":0,\"pointer\":[100,100],\"down\":true,\"finger\":0}\n"
        "{\"frame\":2,\"pointer\":[130,90],\"finger\":0}\n"
        "{\"frame\":3,\"pointer\":[300,300],\"down\":true,\"finger\":1}\n"
        "{\"frame\":4,\"pointer\":[130,90],\"down\":false,\"finger\":0}\n"
        "{\"frame\":5,\"pointer\":[310,300],\"down\":false,\"finger\":1}\n",
        7);
    // In frame 2 the script's y of 90 becomes 600 - 90 = 510, hence a move of +30,+10. In frame 5
    // finger 1 moves and lifts at once: it reads as ended, with the move kept in its delta. An
    // ended touch is gone a frame later.
    const std::vector<std::string> expect = {
        "0:began@100,500+0,0 ",
        "0:stationary@100,500+0,0 ",
        "0:moved@130,510+30,10 ",
        "0:stationary@130,510+0,0 1:began@300,300+0,0 ",
        "0:ended@130,510+0,0 1:stationary@300,300+0,0 ",
        "1:ended@310,300+10,0 ",
        "",
    };
    EXPECT_EQ(seen, expect);
}

TEST(InputScriptTouchTest, PointerEntriesWithoutAFingerDriveTheMouseOnly) {
    Input::Driver::Reset();
    InputScript s;
    std::string error;
    ASSERT_TRUE(s.Parse("{\"frame\":0,\"pointer\":[10,20],\"down\":true}\n", "test", &error)) << error;
    Input::Driver::BeginFrame(1.0f / 60.0f);
    s.Apply(0, 600);
    EXPECT_EQ(Input::touchCount(), 0) << "the mouse synthesises no touches";
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // 600 - 20 = 580, flipped as touches are.
    EXPECT_EQ(Input::mousePosition(), (Vector2{10, 580}));
    Input::Driver::Reset();
}

}  // namespace
