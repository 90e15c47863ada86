/*
 * Holds what renderers have in common: placing an object in the world, sorting layers, materials
 * and registration. A renderer is in the render system's list while enabled, and its destructor
 * takes it out in any case. PlacementOf flattens the transform chain into the 2D map and depth
 * that drawing and sorting use.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <set>

#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/runtime/ProjectSettings.h"

namespace engine {

Vector4 MappedBounds(const Matrix2D& map, const Vector4& rect) {
    // All four corners are needed, since a turn or mirror can swap the extremes: mirroring x on
    // (1, 0, 3, 2) gives (-3, 0, -1, 2).
    Vector2 c[4] = {map.Apply({rect.x, rect.y}), map.Apply({rect.z, rect.y}), map.Apply({rect.z, rect.w}),
                    map.Apply({rect.x, rect.w})};
    Vector4 out = {c[0].x, c[0].y, c[0].x, c[0].y};
    for (const Vector2& p : c) {
        out.x = std::min(out.x, p.x);
        out.y = std::min(out.y, p.y);
        out.z = std::max(out.z, p.x);
        out.w = std::max(out.w, p.y);
    }
    return out;
}

WorldPlacement PlacementOf(const Transform* t) {
    // 3x4 matrices composed from the root down; only the x, y rows and the depth are kept.
    float m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    const Transform* chain[64];
    int n = 0;
    // Collected from the object upwards, at most 64 levels, then applied in reverse so that
    // parents come first.
    for (const Transform* p = t; p && n < 64; p = p->parent()) chain[n++] = p;
    for (int i = n - 1; i >= 0; --i) {
        const Transform* tr = chain[i];
        Quaternion q = tr->localRotation();
        Vector3 s = tr->localScale(), p = tr->localPosition();
        Vector3 cx = q * Vector3{s.x, 0, 0}, cy = q * Vector3{0, s.y, 0}, cz = q * Vector3{0, 0, s.z};
        float l[3][4] = {{cx.x, cy.x, cz.x, p.x}, {cx.y, cy.y, cz.y, p.y}, {cx.z, cy.z, cz.z, p.z}};
        float r[3][4];
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 4; ++col) {
                // The fourth row of each matrix is taken as 0, 0, 0, 1, so the parent's offset
                // enters only in the last column.
                r[row][col] = m[row][0] * l[0][col] + m[row][1] * l[1][col] + m[row][2] * l[2][col] +
                              (col == 3 ? m[row][3] : 0.0f);
            }
        }
        std::copy(&r[0][0], &r[0][0] + 12, &m[0][0]);
    }
    WorldPlacement w;
    // The z axis column is dropped, yet a child's z offset still counts: under a parent turned 90
    // degrees about y it has become an x offset.
    w.matrix = {m[0][0], m[1][0], m[0][1], m[1][1], m[0][3], m[1][3]};
    w.z = m[2][3];
    return w;
}

Renderer::~Renderer() { RenderSystem::Get().Unregister(this); }

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    material_ = std::move(material);
    // The next call of material() will copy again, leaving the newly shared material untouched.
    ownsMaterial_ = false;
}

Material* Renderer::material() {
    if (!ownsMaterial_) {
        material_ = material_ ? std::make_shared<Material>(*material_) : Material::Create();
        ownsMaterial_ = true;
    }
    return material_.get();
}

int Renderer::sortingLayerIndex() const {
    const auto& layers = ProjectSettings::sortingLayers();
    for (size_t i = 0; i < layers.size(); ++i) {
        if (layers[i] == sortingLayerName) return static_cast<int>(i);
    }
    static std::set<std::string> reported;
    // insert reports true only for a new name, so each unknown layer is logged once and not every
    // frame.
    if (reported.insert(sortingLayerName).second) {
        Log::Warning("Unknown sorting layer \"" + sortingLayerName + "\" on " + gameObject()->path() +
                     "; it draws in Default");
    }
    for (size_t i = 0; i < layers.size(); ++i) {
        if (layers[i] == "Default") return static_cast<int>(i);
    }
    // Reached when the project has no "Default" layer either; the renderer then sorts with the
    // first layer.
    return 0;
}

void Renderer::OnEnable() { RenderSystem::Get().Register(this); }
void Renderer::OnDisable() { RenderSystem::Get().Unregister(this); }

void Renderer::Reflect(TypeBuilder<Renderer>& t) {
    t.Field("sortingLayerName", &Renderer::sortingLayerName)
        .Field("sortingOrder", &Renderer::sortingOrder)
        .Field("material", &Renderer::material_);
}

}  // namespace engine
