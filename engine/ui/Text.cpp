/*
 * Feeds a label's fields to a TextLayout and hands its quads and glyph texture to the graphic.
 * Setters only store values; a change is noticed when layout() compares fresh settings with those
 * last built, so mesh and texture may be asked for in either order. A second layout, unwrapped,
 * serves the preferred sizes.
 */
#include "engine/ui/Text.h"

#include <cmath>

#include "engine/object/GameObject.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"

namespace engine {

void Text::Reflect(TypeBuilder<Text>& t) {
    t.Base<Graphic>()
        .Field("text", &Text::text_)
        .Field("font", &Text::font_)
        .Field("fontSize", &Text::fontSize_)
        .Field("fontStyle", &Text::fontStyle_)
        .Field("alignment", &Text::alignment_)
        .Field("lineSpacing", &Text::lineSpacing_)
        .Field("supportRichText", &Text::supportRichText_)
        .Field("horizontalOverflow", &Text::horizontalOverflow_)
        .Field("verticalOverflow", &Text::verticalOverflow_)
        .Method("SetText", static_cast<void (Text::*)(std::string)>(&Text::SetText));
}

Text::Text() { color_ = Color{0.196f, 0.196f, 0.196f, 1.0f}; }

std::shared_ptr<Font> Text::font() const { return font_ ? font_ : Font::Default(); }

float Text::Scale() const {
    Canvas* c = canvas();
    float s = c ? c->rootCanvas()->scaleFactor() : 1.0f;
    // Callers divide by this, so zero and non-finite scales become 1.
    return s > 0.0f && std::isfinite(s) ? s : 1.0f;
}

TextSettings Text::CurrentSettings(bool forPreferred) const {
    TextSettings s;
    s.text = text_;
    s.font = font();
    s.fontSize = fontSize_ > 0 ? fontSize_ : 1;
    s.scale = Scale();
    s.bold = fontStyle_ == FontStyle::Bold || fontStyle_ == FontStyle::BoldAndItalic;
    s.italic = fontStyle_ == FontStyle::Italic || fontStyle_ == FontStyle::BoldAndItalic;
    s.richText = supportRichText_;
    // A NaN here would also make the settings unequal to themselves and force a rebuild on each
    // call.
    s.lineSpacing = std::isfinite(lineSpacing_) ? lineSpacing_ : 1.0f;
    s.wrapWidth = 0;
    if (!forPreferred && horizontalOverflow_ == HorizontalWrapMode::Wrap) {
        RectTransform* rt = rectTransform();
        float w = rt ? rt->rect().width * s.scale : 0.0f;
        // A zero or negative width still wraps: one word to a line.
        s.wrapWidth = w >= 1.0f && std::isfinite(w) ? static_cast<int>(std::floor(w + 0.001f)) : 1;
    }
    return s;
}

TextLayout& Text::layout() {
    TextSettings s = CurrentSettings(false);
    // Colour and alignment are not in the settings, so changing them keeps the layout.
    if (!built_ || !(s == layout_.settings())) {
        layout_.Build(s);
        built_ = true;
    }
    return layout_;
}

void Text::PopulateMesh(UiMesh& mesh) {
    mesh.Clear();
    RectTransform* rt = rectTransform();
    if (!rt || text_.empty()) return;
    TextLayout& l = layout();
    if (l.empty()) return;
    Rect r = rt->rect();
    // Local units per pixel: at scale 2 each pixel covers 0.5.
    float upp = 1.0f / l.settings().scale;
    l.AppendQuads(mesh, r.x, r.y, r.width, r.height, HorizontalFraction(alignment_), VerticalFractionFromTop(alignment_),
                  upp, color_, verticalOverflow_ == VerticalWrapMode::Truncate);
}

const Texture* Text::mainTexture() {
    if (text_.empty()) return nullptr;
    // The layout owns the texture and drops its reference on the next rebuild, so don't keep this
    // pointer.
    return layout().texture().get();
}

float Text::preferredWidth() const {
    TextSettings s = CurrentSettings(true);
    // Kept apart from layout_, since sharing one would rebuild it whenever wrapped and unwrapped
    // requests alternate.
    if (!preferredBuilt_ || !(s == preferred_.settings())) {
        preferred_.Build(s);
        preferredBuilt_ = true;
    }
    return static_cast<float>(preferred_.width()) / s.scale;
}

float Text::preferredHeight() const {
    // Called for its side effect of bringing preferred_ up to date.
    preferredWidth();
    return static_cast<float>(preferred_.height()) / preferred_.settings().scale;
}

}  // namespace engine
