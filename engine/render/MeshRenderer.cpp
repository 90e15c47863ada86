/*
 * Turns the mesh of the object's MeshFilter into one Draw2D geometry call. Render maps the
 * vertices to pixels on the CPU, fills in missing texture coordinates and colours, and passes the
 * index list on unchanged. WorldBounds maps the mesh's cached local rectangle.
 */
#include "engine/render/MeshRenderer.h"

#include <vector>

#include "engine/object/GameObject.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Texture.h"

namespace engine {

bool MeshRenderer::WorldBounds(Vector4& out) const {
    MeshFilter* filter = GetComponent<MeshFilter>();
    const Mesh* mesh = filter ? filter->drawMesh() : nullptr;
    if (!mesh || mesh->vertices().empty()) {
        // An absent or empty mesh still returns true, with a zero rectangle.
        out = {};
        return true;
    }
    out = MappedBounds(LocalToWorld(), mesh->bounds());
    return true;
}

void MeshRenderer::Render(const RenderContext& context) {
    MeshFilter* filter = GetComponent<MeshFilter>();
    const Mesh* mesh = filter ? filter->drawMesh() : nullptr;
    if (!mesh || mesh->triangles().size() < 3 || mesh->vertices().empty()) return;
    const Material* mat = drawMaterial();
    std::shared_ptr<Texture> texture = mat ? mat->mainTexture() : nullptr;
    Matrix2D xf = LocalToPixel(context);
    const auto& verts = mesh->vertices();
    const auto& uv = mesh->uv();
    const auto& colors = mesh->colors();
    std::vector<Vertex2D> out(verts.size());
    for (size_t i = 0; i < verts.size(); ++i) {
        out[i].position = xf.Apply({verts[i].x, verts[i].y});
        // uv and colors may be shorter than the vertex list: with 4 vertices and 2 colours,
        // vertices 2 and 3 get white times the renderer's color.
        out[i].uv = i < uv.size() ? uv[i] : Vector2{};
        out[i].color = (i < colors.size() ? colors[i] : Color::white()) * color;
    }
    const auto& tris = mesh->triangles();
    Draw2D::DrawGeometry(out.data(), static_cast<int>(out.size()), tris.data(), static_cast<int>(tris.size()),
                         texture.get(), mat, BlendMode::Alpha, true);
}

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) { t.Base<Renderer>().Field("color", &MeshRenderer::color); }

}  // namespace engine
