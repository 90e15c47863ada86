/*
 * Checks two ways of making scenery lag behind the camera. ParallaxElement moves its own
 * transform, so those tests move the camera between frames and compare positions.
 * ParallaxBackground leaves its images where they are and writes factor, direction and offset into
 * a material per image, so those tests read material properties back. Both kinds start from the
 * same tagged camera, and the background tests add a canvas through Build.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/ui/UiFixture.h"
#include "framework/parallax/ParallaxBackground.h"
#include "framework/parallax/ParallaxElement.h"

using engine::GameObject;
using engine::Vector3;
using OrvandiLib::Parallax::ParallaxBackground;
using OrvandiLib::Parallax::ParallaxElement;

namespace {

// The camera is made after the base set-up, so it lives in the scene the test runs in. The tag
// marks it as the main camera, and MoveCamera keeps it at z = -10.
class ParallaxTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        camera_ = GameObject::Create("Main Camera");
        camera_->SetTag("MainCamera");
        camera_->AddComponent<engine::Camera>();
    }
    void MoveCamera(float x, float y) { camera_->transform()->SetPosition({x, y, -10}); }
    GameObject* camera_ = nullptr;
};

// On each axis the expected place is camera end + offset - camera travel * factor * direction. The
// travel is (10, 4) and the offset (0.5, 0), so a factor of 0.5 gives x = 12 + 0.5 - 5 = 7.5 and y
// = 7 - 2 = 5.
struct FollowCase {
    float factor;
    engine::Vector2 direction;
    engine::Vector2 expected;  // after the camera moves from (2, 3) to (12, 7)
};

TEST_F(ParallaxTest, ElementFollowsTheWorldByItsFactor) {
    const FollowCase cases[] = {
        {1.0f, {1, 1}, {2.5f, 3.0f}},    // pinned to the world, plus the offset
        {0.5f, {1, 1}, {7.5f, 5.0f}},    // half as far as the camera
        {0.0f, {1, 1}, {12.5f, 7.0f}},   // rides with the camera
        {1.0f, {1, 0}, {2.5f, 7.0f}},    // pinned along x only
    };
    for (const FollowCase& c : cases) {
        // The previous case left the camera at (12, 7), so it goes back before a new element is
        // made.
        MoveCamera(2, 3);
        GameObject* go = GameObject::Create("Sun");
        go->transform()->SetPosition({2, 3, 4});
        auto* e = go->AddComponent<ParallaxElement>();
        e->factor = c.factor;
        e->direction = c.direction;
        e->offset = {0.5f, 0.0f};
        // Updates the element once with the camera still at (2, 3), so the move that follows
        // counts as travel.
        Frames(1);
        MoveCamera(12, 7);
        Frames(1);
        const Vector3 p = go->transform()->position();
        EXPECT_NEAR(p.x, c.expected.x, 1e-4f) << c.factor;
        EXPECT_NEAR(p.y, c.expected.y, 1e-4f) << c.factor;
        // The object was placed at z = 4, so 0 shows that the element sets z itself.
        EXPECT_EQ(p.z, 0.0f);
        engine::DestroyImmediate(go);
    }
}

TEST_F(ParallaxTest, FixedElementMovesOnlyInPhysicsSteps) {
    MoveCamera(0, 0);
    GameObject* go = GameObject::Create("Layer");
    auto* e = go->AddComponent<ParallaxElement>();
    e->factor = 0.0f;
    e->updateMode = ParallaxElement::UpdateMode::Fixed;
    Frames(1);
    MoveCamera(4, 0);
    engine::Time::SetTimeScale(0.0f);  // no physics steps
    // Frames still run at time scale 0. An element that updated per frame would have reached 4
    // here.
    Frames(2);
    EXPECT_EQ(go->transform()->position().x, 0.0f);
    engine::Time::SetTimeScale(1.0f);
    // A factor of 0 rides with the camera, so once physics steps run again x catches up to the
    // camera's 4.
    Frames(2);
    EXPECT_EQ(go->transform()->position().x, 4.0f);
}

class ParallaxBackgroundTest : public ParallaxTest {
protected:
    // Three images under one canvas, all sharing one material; the third is switched off.
    void Build(size_t layers) {
        canvas_ = MakeCanvas("Background");
        // Added before the images and the layer data exist, so the component can't count on either
        // at the moment it is added. Tests call Build first and run a frame afterwards.
        bg_ = canvas_->gameObject()->AddComponent<ParallaxBackground>();
        shared_ = engine::Material::Create("Sprites/Parallax");
        for (const char* name : {"Sky", "Mountains", "Hidden"}) {
            auto* rect = MakeRect(name, canvas_, {0, 0}, {1, 1}, {0, 0}, {0, 0});
            auto* image = rect->gameObject()->AddComponent<engine::Image>();
            image->SetMaterial(shared_);
            images_.push_back(image);
        }
        images_[2]->gameObject()->SetActive(false);
        // The number of layers is the caller's choice and may differ from the two active images.
        // Values depend on the index so that mixed-up layers show: the second one gets factor 0.2
        // and offset (0.25, 1).
        for (size_t i = 0; i < layers; ++i) {
            ParallaxBackground::ParallaxLayer l;
            l.factor = 0.1f * static_cast<float>(i + 1);
            l.direction = {1, 0.5f};
            l.offset = {0.25f, static_cast<float>(i)};
            bg_->layerData.push_back(l);
        }
    }
    engine::Canvas* canvas_ = nullptr;
    ParallaxBackground* bg_ = nullptr;
    std::shared_ptr<engine::Material> shared_;
    // Plain pointers to objects the canvas holds. Whoever destroys the canvas has to clear this
    // list before building again.
    std::vector<engine::Image*> images_;
};

TEST_F(ParallaxBackgroundTest, FeedsEachActiveImageItsOwnLayerValues) {
    Build(2);
    Frames(1);
    ASSERT_EQ(bg_->parallaxLayers().size(), 2u);
    // Each active image must have a material of its own. With the shared one, the second layer's
    // values would overwrite the first's.
    EXPECT_NE(images_[0]->material(), shared_);
    EXPECT_NE(images_[0]->material(), images_[1]->material());
    EXPECT_EQ(images_[2]->material(), shared_) << "an inactive image is not a layer";
    for (size_t i = 0; i < 2; ++i) {
        const engine::Material& m = *images_[i]->material();
        EXPECT_FLOAT_EQ(m.GetFloat("_Factor"), 0.1f * static_cast<float>(i + 1));
        const engine::Vector4 dir = m.GetVector("_Direction");
        EXPECT_EQ(dir.x, 1.0f);
        EXPECT_EQ(dir.y, 0.5f);
        EXPECT_EQ(m.GetVector("_Offset").y, static_cast<float>(i));
    }
    // The values went into the images' own materials and left the shared one untouched.
    EXPECT_FALSE(shared_->HasProperty("_Factor"));
}

TEST_F(ParallaxBackgroundTest, ALayerListThatDoesNotMatchTheImagesMovesNothing) {
    // One entry too few and one too many for two active images. Three would match if the hidden
    // image were counted, so this pins down that it isn't.
    for (size_t layers : {1u, 3u}) {
        // Made anew for each pass, so the error count starts at zero.
        engine::LogCapture log;
        Build(layers);
        Frames(3);
        // Three frames but one error: the mismatch is reported once, not every frame.
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 1) << layers;
        EXPECT_TRUE(log.Contains("ParallaxBackground on Background: layerData has " + std::to_string(layers) +
                                 " entries for 2 images"));
        EXPECT_FALSE(images_[0]->material()->HasProperty("_Factor"));
        engine::DestroyImmediate(canvas_->gameObject());
        images_.clear();
    }
}

}  // namespace
