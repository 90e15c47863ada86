/*
 * Tests a background quad that scales itself to the camera's view and takes its texture
 * coordinates from world positions. The fixture hangs a one-unit quad under an orthographic
 * camera, and Add attaches the component with its sorting fields already set. After each change of
 * camera position or zoom a frame has to run before the scale, coordinates or rescale count are
 * read.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/UiFixture.h"
#include "framework/ui/TiledBackground.h"

using engine::GameObject;
using engine::Vector2;
using OrvandiLib::UI::TiledBackground;

namespace {

class TiledBackgroundTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        GameObject* camGo = GameObject::Create("Main Camera");
        camGo->SetTag("MainCamera");
        camGo->transform()->SetPosition({10, 4, -10});
        cam_ = camGo->AddComponent<engine::Camera>();
        cam_->orthographicSize = 5.0f;
        // The orthographic size is half the view's height, so size 5 at aspect 2 shows 20 x 10
        // world units.
        cam_->SetAspect(2.0f);
        quad_ = GameObject::Create("Tiles", camGo->transform());
        quad_->transform()->SetLocalPosition({0, 0, 10});
        auto mesh = std::make_shared<engine::Mesh>();
        // The corners lie half a unit from the centre, so the quad's scale equals its size in
        // world units.
        mesh->SetVertices(std::vector<Vector2>{{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}});
        mesh->SetTriangles({0, 2, 1, 1, 2, 3});
        quad_->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
        shared_ = mesh;
        renderer_ = quad_->AddComponent<engine::MeshRenderer>();
    }
    TiledBackground* Add(const std::string& layer) {
        quad_->SetActive(false);  // the fields are authored before it wakes
        auto* t = quad_->AddComponent<TiledBackground>();
        t->sortingLayer = layer;
        t->sortingOrder = -5;
        quad_->SetActive(true);
        return t;
    }
    static void ExpectUVs(const std::vector<Vector2>& got, const std::vector<Vector2>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_NEAR(got[i].x, want[i].x, 1e-4f) << i;
            EXPECT_NEAR(got[i].y, want[i].y, 1e-4f) << i;
        }
    }
    engine::Camera* cam_ = nullptr;
    GameObject* quad_ = nullptr;
    engine::MeshRenderer* renderer_ = nullptr;
    std::shared_ptr<engine::Mesh> shared_;
};

TEST_F(TiledBackgroundTest, CoversOneAndAHalfViewsWithWorldTextureCoordinates) {
    auto* t = Add("Background");
    Frames(1);
    // One and a half times the 20 x 10 view is 30 x 15.
    EXPECT_EQ(t->imageScale(), (Vector2{30, 15}));
    EXPECT_EQ(quad_->transform()->localScale().x, 30.0f);
    EXPECT_EQ(quad_->transform()->localScale().y, 15.0f);
    // Centre (10, 4): the quad spans x −5…25 and y −3.5…11.5.
    const std::vector<Vector2> want{{-5, -3.5f}, {25, -3.5f}, {-5, 11.5f}, {25, 11.5f}};
    ExpectUVs(t->uvs(), want);
    // The coordinates go into the mesh that the filter draws, while the shared one stays without
    // any, so other users of the same asset are not changed.
    const auto* filter = quad_->GetComponent<engine::MeshFilter>();
    ExpectUVs(filter->drawMesh()->uv(), want);
    EXPECT_TRUE(shared_->uv().empty()) << "the shared mesh asset is left alone";
    EXPECT_EQ(renderer_->sortingLayerName, "Background");
    EXPECT_EQ(renderer_->sortingOrder, -5);
}

TEST_F(TiledBackgroundTest, RescalesOnlyWhenTheZoomChanges) {
    auto* t = Add("");
    Frames(3);
    EXPECT_EQ(t->rescaleCount(), 1);
    cam_->transform()->SetPosition({13, 4, -10});
    Frames(1);
    EXPECT_EQ(t->rescaleCount(), 1);
    // With the camera at x 13 and a width of 30, the left edge lies at 13 - 15 = -2. The
    // coordinates follow the move although nothing is rescaled.
    EXPECT_NEAR(t->uvs()[0].x, -2.0f, 1e-4f) << "the texture stays put in the world while the quad moves";
    cam_->orthographicSize = 6.0f;
    Frames(1);
    EXPECT_EQ(t->rescaleCount(), 2);
    // Size 6 shows 24 x 12, and one and a half times that is 36 x 18.
    EXPECT_EQ(t->imageScale(), (Vector2{36, 18}));
    EXPECT_EQ(renderer_->sortingLayerName, "Default") << "a blank layer name is not applied";
}

TEST_F(TiledBackgroundTest, WhiteSpaceLayerIsNotApplied) {
    Add("  \t");
    Frames(1);
    EXPECT_EQ(renderer_->sortingLayerName, "Default");
    // Add asked for order -5, yet it stays 0: a blank layer name holds back the sorting order as
    // well.
    EXPECT_EQ(renderer_->sortingOrder, 0);
}

}  // namespace
