/*
 * Checks how the curves of a clip find what they drive: a path picks an object below the animator,
 * and a property names a transform element, the active state or a reflected component field. The
 * Rig helper builds the same small hierarchy for both tests and plays one state with the clip it
 * is given. One test samples every supported kind of target; the other mixes bad bindings with a
 * good one and counts the log lines. Reporting once has to survive both looping and rebinding.
 */
#include "AnimationFixture.h"

namespace animtest {

class AnimationBindingTest : public AnimationTest {
protected:
    // Rig (Probe, Animator) / Arm / Hand (Probe), and Rig / Light.
    Animator* Rig(const std::string& clip) {
        // The clip text is spliced in as raw JSON, so callers pass a whole object and not a quoted
        // path.
        auto controller = Controller(R"({"states": [{"name": "Pose", "clip": )" + clip + "}]}");
        GameObject* rig = GameObject::Create("Rig");
        GameObject* arm = GameObject::Create("Arm", rig->transform());
        GameObject::Create("Hand", arm->transform())->AddComponent<Probe>();
        GameObject::Create("Light", rig->transform());
        rig->AddComponent<Probe>();
        Animator* a = rig->AddComponent<Animator>();
        // The controller is set last, when the children and components that the paths refer to
        // already exist.
        a->SetController(controller);
        return a;
    }
};

TEST_F(AnimationBindingTest, DrivesTransformsActivationAndReflectedFieldsByName) {
    Animator* a = Rig(R"({"length": 1, "curves": [
        {"property": "localPosition.x", "keys": [[0, 0], [1, 4]]},
        {"path": "Arm", "property": "localScale.y", "keys": [[0, 1], [1, 3]]},
        {"path": "Arm", "property": "localEulerAngles.z", "keys": [[0, 0], [1, 90]]},
        {"path": "Arm/Hand", "property": "Probe.tint", "keys": [[0, "#00000000"], [1, "#ff0000ff"]]},
        {"path": "Arm/Hand", "property": "Probe.offset.y", "keys": [[0, 0], [1, -2]]},
        {"property": "Probe.amount", "interpolation": "smooth", "keys": [[0, 1], [1, 2]]},
        {"property": "Probe.count", "keys": [[0, 0], [1, 10]]},
        {"property": "Probe.flag", "keys": [[0, 0], [0.4, 1]]},
        {"path": "Light", "property": "active", "keys": [[0, 1], [0.4, 0]]}]})");
    GameObject* rig = a->gameObject();
    Transform* arm = rig->transform()->Find("Arm");
    Probe* hand = rig->transform()->Find("Arm/Hand")->gameObject()->GetComponent<Probe>();
    GameObject* light = rig->transform()->Find("Light")->gameObject();
    Probe* self = ProbeOf(a);

    Frames(1, 0.125f);
    EXPECT_FALSE(self->flag);  // on/off values step, they do not fade
    EXPECT_TRUE(light->activeSelf());

    // Four frames of 0.125 s make 0.5 s, the middle of each one-second curve: 0 to 4 gives 2, 1 to
    // 3 gives 2, 0 to 90 gives 45. Flag and light have passed their keys at 0.4. Elements without
    // a curve, such as localScale.x and offset.x, must keep their own values.
    Frames(3, 0.125f);
    EXPECT_FLOAT_EQ(rig->transform()->localPosition().x, 2.0f);
    EXPECT_FLOAT_EQ(arm->localScale().y, 2.0f);
    EXPECT_FLOAT_EQ(arm->localScale().x, 1.0f);
    EXPECT_NEAR(arm->localEulerAngles().z, 45.0f, 1e-3);
    EXPECT_FLOAT_EQ(hand->tint.r, 0.5f);
    EXPECT_FLOAT_EQ(hand->tint.g, 0.0f);
    EXPECT_FLOAT_EQ(hand->tint.a, 0.5f);
    EXPECT_FLOAT_EQ(hand->offset.y, -1.0f);
    EXPECT_FLOAT_EQ(hand->offset.x, 0.0f);
    EXPECT_FLOAT_EQ(self->amount, 1.5f);
    EXPECT_EQ(self->count, 5);
    EXPECT_TRUE(self->flag);
    EXPECT_FALSE(light->activeSelf());
}

TEST_F(AnimationBindingTest, EachPathOrPropertyThatCannotBeAnimatedIsReportedOnceAndTheRestPlays) {
    struct Bad {
        const char* path;
        const char* property;
        const char* message;
    };
    // Each message is a fragment that should match one log line only, as the test counts the lines
    // containing it.
    const Bad bad[] = {
        {"Nowhere", "localPosition.x", "no object \"Nowhere\" below the animator"},
        {"", "Ghost.amount", "cannot animate \"Ghost.amount\": no component type \"Ghost\""},
        {"Arm", "Probe.amount", "cannot animate \"Probe.amount\" of \"Arm\": the object has no Probe"},
        {"", "Probe.missing", "Probe has no field \"missing\""},
        {"", "Probe.label", "a string field cannot be animated"},
        {"", "Probe.offset.q", "the elements of the field are x and y"},
        {"", "localScale.w", "the elements of localScale are x, y and z"},
        {"", "Probe.amount.x", "the field is a single value"},
        {"", "spin", "unknown property"},
    };
    std::string curves;
    for (const Bad& b : bad) {
        // Every entry ends in a comma, which is valid JSON only because the good Probe.amount
        // curve is appended after the loop.
        curves += std::string(R"({"path": ")") + b.path + R"(", "property": ")" + b.property +
                  R"(", "keys": [[0, 1], [1, 2]]}, )";
    }
    // Capturing starts before the rig exists, so errors reported while the controller is set would
    // be counted too.
    LogCapture log;
    Animator* a = Rig(R"({"length": 1, "loop": true, "curves": [)" + curves +
                      R"({"property": "Probe.amount", "keys": [[0, 0], [1, 8]]}]})");
    // 20 x 0.125 = 2.5 s, which is 0.5 s into the third pass, so the good curve from 0 to 8 reads
    // 4.
    Frames(20, 0.125f);  // two and a half passes
    EXPECT_FLOAT_EQ(ProbeOf(a)->amount, 4.0f);
    for (const Bad& b : bad) EXPECT_EQ(Occurrences(log, b.message), 1) << b.message;
    // The total equals the number of bad rows, which rules out errors beyond the expected ones.
    EXPECT_EQ(log.Count(LogLevel::Error), static_cast<int>(std::size(bad)));

    // Enabling again binds again; the same problems stay reported once.
    a->SetEnabled(false);
    a->SetEnabled(true);
    Frames(2, 0.125f);
    EXPECT_EQ(log.Count(LogLevel::Error), static_cast<int>(std::size(bad)));
}

}  // namespace animtest
