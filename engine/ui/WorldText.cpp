/*
 * Turns a label into textured quads and draws them with the camera's matrix. Render works out how
 * many pixels a local unit covers, BuildMesh picks a glyph scale from that and lays the text out
 * again only if its settings changed, and Render then moves the quads from local units to pixels.
 */
#include "engine/ui/WorldText.h"

#include <cmath>

#include "engine/reflect/Reflect.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"

namespace engine {

void WorldText::Reflect(TypeBuilder<WorldText>& t) {
    t.Base<Renderer>()
        .Field("text", &WorldText::text)
        .Field("font", &WorldText::font)
        .Field("fontSize", &WorldText::fontSize)
        .Field("characterSize", &WorldText::characterSize)
        .Field("anchor", &WorldText::anchor)
        .Field("alignment", &WorldText::alignment)
        .Field("lineSpacing", &WorldText::lineSpacing)
        .Field("richText", &WorldText::richText)
        .Field("color", &WorldText::color)
        .Method("SetText", &WorldText::SetText);
}

// The mesh is emptied first in every case, so a null result for missing text or an unusable scale
// leaves no old quads behind.
const Texture* WorldText::BuildMesh(float pixelsPerUnit, UiMesh& mesh) {
    mesh.Clear();
    if (text.empty() || !(characterSize > 0.0f) || !(pixelsPerUnit > 0.0f) || !std::isfinite(pixelsPerUnit)) {
        return nullptr;
    }
    float unitsPerFontUnit = characterSize * 0.1f;
    // Pixels per font unit on screen, rounded to quarter octaves so a zooming camera does not redraw glyphs
    // every frame.
    float want = unitsPerFontUnit * pixelsPerUnit;
    // For a want of 3, log2 is 1.585, which rounds to 1.5 and gives a scale of about 2.83.
    // Neighbouring steps differ by a factor of about 1.19.
    float scale = std::exp2(std::round(std::log2(want) * 4.0f) / 4.0f);
    // Keeps font size times scale at 512 or less: size 10 allows a scale up to 51.2.
    float maxScale = 512.0f / static_cast<float>(fontSize > 0 ? fontSize : 1);
    scale = std::min(std::max(scale, 1.0f / 16.0f), maxScale);

    TextSettings s;
    s.text = text;
    s.font = font ? font : Font::Default();
    s.fontSize = fontSize > 0 ? fontSize : 1;
    s.scale = scale;
    s.richText = richText;
    s.lineSpacing = std::isfinite(lineSpacing) ? lineSpacing : 1.0f;
    if (!built_ || !(s == layout_.settings())) {
        layout_.Build(s);
        built_ = true;
    }
    if (layout_.empty()) return nullptr;
    // Divides the glyph scale out again, so the rounding above changes sharpness but not size. At
    // character size 1 and scale 2, a layout 40 wide becomes 40 * 0.05 = 2 units.
    float upp = unitsPerFontUnit / scale;
    float w = static_cast<float>(layout_.width()) * upp;
    float h = static_cast<float>(layout_.height()) * upp;
    float x = -w * HorizontalFraction(anchor);
    // A fraction of 0 from the top gives y = -h, so the block hangs below the object; 0.5 centres
    // it.
    float y = -h * (1.0f - VerticalFractionFromTop(anchor));
    float align = alignment == Alignment::Left ? 0.0f : (alignment == Alignment::Center ? 0.5f : 1.0f);
    layout_.AppendQuads(mesh, x, y, w, h, align, 0.0f, upp, color, false);
    return layout_.texture().get();
}

void WorldText::Render(const RenderContext& context) {
    WorldPlacement place = PlacementOf(transform());
    Affine2D xf = context.worldToPixel * place.matrix;
    // The root of the area scale averages uneven stretching: factors 4 and 9 give 6. The absolute
    // value allows mirrored objects, and a flattened one gives 0, for which BuildMesh returns
    // null.
    float pixelsPerUnit = std::sqrt(std::fabs(xf.determinant()));
    UiMesh mesh;
    const Texture* texture = BuildMesh(pixelsPerUnit, mesh);
    if (!texture || mesh.empty()) return;
    std::vector<Vertex2D> vertices(mesh.vertices.size());
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        vertices[i] = {xf.Apply(mesh.vertices[i].position), mesh.vertices[i].uv, mesh.vertices[i].color};
    }
    Draw2D::DrawGeometry(vertices.data(), static_cast<int>(vertices.size()), mesh.indices.data(),
                         static_cast<int>(mesh.indices.size()), texture, drawMaterial());
}

}  // namespace engine
