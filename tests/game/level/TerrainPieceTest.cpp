#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "game/level/TerrainPiece.h"

using engine::Vector2;

namespace {

class TerrainPieceTest : public level_test::LevelTest {};

TEST_F(TerrainPieceTest, ASmoothLinePassesThroughEveryControlPointInShortPieces) {
    std::vector<Vector2> points{{0, 0}, {10, 4}, {20, 0}, {24, 1}};
    auto line = TerrainPiece::SurfaceLine(points, true, 1.0f);
    ASSERT_GT(line.size(), 24u);
    for (Vector2 p : points) {
        bool found = false;
        for (Vector2 q : line) found = found || Vector2::Distance(p, q) < 1e-4f;
        EXPECT_TRUE(found) << p.x;
    }
    for (size_t i = 1; i < line.size(); ++i) EXPECT_LT(Vector2::Distance(line[i - 1], line[i]), 1.5f);
    EXPECT_EQ(TerrainPiece::SurfaceLine(points, false, 1.0f), points) << "corners stay corners";
}

TEST_F(TerrainPieceTest, TheGroundIsSolidAlongTheLineAndDrawnInRuns) {
    engine::GameObject* go = engine::GameObject::Create("Hill");
    go->SetActive(false);
    go->SetTag("Ground");
    go->transform()->SetPosition({100.0f, 0.0f, 0.0f});
    auto* piece = go->AddComponent<TerrainPiece>();
    piece->points = {{0, 0}, {30, 6}, {60, 0}};
    piece->smooth = true;
    piece->segmentsPerMesh = 10;
    piece->grassMaterial = engine::Material::Create();
    go->SetActive(true);
    Step(1);

    auto* edge = go->GetComponent<engine::EdgeCollider2D>();
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->points(), piece->surface());
    auto hit = engine::Physics2D::Raycast({130.0f, 20.0f}, {0.0f, -1.0f}, 40.0f);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit.point.y, 6.0f, 0.05f) << "the top of the hill";
    EXPECT_EQ(hit.collider->gameObject(), go);

    size_t segments = piece->surface().size() - 1;
    size_t runs = (segments + 9) / 10;
    ASSERT_EQ(static_cast<size_t>(go->transform()->childCount()), runs * 2) << "fill and grass for each run";
    auto* fill = go->transform()->GetChild(0)->gameObject()->GetComponent<engine::MeshFilter>();
    const engine::Mesh* mesh = fill->drawMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->triangles().size(), 10u * 6u);
    EXPECT_FLOAT_EQ(mesh->bounds().y, piece->bottom);
    EXPECT_FLOAT_EQ(mesh->uv()[0].x, 100.0f / piece->fillTile) << "the texture lines up across pieces";
}

}  // namespace
