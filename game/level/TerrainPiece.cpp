/*
 * Builds a piece of ground from its authored points, once, when the object awakes. Build turns the
 * points into the surface line, hands that line to the edge collider, then cuts it into runs and
 * makes a fill mesh and, given a material, a grass mesh for each, on child objects. Collider and
 * meshes share the one line, so what is drawn matches what is driven on. The three geometry
 * functions are static and work on their arguments alone. Later changes to the fields do not
 * rebuild anything.
 */
#include "game/level/TerrainPiece.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

using engine::Vector2;
using engine::Vector3;

void TerrainPiece::Reflect(engine::TypeBuilder<TerrainPiece>& t) {
    t.Field("points", &TerrainPiece::points)
        .Field("smooth", &TerrainPiece::smooth)
        .Field("step", &TerrainPiece::step)
        .Field("bottom", &TerrainPiece::bottom)
        .Field("fillMaterial", &TerrainPiece::fillMaterial)
        .Field("grassMaterial", &TerrainPiece::grassMaterial)
        .Field("fillTile", &TerrainPiece::fillTile)
        .Field("grassTile", &TerrainPiece::grassTile)
        .Field("grassAbove", &TerrainPiece::grassAbove)
        .Field("grassBelow", &TerrainPiece::grassBelow)
        .Field("segmentsPerMesh", &TerrainPiece::segmentsPerMesh)
        .Field("sortingLayerName", &TerrainPiece::sortingLayerName)
        .Field("sortingOrder", &TerrainPiece::sortingOrder);
}

std::vector<Vector2> TerrainPiece::SurfaceLine(const std::vector<Vector2>& points, bool smooth, float step) {
    // Two points make a straight line anyway. Writing the test as !(step > 0) also turns away NaN,
    // which would break the piece count below.
    if (!smooth || points.size() < 3 || !(step > 0.0f)) return points;
    std::vector<Vector2> out;
    out.push_back(points.front());
    // Knots lie apart by the square root of the distance, so points 4 apart are 2 apart in t. The
    // minimum of 1e-4 keeps the divisions below from dividing by zero when two points coincide.
    const size_t n = points.size();
    // Centripetal Catmull-Rom: it neither overshoots nor loops where long and short spans meet (a long flat
    // before a steep wall). The ends are extended by mirroring their neighbour.
    auto knot = [](float t, Vector2 a, Vector2 b) { return t + std::max(std::sqrt(Vector2::Distance(a, b)), 1e-4f); };
    for (size_t i = 0; i + 1 < n; ++i) {
        Vector2 p1 = points[i];
        Vector2 p2 = points[i + 1];
        // With p1 at (0, 0) and p2 at (4, 0), the missing neighbour of the first span becomes (-4,
        // 0).
        Vector2 p0 = i > 0 ? points[i - 1] : p1 * 2.0f - p2;
        Vector2 p3 = i + 2 < n ? points[i + 2] : p2 * 2.0f - p1;
        float t0 = 0.0f;
        float t1 = knot(t0, p0, p1);
        float t2 = knot(t1, p1, p2);
        float t3 = knot(t2, p2, p3);
        // Measured on the straight distance and rounded up: 2.5 with a step of 1 gives 3 pieces.
        // There is at least one, so coincident points still add their end.
        int pieces = std::max(1, static_cast<int>(std::ceil(Vector2::Distance(p1, p2) / step)));
        // Starts at 1 because the span's first point is already in the list, from the span before
        // or from the push above the loop.
        for (int k = 1; k <= pieces; ++k) {
            float t = t1 + (t2 - t1) * static_cast<float>(k) / static_cast<float>(pieces);
            // The curve point comes from repeated linear blending over the knots: three blends
            // between neighbouring points, two between those results, and a last one between t1
            // and t2.
            Vector2 a1 = p0 * ((t1 - t) / (t1 - t0)) + p1 * ((t - t0) / (t1 - t0));
            Vector2 a2 = p1 * ((t2 - t) / (t2 - t1)) + p2 * ((t - t1) / (t2 - t1));
            Vector2 a3 = p2 * ((t3 - t) / (t3 - t2)) + p3 * ((t - t2) / (t3 - t2));
            Vector2 b1 = a1 * ((t2 - t) / (t2 - t0)) + a2 * ((t - t0) / (t2 - t0));
            Vector2 b2 = a2 * ((t3 - t) / (t3 - t1)) + a3 * ((t - t1) / (t3 - t1));
            // The last piece takes p2 itself, so the line passes through the authored points
            // without rounding error.
            out.push_back(k == pieces ? p2 : b1 * ((t2 - t) / (t2 - t1)) + b2 * ((t - t1) / (t2 - t1)));
        }
    }
    return out;
}

// first and last are point indices, both included, with last cut to the end of the line. An empty
// line or a first beyond it gives an empty mesh. tile must not be zero.
std::shared_ptr<engine::Mesh> TerrainPiece::FillMesh(const std::vector<Vector2>& line, size_t first, size_t last,
                                                     float bottom, Vector2 origin, float tile) {
    std::vector<Vector3> vertices;
    std::vector<Vector2> uv;
    std::vector<int> triangles;
    // Adding the object's position makes the texture run on across neighbouring pieces instead of
    // restarting at each one.
    auto world = [&](Vector2 p) { return Vector2{(p.x + origin.x) / tile, (p.y + origin.y) / tile}; };
    auto mesh = std::make_shared<engine::Mesh>();
    if (line.empty() || first >= line.size()) return mesh;
    last = std::min(last, line.size() - 1);
    // Under the run's lowest point the fill is one quad, so the strips only reach down to that point: the rows
    // below it draw in one span each instead of one a strip. That takes a line that runs left to right, and the
    // whole run above the bottom; otherwise the strips go down to the bottom as they are.
    float floor = bottom;
    bool onward = true;
    // Heights 2, 5 and 3 over a bottom of -30 give a floor of 2: the strips stop at 2 and one quad
    // covers 2 down to -30.
    for (size_t i = first; i <= last; ++i) {
        floor = i == first ? line[i].y : std::min(floor, line[i].y);
        if (i > first && !(line[i].x > line[i - 1].x)) onward = false;
    }
    if (!onward || !(floor > bottom)) floor = bottom;
    auto add = [&](Vector2 p) {
        vertices.push_back({p.x, p.y, 0.0f});
        uv.push_back(world(p));
        return static_cast<int>(vertices.size()) - 1;
    };
    for (size_t i = first; i <= last; ++i) {
        const int top = add(line[i]);
        // Where the surface dips below the floor, the lower vertex stays on the surface, so the
        // column has no height instead of turning inside out.
        add({line[i].x, std::min(floor, line[i].y)});
        // Vertices come in pairs, upper then lower, so top - 2 and top - 1 are the previous pair.
        // The second point gives 0, 2, 1 and 1, 2, 3.
        if (i > first) triangles.insert(triangles.end(), {top - 2, top, top - 1, top - 1, top, top + 1});
    }
    // The quad uses the same world-based texture coordinates as the strips, so the pattern
    // continues over the seam. A single point has no width and gets none.
    if (floor > bottom && first < last) {
        const int a = add({line[first].x, floor});
        add({line[first].x, bottom});
        add({line[last].x, floor});
        add({line[last].x, bottom});
        triangles.insert(triangles.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
    }
    mesh->SetVertices(std::move(vertices));
    mesh->SetUVs(0, std::move(uv));
    mesh->SetTriangles(std::move(triangles));
    return mesh;
}

std::shared_ptr<engine::Mesh> TerrainPiece::GrassMesh(const std::vector<Vector2>& line, size_t first, size_t last,
                                                      float above, float below, float tile) {
    std::vector<Vector3> vertices;
    std::vector<Vector2> uv;
    std::vector<int> triangles;
    // The normal is the direction turned a quarter to the left, so it points up when the line runs
    // left to right: (1, 0) gives (0, 1). A line running the other way gets its grass underneath.
    auto normalOf = [&](size_t a, size_t b) {
        Vector2 d = (line[b] - line[a]).normalized();
        return Vector2{-d.y, d.x};
    };
    float distance = 0.0f;
    // Starts from the length before this run, so the grass texture continues from the previous
    // mesh.
    for (size_t i = 1; i <= first && i < line.size(); ++i) distance += Vector2::Distance(line[i - 1], line[i]);
    // Corners look at neighbours outside the run too. Two runs therefore compute the same vertices
    // at the point they share, and no gap opens. The line needs at least two points, which Build
    // checks.
    for (size_t i = first; i <= last && i < line.size(); ++i) {
        Vector2 n;
        if (i == 0) {
            n = normalOf(0, 1);
        } else if (i + 1 >= line.size()) {
            n = normalOf(i - 1, i);
        } else {
            Vector2 a = normalOf(i - 1, i);
            Vector2 b = normalOf(i, i + 1);
            Vector2 m = (a + b).normalized();
            // The mitre keeps the strip's thickness across the corner, within reason at sharp ones.
            float c = std::max(Vector2::Dot(m, a), 0.5f);
            // At a right angle the dot product is about 0.71, so n grows to about 1.41. The lower
            // limit of 0.5 stops it at twice the thickness.
            n = m * (1.0f / c);
        }
        if (i > first) distance += Vector2::Distance(line[i - 1], line[i]);
        Vector2 top = line[i] + n * above;
        Vector2 low = line[i] - n * below;
        vertices.push_back({top.x, top.y, 0.0f});
        vertices.push_back({low.x, low.y, 0.0f});
        uv.push_back({distance / tile, 1.0f});
        uv.push_back({distance / tile, 0.0f});
        if (i > first) {
            int a = static_cast<int>(vertices.size()) - 4;
            triangles.insert(triangles.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
        }
    }
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->SetVertices(std::move(vertices));
    mesh->SetUVs(0, std::move(uv));
    mesh->SetTriangles(std::move(triangles));
    return mesh;
}

void TerrainPiece::Awake() { Build(); }

// With fewer than two surface points it logs an error and leaves the object without new collider
// points or meshes. An edge collider already on the object is reused.
void TerrainPiece::Build() {
    surface_ = SurfaceLine(points, smooth, step);
    if (surface_.size() < 2) {
        engine::Log::Error("TerrainPiece on " + gameObject()->path() + ": points needs at least two points");
        return;
    }
    auto* edge = GetComponent<engine::EdgeCollider2D>();
    if (!edge) edge = gameObject()->AddComponent<engine::EdgeCollider2D>();
    edge->SetPoints(surface_);

    Vector3 p = transform()->position();
    const size_t segments = surface_.size() - 1;
    // At least 1, or the loop below would not advance.
    const size_t run = static_cast<size_t>(std::max(1, segmentsPerMesh));
    auto addPart = [&](const std::string& name, std::shared_ptr<engine::Mesh> mesh,
                       const std::shared_ptr<engine::Material>& material, int order) {
        engine::GameObject* part = engine::GameObject::Create(name, transform());
        part->SetLayer(gameObject()->layer());
        part->AddComponent<engine::MeshFilter>()->SetSharedMesh(std::move(mesh));
        auto* renderer = part->AddComponent<engine::MeshRenderer>();
        renderer->SetSharedMaterial(material);
        renderer->sortingLayerName = sortingLayerName;
        renderer->sortingOrder = order;
    };
    // 50 segments in runs of 24 give 0 to 24, 24 to 48 and 48 to 50; neighbouring runs share their
    // border point.
    for (size_t first = 0, k = 0; first < segments; first += run, ++k) {
        size_t last = std::min(first + run, segments);
        addPart("Fill " + std::to_string(k), FillMesh(surface_, first, last, bottom, {p.x, p.y}, fillTile),
                fillMaterial, sortingOrder);
        // The grass is one sorting order higher, so it draws over the fill.
        if (grassMaterial) {
            addPart("Grass " + std::to_string(k), GrassMesh(surface_, first, last, grassAbove, grassBelow, grassTile),
                    grassMaterial, sortingOrder + 1);
        }
    }
}
