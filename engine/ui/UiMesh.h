#pragma once
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {

// Geometry a UI graphic hands to the canvas: positions in the element's local rectangle space, texture
// coordinates with (0, 0) at the texture's bottom-left, and a colour multiplying the texels.
struct UiVertex {
    Vector2 position;
    Vector2 uv;
    Color color;
};

struct UiMesh {
    std::vector<UiVertex> vertices;
    std::vector<int> indices;

    void Clear() {
        vertices.clear();
        indices.clear();
    }
    bool empty() const { return indices.empty(); }
    int AddVertex(Vector2 position, Vector2 uv, Color color) {
        vertices.push_back({position, uv, color});
        return static_cast<int>(vertices.size()) - 1;
    }
    void AddTriangle(int a, int b, int c) {
        indices.push_back(a);
        indices.push_back(b);
        indices.push_back(c);
    }
    // An axis-aligned quad from min to max with texture coordinates uvMin to uvMax.
    void AddQuad(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, Color color) {
        int i = AddVertex(min, uvMin, color);
        AddVertex({min.x, max.y}, {uvMin.x, uvMax.y}, color);
        AddVertex(max, uvMax, color);
        AddVertex({max.x, min.y}, {uvMax.x, uvMin.y}, color);
        AddTriangle(i, i + 1, i + 2);
        AddTriangle(i, i + 2, i + 3);
    }
    // Area covered by the triangles (tests and sanity checks).
    float Area() const {
        float a = 0.0f;
        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
            Vector2 p = vertices[static_cast<size_t>(indices[i])].position;
            Vector2 q = vertices[static_cast<size_t>(indices[i + 1])].position;
            Vector2 r = vertices[static_cast<size_t>(indices[i + 2])].position;
            float cross = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
            a += (cross < 0.0f ? -cross : cross) * 0.5f;
        }
        return a;
    }
};

}  // namespace engine
