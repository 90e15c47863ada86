/*
 * Feeds good and bad values to the physics settings, materials and layer masks, and checks both
 * the value that results and the line left in the log. It also compares the debug drawing with the
 * known geometry of a few shapes. Most tests run in the fixture's world, while the last one calls
 * the settings parser directly with its own layer lookup. A LogCapture has to exist before the
 * call whose messages are wanted, so its place in each test matters.
 */
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsMaterial2D.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/WheelJoint2D.h"
#include "engine/render/Gizmos.h"
#include "engine/runtime/EngineSystem.h"

using namespace engine;
using namespace physicstest;

TEST_F(PhysicsTest, BadPhysicsSettingsAreReportedAndDefaultsKept) {
    // Starts from the usual settings so that the layer names stay known; only the physics section
    // is replaced.
    nlohmann::json s = TestSettings();
    // The pairs are spelled out as arrays because nlohmann::json turns a nested brace list of
    // two-element entries that start with a string into an object.
    s["physics"] = {{"gravity", "down"},
                    {"velocityIterations", 0},
                    {"ignoreLayerPairs", nlohmann::json::array({nlohmann::json::array({"Player", "Nowhere"}),
                                                                nlohmann::json::array({"Car", 9})})},
                    {"gravityy", 1}};
    ProjectSettings::SetForTests(s);
    // The world is remade before the capture begins, so the messages checked below come from
    // settings read by the physics calls that follow it.
    Restart();
    LogCapture log;
    EXPECT_EQ(Physics2D::gravity(), Vector2(0.0f, -9.81f));
    EXPECT_TRUE(log.Contains("ProjectSettings.json: physics.gravity: expected [x, y]; [0, -9.81] is used"));
    EXPECT_TRUE(log.Contains("ProjectSettings.json: physics.velocityIterations: expected a whole number from 1 to 100"));
    EXPECT_TRUE(log.Contains("ProjectSettings.json: physics.ignoreLayerPairs[0]: [\"Player\",\"Nowhere\"] is not a pair"));
    EXPECT_TRUE(log.Contains("ProjectSettings.json: physics.gravityy: unknown key"));
    // Car is layer 9 in these settings, so the pair of "Car" and 9 means Car against itself. A
    // name and a number may be mixed in one pair.
    const int car = LayerMask::NameToLayer("Car");
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(car, car)) << "the good pair still counts";
    // The unknown name in the bad pair must not fall back to layer 0.
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(LayerMask::NameToLayer("Player"), 0));
}

TEST_F(PhysicsTest, MaterialsComeFromDataAssetsAndBodies) {
    // Materials are loaded from the project's real content folder, so this test depends on the
    // Tyre asset being there.
    Application::SetContentPath(std::string(BRAMBLIX_SOURCE_DIR) + "/content");
    auto tyre = Resources::Load<PhysicsMaterial2D>("physics/Tyre");
    ASSERT_NE(tyre, nullptr);
    EXPECT_GT(tyre->friction(), 0.9f);

    GameObject* go = Object("Wheel", {0.0f, 0.0f});
    auto* body = go->AddComponent<Rigidbody2D>();
    auto* circle = go->AddComponent<CircleCollider2D>();
    // Neither the collider nor its body has a material yet, and the test settings set no friction
    // of their own.
    EXPECT_FLOAT_EQ(circle->friction(), 0.4f) << "project default";
    // The collider picks up the body's material at once, without a step in between.
    body->SetSharedMaterial(tyre);
    EXPECT_FLOAT_EQ(circle->friction(), tyre->friction()) << "the body's material";
    auto ice = std::make_shared<PhysicsMaterial2D>();
    ice->SetFriction(0.02f);
    ice->SetBounciness(0.5f);
    // The order of precedence is collider, then body, then project default.
    circle->SetSharedMaterial(ice);
    EXPECT_FLOAT_EQ(circle->friction(), 0.02f) << "the collider's own wins";
    EXPECT_FLOAT_EQ(circle->bounciness(), 0.5f);

    LogCapture log;
    // A negative friction is reported and refused, leaving the earlier 0.02 in place.
    ice->SetFriction(-1.0f);
    EXPECT_TRUE(log.Contains("PhysicsMaterial2D"));
    EXPECT_FLOAT_EQ(ice->friction(), 0.02f);
}

TEST_F(PhysicsTest, LayerMasksReadFromNamesOrNumbers) {
    struct Case {
        nlohmann::json json;
        bool ok;
        int value;
    };
    // Names and numbers inside a list are layers, each setting one bit: Ground and Car are 8 and
    // 9, giving 256 + 512 = 768. A bare number is the mask itself, so 5 means layers 0 and 2, not
    // layer 5. An unknown name, a layer beyond 31 and a name outside a list are refused.
    const Case cases[] = {{{"Ground", "Car"}, true, (1 << 8) | (1 << 9)},
                          {{"Default", 11}, true, 1 | (1 << 11)},
                          {5, true, 5},
                          {{"Nope"}, false, 0},
                          {{40}, false, 0},
                          {"Ground", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json.dump());
        LayerMask mask;
        LoadContext ctx;
        EXPECT_EQ(FieldCodec<LayerMask>::ops.read(&mask, c.json, ctx), c.ok);
        // After a refusal the mask's content is left unchecked, so the zeros in the table are only
        // fillers.
        if (c.ok) {
            EXPECT_EQ(mask.value, c.value);
        }
    }
    EXPECT_TRUE(LayerMask(LayerMask::GetMask({"Ground", "Car"})).Contains(9));
    EXPECT_FALSE(LayerMask(LayerMask::GetMask({"Ground", "Car"})).Contains(0));
}

TEST_F(PhysicsTest, DebugLinesOutlineCollidersJointsAndContacts) {
    // True when some line starts or ends within a millimetre of the point. It looks at end points,
    // so a line merely passing through does not count.
    auto within = [](const std::vector<PhysicsDebugLine>& lines, Vector2 p) {
        for (const auto& l : lines) {
            if (Vector2::Distance(l.from, p) < 1e-3f || Vector2::Distance(l.to, p) < 1e-3f) return true;
        }
        return false;
    };
    StaticBox("Ground", {0.0f, -0.5f}, {10.0f, 1.0f});
    std::vector<PhysicsDebugLine> lines = Physics2D::DebugLines();
    // One line per side of the box.
    EXPECT_EQ(lines.size(), 4u);
    // Centre (0, -0.5) and size (10, 1) put the corners at x = -5 and 5, y = -1 and 0.
    for (Vector2 corner : {Vector2{-5, -1}, Vector2{5, -1}, Vector2{5, 0}, Vector2{-5, 0}}) {
        EXPECT_TRUE(within(lines, corner)) << corner;
    }

    GameObject* chassis = Object("Chassis", {0.0f, 3.0f});
    chassis->AddComponent<Rigidbody2D>();
    Rigidbody2D* wheel = Ball("Wheel", {1.0f, 2.5f}, 0.3f);
    auto* joint = chassis->AddComponent<WheelJoint2D>();
    // The chassis at (0, 3) plus this anchor gives (1, 2.5), where the wheel stands.
    joint->SetAnchor({1.0f, -0.5f});
    joint->SetConnectedBody(wheel);
    lines = Physics2D::DebugLines();
    EXPECT_TRUE(within(lines, {0.0f, 3.0f})) << "the joint reaches its own body";
    EXPECT_TRUE(within(lines, {1.0f, 2.5f})) << "and the anchor on the wheel";

    // No collider or joint is added between the two counts, so the extra lines must come from
    // contacts.
    const size_t before = lines.size();
    Steps(60);  // the wheel and chassis land on the ground
    lines = Physics2D::DebugLines();
    EXPECT_GT(lines.size(), before) << "contact points are drawn";
}

TEST_F(PhysicsTest, TheOverlayReachesTheGizmosInDevelopmentRunsOnly) {
    // Looks at the gizmo lines after physics has drawn and before any renderer clears them.
    struct Capture : EngineSystem {
        std::vector<Gizmos::Line> seen;
        // Places this system's Render between the physics overlay and the renderer. A value
        // outside that gap would catch the list before it is filled or after it is emptied.
        int order() const override { return 500; }
        // Copies the list, replacing what the previous frame left, because the gizmo lines are
        // cleared later.
        void Render() override { seen = Gizmos::lines(); }
    } capture;
    // The runtime is handed the address of a local variable, so the system has to be removed
    // before the test returns.
    Runtime::Get().AddSystem(&capture);
    StaticBox("Ground", {0.0f, -0.5f}, {10.0f, 1.0f});
    Gizmos::Clear();
    Runtime::Get().RunFrame(1.0f / 60.0f);
    // The debug flag is still off here, so the overlay must draw nothing.
    EXPECT_TRUE(capture.seen.empty());
    Application::SetDebugBuild(true);
    Gizmos::Clear();
    Runtime::Get().RunFrame(1.0f / 60.0f);
    // The flag and the system are put back before the first ASSERT, which would leave the test
    // early on failure and skip any cleanup after it.
    Application::SetDebugBuild(false);
    Runtime::Get().RemoveSystem(&capture);
    Gizmos::Clear();
    // The scene holds one static box, so the lines asked for now match those drawn in the captured
    // frame, in the same order.
    const std::vector<PhysicsDebugLine> expected = Physics2D::DebugLines();
    ASSERT_EQ(capture.seen.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(capture.seen[i].from, expected[i].from);
        EXPECT_EQ(capture.seen[i].to, expected[i].to);
    }
}

// The settings section read on its own, without a world: each entry shows what a value does to the result and
// which line it leaves in the log.
TEST(PhysicsSettingsParse, EachValueIsTakenOrReportedWithItsDefault) {
    // Car is 8 and Player 9 in this lookup, unlike the fixture's settings, where they are 9 and
    // 10. Any other name gives -1, meaning unknown.
    const auto layers = [](const std::string& name) { return name == "Car" ? 8 : name == "Player" ? 9 : -1; };
    struct Case {
        const char* name;
        nlohmann::json section;
        const char* logged;  // null: nothing logged
        // Ignored where no log line is expected.
        LogLevel level;
        std::function<bool(const PhysicsSettings&)> holds;
    };
    // Each rejected entry must leave its own default standing. The logged text is a fragment to
    // search for, not the whole line. Lists of pairs are parsed from JSON text, since nested
    // braces would build an object from them.
    const Case cases[] = {
        {"good values are taken",
         {{"gravity", {0.5, -20}}, {"velocityIterations", 12}, {"positionIterations", 4}, {"defaultFriction", 0.7},
          {"defaultBounciness", 0.1}},
         nullptr, LogLevel::Info,
         [](const PhysicsSettings& s) {
             return s.gravity == Vector2(0.5f, -20.0f) && s.velocityIterations == 12 && s.positionIterations == 4 &&
                    s.defaultFriction == 0.7f && s.defaultBounciness == 0.1f;
         }},
        {"not an object", nlohmann::json::array({1, 2}), "\"physics\" must be an object", LogLevel::Error,
         [](const PhysicsSettings& s) { return s.gravity == Vector2(0.0f, -9.81f) && s.velocityIterations == 8; }},
        {"gravity of three numbers", {{"gravity", {0, -9, 1}}}, "physics.gravity: expected [x, y]", LogLevel::Error,
         [](const PhysicsSettings& s) { return s.gravity == Vector2(0.0f, -9.81f); }},
        {"iterations out of range", {{"positionIterations", 101}}, "physics.positionIterations: expected a whole number",
         LogLevel::Error, [](const PhysicsSettings& s) { return s.positionIterations == 3; }},
        {"iterations not whole", {{"velocityIterations", 2.5}}, "physics.velocityIterations: expected a whole number",
         LogLevel::Error, [](const PhysicsSettings& s) { return s.velocityIterations == 8; }},
        {"negative friction", {{"defaultFriction", -0.1}}, "physics.defaultFriction: expected a number of at least 0; 0.4",
         LogLevel::Error, [](const PhysicsSettings& s) { return s.defaultFriction == 0.4f; }},
        {"bounciness as text", {{"defaultBounciness", "high"}}, "physics.defaultBounciness: expected a number",
         LogLevel::Error, [](const PhysicsSettings& s) { return s.defaultBounciness == 0.0f; }},
        {"pairs by name and number", nlohmann::json::parse(R"({"ignoreLayerPairs": [["Car", "Player"], [3, 3]]})"), nullptr, LogLevel::Info,
         [](const PhysicsSettings& s) {
             // Bit j of layerMasks[i] is set while layers i and j collide. Ignoring Car and Player
             // clears bit 9 in mask 8 and bit 8 in mask 9, and the pair of 3 with itself clears
             // one bit. Car against Car and the whole of layer 0 stay set.
             return !((s.layerMasks[8] >> 9) & 1u) && !((s.layerMasks[9] >> 8) & 1u) && !((s.layerMasks[3] >> 3) & 1u) &&
                    ((s.layerMasks[8] >> 8) & 1u) && s.layerMasks[0] == ~0u;
         }},
        {"a bad pair is left out alone", nlohmann::json::parse(R"({"ignoreLayerPairs": [["Car", "Nowhere"], ["Car", 40], ["Car", "Car"]]})"),
         "physics.ignoreLayerPairs[1]: [\"Car\",40] is not a pair", LogLevel::Error,
         [](const PhysicsSettings& s) { return !((s.layerMasks[8] >> 8) & 1u) && s.layerMasks[9] == ~0u; }},
        {"pairs not a list", {{"ignoreLayerPairs", "Car"}}, "physics.ignoreLayerPairs: expected a list", LogLevel::Error,
         [](const PhysicsSettings& s) { return s.layerMasks[8] == ~0u; }},
        {"unknown key", {{"gravityScale", 2}}, "physics.gravityScale: unknown key; it is ignored", LogLevel::Warning,
         [](const PhysicsSettings& s) { return s.gravity == Vector2(0.0f, -9.81f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const PhysicsSettings s = PhysicsSettings::Parse(c.section, layers);
        EXPECT_TRUE(c.holds(s));
        // A section that is fully accepted must leave the log empty, so a needless warning fails
        // too.
        if (!c.logged) {
            EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
            continue;
        }
        ASSERT_FALSE(log.Lines().empty());
        bool found = false;
        // Level and text have to match on the same line. Other lines are allowed, since a list
        // with two bad pairs gives a message for each.
        for (const auto& line : log.Lines()) found = found || (line.level == c.level && line.text.find(c.logged) != std::string::npos);
        EXPECT_TRUE(found) << log.Lines().front().text;
    }
}
