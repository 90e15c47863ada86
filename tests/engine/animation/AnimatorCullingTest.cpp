/*
 * Checks that an animator out of the camera's view rests only the curves nobody could see, while
 * its states, events and gameplay values carry on. Most tests place objects with a sprite and a
 * Probe inside or far outside a small known view, run frames and compare isCulled, the posed
 * values and the number of pose samples. A culled prop is also compared with a twin that is always
 * animated. The first evaluation poses everything, so culling shows from the second frame on.
 */
#include "AnimationFixture.h"
#include "engine/platform/Display.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"

namespace animtest {

// A 40 x 30 pixel screen (no window) and a camera of half height 1.5: it sees x -2..2, y -1.5..1.5 about
// where it stands.
class AnimatorCullingTest : public AnimationTest {
protected:
    // The base fixture resets the runtime, so the camera has to be created after it. Half the
    // view's width is 1.5 x 40 / 30 = 2.
    void SetUp() override {
        AnimationTest::SetUp();
        RegisterRenderTypes();
        Screen::SetSizeForTests(40, 30);
        GameObject* go = GameObject::Create("Camera");
        go->transform()->SetPosition({0, 0, -10});
        camera_ = go->AddComponent<Camera>();
        camera_->orthographicSize = 1.5f;
    }
    void TearDown() override {
        AnimationTest::TearDown();
        Screen::SetSizeForTests(0, 0);
    }

    // Prop (Probe, Animator) with Icon (a sprite) and Hitbox (a Probe, standing for a collider or a script).
    // The Idle state loops a 1 s clip that bobs the icon, fades it, scales the hitbox, drives the prop's own
    // amount and pings at 0.5 s; after two passes it moves on to Done.
    Animator* Prop(const std::string& name, Vector3 at, AnimatorCullingMode mode) {
        // Static, so the text is parsed on the first call and each prop shares that controller, in
        // later tests too.
        static auto controller = Controller(R"({"states": [
            {"name": "Idle", "clip": {"length": 1, "loop": true,
              "events": [{"time": 0.5, "function": "Ping"}],
              "curves": [
                {"path": "Icon", "property": "localPosition.y", "keys": [[0, 0], [0.5, 1], [1, 0]]},
                {"path": "Icon", "property": "SpriteRenderer.color.a", "keys": [[0, 1], [1, 0]]},
                {"path": "Hitbox", "property": "localScale.x", "keys": [[0, 1], [1, 3]]},
                {"property": "Probe.amount", "keys": [[0, 0], [1, 10]]}]}},
            {"name": "Done"}],
          "transitions": [{"from": "Idle", "to": "Done", "exitTime": 2}]})");
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(at);
        go->AddComponent<Probe>();
        GameObject* icon = GameObject::Create("Icon", go->transform());
        auto texture = Texture::Create(4, 4);
        // 4 pixels at 4 pixels per unit make a sprite one unit wide, centred on the icon. Its
        // edges lie half a unit to either side of the prop.
        icon->AddComponent<SpriteRenderer>()->sprite = Sprite::Create(texture, {0.5f, 0.5f}, 4.0f);
        GameObject::Create("Hitbox", go->transform())->AddComponent<Probe>();
        Animator* a = go->AddComponent<Animator>();
        a->cullingMode = mode;
        a->SetController(controller);
        return a;
    }
    static Transform* Part(Animator* a, const std::string& path) { return a->transform()->Find(path); }

    Camera* camera_ = nullptr;
};

TEST_F(AnimatorCullingTest, OffScreenOnlyTheDrawnCurvesRestStatesEventsAndGameplayCurvesGoOn) {
    Animator* culled = Prop("Far", {100, 0, 0}, AnimatorCullingMode::CullVisuals);
    Animator* always = Prop("Twin", {200, 0, 0}, AnimatorCullingMode::AlwaysAnimate);
    // At 0.1 s the icon has risen to 0.2, on its way to 1 at 0.5 s. That is the height the culled
    // icon should keep while it is out of view.
    Frames(1, 0.1f);  // the first evaluation binds, and poses everything
    const float restingY = Part(culled, "Icon")->localPosition().y;
    // Together with the first frame this makes 1.5 s, which takes in the pings at 0.5 and 1.5 s.
    for (int i = 0; i < 14; ++i) {
        Frames(1, 0.1f);
        EXPECT_TRUE(culled->isCulled());
        EXPECT_FALSE(always->isCulled());
        // Compared exactly, without a tolerance: both animators take the same steps, so any
        // difference means that culling changed a gameplay value.
        EXPECT_EQ(ProbeOf(culled)->amount, ProbeOf(always)->amount) << "frame " << i;
        EXPECT_EQ(Part(culled, "Hitbox")->localScale().x, Part(always, "Hitbox")->localScale().x);
        EXPECT_EQ(culled->GetCurrentAnimatorStateInfo(0).normalizedTime,
                  always->GetCurrentAnimatorStateInfo(0).normalizedTime);
    }
    EXPECT_EQ(Part(culled, "Icon")->localPosition().y, restingY) << "nobody sees the icon: it is not moved";
    EXPECT_NE(Part(always, "Icon")->localPosition().y, restingY);
    EXPECT_EQ(ProbeOf(culled)->calls, (std::vector<std::string>{"Ping", "Ping"}));
    EXPECT_EQ(ProbeOf(culled)->calls, ProbeOf(always)->calls);

    // Now at about 2.1 s, past the exit time of 2 passes.
    Frames(6, 0.1f);  // past two passes: on to Done, seen or not
    EXPECT_TRUE(culled->GetCurrentAnimatorStateInfo(0).IsName("Done"));

    // Back in view, the icon takes the pose of the state it is in at once.
    culled->Play("Idle", 0, 0.0f);
    always->Play("Idle", 0, 0.0f);
    Frames(3, 0.1f);
    // The view moves onto the culled prop between frames. The next frame takes both clips to 0.4
    // s, and the icon must match its twin at once instead of catching up from the old pose. The
    // twin at 200 is still out of view and moves only because of its mode.
    camera_->transform()->SetPosition({100, 0, -10});
    Frames(1, 0.1f);
    EXPECT_FALSE(culled->isCulled());
    EXPECT_EQ(Part(culled, "Icon")->localPosition().y, Part(always, "Icon")->localPosition().y);
    EXPECT_EQ(Part(culled, "Icon")->GetComponent<SpriteRenderer>()->color.a,
              Part(always, "Icon")->GetComponent<SpriteRenderer>()->color.a);
}

TEST_F(AnimatorCullingTest, WhatIsSeenOrCannotBeToldApartIsNeverCulled) {
    struct Case {
        const char* what;
        Vector3 at;
        AnimatorCullingMode mode;
        bool camera;  // whether there is a camera at all
        bool culled;
    };
    // The view ends at x = 2. At 3.5 the sprite spans 3 to 4, outside the view yet close enough to
    // count as seen. At 40 the result depends on the mode, and without a camera there is nothing
    // to judge by, so the animator keeps running.
    for (const Case& c : {Case{"in view", {1, 0, 0}, AnimatorCullingMode::CullVisuals, true, false},
                          Case{"just outside, within the margin", {3.5f, 0, 0}, AnimatorCullingMode::CullVisuals, true, false},
                          Case{"far away", {40, 0, 0}, AnimatorCullingMode::CullVisuals, true, true},
                          Case{"far away, always animated", {40, 0, 0}, AnimatorCullingMode::AlwaysAnimate, true, false},
                          Case{"far away, no camera", {40, 0, 0}, AnimatorCullingMode::CullVisuals, false, false}}) {
        camera_->gameObject()->SetActive(c.camera);
        Animator* a = Prop(c.what, c.at, c.mode);
        // Two frames are needed: the first binds and poses, and the second is the earliest that
        // can be culled.
        Frames(2, 0.1f);
        EXPECT_EQ(a->isCulled(), c.culled) << c.what;
        // Each case removes its prop, so that the next one runs on its own.
        Destroy(a->gameObject());
    }
    // Curves that move only things without renderers (a user interface, a trigger) are never rested.
    camera_->gameObject()->SetActive(true);
    auto controller = Controller(R"({"states": [{"name": "Pulse", "clip": {"length": 1, "loop": true,
        "curves": [{"property": "Probe.amount", "keys": [[0, 0], [1, 1]]}]}}]})");
    Animator* plain = Animated("Panel", controller);
    // As far away as the culled case above, so distance alone must not decide.
    plain->transform()->SetPosition({40, 0, 0});
    Frames(3, 0.25f);
    EXPECT_FALSE(plain->isCulled());
    // One sample for each of the three frames, so none was skipped.
    EXPECT_EQ(plain->poseSamples(), 3u);
}

TEST_F(AnimatorCullingTest, AnAnimatorThatOnlyChangesPicturesSamplesNothingOffScreen) {
    auto controller = Controller(R"({"states": [{"name": "Glow", "clip": {"length": 1, "loop": true,
        "events": [{"time": 0.5, "function": "Ping"}],
        "curves": [{"path": "Pad", "property": "SpriteRenderer.color.a", "keys": [[0, 1], [1, 0]]},
                   {"path": "Pad", "property": "localEulerAngles.z", "keys": [[0, 0], [1, 360]]}]}}]})");
    GameObject* go = GameObject::Create("Boost");
    go->transform()->SetPosition({100, 0, 0});
    go->AddComponent<Probe>();
    GameObject* pad = GameObject::Create("Pad", go->transform());
    pad->AddComponent<SpriteRenderer>()->sprite = Sprite::Create(Texture::Create(4, 4), {0.5f, 0.5f}, 4.0f);
    Animator* a = go->AddComponent<Animator>();
    // cullingMode is left at its default, and the counts below hold only if that default culls.
    a->SetController(controller);
    // Four seconds of a one-second loop pass the event at 0.5, 1.5, 2.5 and 3.5 s, hence four
    // calls.
    Frames(40, 0.1f);
    EXPECT_EQ(a->poseSamples(), 1u) << "only the first evaluation, before the renderers were known";
    EXPECT_EQ(ProbeOf(a)->calls.size(), 4u) << "its events still fire";
    camera_->transform()->SetPosition({100, 0, -10});
    // A single frame in view adds a single sample. The clip time kept running while culled, so 4.1
    // s is 0.1 into the loop and the angle is 0.1 x 360 = 36.
    Frames(1, 0.1f);
    EXPECT_EQ(a->poseSamples(), 2u);
    EXPECT_NEAR(pad->transform()->localEulerAngles().z, 36.0f, 1e-3f) << "4.1 s into a 1 s loop";
}

}  // namespace animtest
