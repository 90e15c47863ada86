#pragma once
#include <memory>
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/TextAnchor.h"
#include "engine/ui/TextLayout.h"

namespace engine {

class Font;

// A text label on a canvas: UTF-8 text in a font and size, aligned in its rectangle, wrapped at its width,
// with optional rich-text tags for size, colour, bold and italic. The glyphs are drawn once per change of
// the text, size, font or width (never per frame); colour and alpha changes cost nothing.
class Text : public Graphic, public ILayoutElement {
public:
    enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
    enum class HorizontalWrapMode { Wrap, Overflow };
    enum class VerticalWrapMode { Truncate, Overflow };

    static void Reflect(TypeBuilder<Text>& t);

    Text();

    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    // The font used: the authored one, else the default.
    std::shared_ptr<Font> font() const;
    void SetFont(std::shared_ptr<Font> font) { font_ = std::move(font); }
    int fontSize() const { return fontSize_; }
    void SetFontSize(int size) { fontSize_ = size; }
    FontStyle fontStyle() const { return fontStyle_; }
    void SetFontStyle(FontStyle s) { fontStyle_ = s; }
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor a) { alignment_ = a; }
    float lineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float v) { lineSpacing_ = v; }
    bool supportRichText() const { return supportRichText_; }
    void SetSupportRichText(bool v) { supportRichText_ = v; }
    HorizontalWrapMode horizontalOverflow() const { return horizontalOverflow_; }
    void SetHorizontalOverflow(HorizontalWrapMode m) { horizontalOverflow_ = m; }
    VerticalWrapMode verticalOverflow() const { return verticalOverflow_; }
    void SetVerticalOverflow(VerticalWrapMode m) { verticalOverflow_ = m; }

    // The laid-out block for the current values (rebuilt only when they changed).
    TextLayout& layout();

    void PopulateMesh(UiMesh& mesh) override;
    const Texture* mainTexture() override;

    // Unwrapped size of the text in local units.
    float preferredWidth() const override;
    float preferredHeight() const override;

private:
    TextSettings CurrentSettings(bool forPreferred) const;
    float Scale() const;

    std::string text_;
    std::shared_ptr<Font> font_;
    int fontSize_ = 14;
    FontStyle fontStyle_ = FontStyle::Normal;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    float lineSpacing_ = 1.0f;
    bool supportRichText_ = true;
    HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow_ = VerticalWrapMode::Truncate;

    TextLayout layout_;
    bool built_ = false;
    mutable TextLayout preferred_;
    mutable bool preferredBuilt_ = false;
};

}  // namespace engine

BRAMBLIX_ENUM_NAMES(engine::Text::FontStyle, "Normal", "Bold", "Italic", "BoldAndItalic");
BRAMBLIX_ENUM_NAMES(engine::Text::HorizontalWrapMode, "Wrap", "Overflow");
BRAMBLIX_ENUM_NAMES(engine::Text::VerticalWrapMode, "Truncate", "Overflow");
