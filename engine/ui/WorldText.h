#pragma once
#include <memory>
#include <string>

#include "engine/math/Color.h"
#include "engine/render/Renderer.h"
#include "engine/ui/TextAnchor.h"
#include "engine/ui/TextLayout.h"

namespace engine {

class Font;

// A text label in the world, drawn by cameras like a sprite (sorting layer and order). One font unit is
// characterSize / 10 world units, so size 10 at character size 1 is one unit tall. The anchor says which
// point of the text block sits at the object; the alignment lines its lines up inside the block. Glyphs are
// redrawn only when the text changes or the on-screen size moves by more than a small step.
class WorldText : public Renderer {
public:
    enum class Alignment { Left, Center, Right };

    static void Reflect(TypeBuilder<WorldText>& t);

    std::string text;
    std::shared_ptr<Font> font;  // none: the default font
    int fontSize = 10;
    float characterSize = 1.0f;
    TextAnchor anchor = TextAnchor::MiddleCenter;
    Alignment alignment = Alignment::Center;
    float lineSpacing = 1.0f;
    bool richText = true;
    Color color = Color::white();

    void SetText(std::string t) { text = std::move(t); }

    void Render(const RenderContext& context) override;

    // The block's quads in local units for a given on-screen scale (pixels per local unit); the texture they
    // sample. For tests and for the renderer.
    const Texture* BuildMesh(float pixelsPerUnit, UiMesh& mesh);
    const TextLayout& layout() const { return layout_; }

private:
    TextLayout layout_;
    bool built_ = false;
};

}  // namespace engine

BRAMBLIX_ENUM_NAMES(engine::WorldText::Alignment, "Left", "Center", "Right");
