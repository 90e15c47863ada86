/*
 * Tests the ground shape built from a list of points, first as plain geometry and then as a live
 * object. One test checks the line through the control points, one switches on a whole piece and
 * probes its collider, a ray hit and its child meshes, and the last samples a fill mesh point by
 * point. The first and last call static functions of TerrainPiece and create no game object, while
 * the middle one sets every field before it activates the object and steps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "LevelFixture.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "game/level/TerrainPiece.h"

using engine::Vector2;
using engine::Vector3;

namespace {

class TerrainPieceTest : public level_test::LevelTest {};

TEST_F(TerrainPieceTest, ASmoothLinePassesThroughEveryControlPointInShortPieces) {
    std::vector<Vector2> points{{0, 0}, {10, 4}, {20, 0}, {24, 1}};
    // The straight distances between the points add up to about 25.7, so pieces about one unit
    // long need more than 24 points. The 1.5 limit further down leaves room for pieces that come
    // out a little longer than the spacing asked for.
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
    // Kept inactive while the fields are filled in, so whatever the piece builds once it is active
    // sees the final values.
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
    // World x 130 is the object's x of 100 plus the middle point's 30, and the ray from y 20
    // reaches down to -20, well past the expected hit at 6.
    auto hit = engine::Physics2D::Raycast({130.0f, 20.0f}, {0.0f, -1.0f}, 40.0f);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit.point.y, 6.0f, 0.05f) << "the top of the hill";
    EXPECT_EQ(hit.collider->gameObject(), go);

    size_t segments = piece->surface().size() - 1;
    // Rounds up, so a shorter last run still counts: 25 segments give (25 + 9) / 10 = 3 runs and 6
    // children.
    size_t runs = (segments + 9) / 10;
    ASSERT_EQ(static_cast<size_t>(go->transform()->childCount()), runs * 2) << "fill and grass for each run";
    auto* fill = go->transform()->GetChild(0)->gameObject()->GetComponent<engine::MeshFilter>();
    const engine::Mesh* mesh = fill->drawMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->triangles().size(), 10u * 6u + 6u) << "ten strips and the quad under them";
    EXPECT_FLOAT_EQ(mesh->bounds().y, piece->bottom);
    EXPECT_FLOAT_EQ(mesh->uv()[0].x, 100.0f / piece->fillTile) << "the texture lines up across pieces";
}

// The fill covers the ground between the line and the bottom once, wherever the strips stop and the quad under
// the run's lowest point starts, with the texture laid by world position at every corner.
TEST_F(TerrainPieceTest, TheFillCoversTheGroundUnderTheLineOnce) {
    struct Case {
        const char* name;
        std::vector<Vector2> line;
        float bottom;
        bool quadUnder;  // the strips stop at the lowest point, a quad fills the rest
    };
    // The pit's lowest point, -8.5, lies above its bottom of -40, which leaves a rest for the
    // quad. The dip reaches -12, below its bottom of -10, so no quad is expected.
    const Case cases[] = {
        {"hills", {{0, 0}, {5, 3}, {10, 1}, {15, 4}, {21, 2.5f}}, -10.0f, true},
        {"a pit with steep walls", {{0, 0}, {0.3f, -8.5f}, {13.7f, -8.5f}, {14, -1.5f}}, -40.0f, true},
        {"a dip below the bottom", {{0, 0}, {5, -12}, {10, 0}}, -10.0f, false},
        {"a line that turns back", {{0, 0}, {5, 2}, {4, 4}, {10, 0}}, -10.0f, false},
    };
    // An origin away from zero makes a texture laid by local position fail: the corner at (0, 0)
    // must get u = 100 / 2.56 = 39.0625.
    const Vector2 origin{100.0f, -3.0f};
    const float tile = 2.56f;
    for (const Case& c : cases) {
        const size_t segments = c.line.size() - 1;
        auto mesh = TerrainPiece::FillMesh(c.line, 0, segments, c.bottom, origin, tile);
        const auto& v = mesh->vertices();
        const auto& uv = mesh->uv();
        const auto& t = mesh->triangles();
        // Two triangles, six indices, for each segment: the hills have 4 segments, so 24 indices
        // and 6 more for the quad.
        EXPECT_EQ(t.size(), segments * 6 + (c.quadUnder ? 6 : 0)) << c.name;
        ASSERT_EQ(uv.size(), v.size()) << c.name;
        for (size_t i = 0; i < v.size(); ++i) {
            EXPECT_FLOAT_EQ(uv[i].x, (v[i].x + origin.x) / tile) << c.name << ", corner " << i;
            EXPECT_FLOAT_EQ(uv[i].y, (v[i].y + origin.y) / tile) << c.name << ", corner " << i;
        }
        // Compares pointers and not text, which works because c refers to an element of cases.
        if (c.name == cases[3].name) continue;  // no "under" to speak of where the line folds over itself
        // The line, and the lower edge of the ground: the bottom, or the line itself where it runs below it.
        auto at = [&](float x, bool low) {
            for (size_t i = 0; i + 1 < c.line.size(); ++i) {
                Vector2 a = c.line[i], b = c.line[i + 1];
                // The two ends are lowered, not the point at x, so the lower edge stays straight
                // within a segment. In the dip it slopes from -10 at x 0 to -12 at x 5; at x 2.5
                // the ground lies between -11 and the line at -6.
                if (low) a.y = std::min(a.y, c.bottom), b.y = std::min(b.y, c.bottom);
                if (x >= a.x && x <= b.x) return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
            }
            return -1e9f;
        };
        auto inside = [&](Vector2 p, size_t k) {
            const Vector3 a = v[static_cast<size_t>(t[k])], b = v[static_cast<size_t>(t[k + 1])],
                          q = v[static_cast<size_t>(t[k + 2])];
            auto side = [&](Vector3 e0, Vector3 e1) { return (e1.x - e0.x) * (p.y - e0.y) - (e1.y - e0.y) * (p.x - e0.x); };
            const float s0 = side(a, b), s1 = side(b, q), s2 = side(q, a);
            // Accepts either winding. A point exactly on an edge counts as outside, so triangles
            // that share an edge do not both claim it.
            return (s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0);
        };
        const float x0 = c.line.front().x, x1 = c.line.back().x;
        int wrong = 0, filled = 0;
        // The uneven offsets and steps help keep samples off the corners and shared edges, where
        // the strict test would count no triangle.
        for (float x = x0 + 0.0137f; x < x1; x += 0.173f) {
            const float top = at(x, false), low = at(x, true);
            for (float y = c.bottom - 4.0f + 0.0071f; y < 6.0f; y += 0.219f) {
                if (std::fabs(y - top) < 0.01f || std::fabs(y - low) < 0.01f) continue;  // on the outline
                const bool ground = y < top && y > low;
                int covering = 0;
                for (size_t k = 0; k + 2 < t.size(); k += 3) covering += inside({x, y}, k) ? 1 : 0;
                // A sample in the ground must be covered exactly once and one in the air not at
                // all, so an overlap counts as wrong just as a hole does.
                wrong += covering != (ground ? 1 : 0) ? 1 : 0;
                filled += covering;
            }
        }
        EXPECT_EQ(wrong, 0) << c.name << ": points covered twice, or ground left out, or air filled";
        // Without this, a grid of samples that missed the ground altogether could still report
        // nothing wrong.
        EXPECT_GT(filled, 500) << c.name;
    }
}

}  // namespace
