#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/ui/RichText.h"
#include "engine/ui/UiMesh.h"

namespace engine {

class Font;
class Texture;

// What a block of text is laid out from. Sizes are in font units; scale turns them into pixels (the canvas
// scale, so glyphs are drawn at the size they show).
struct TextSettings {
    std::string text;
    std::shared_ptr<Font> font;
    int fontSize = 14;
    float scale = 1.0f;
    bool bold = false;
    bool italic = false;
    bool richText = true;
    float lineSpacing = 1.0f;
    int wrapWidth = 0;  // pixels; 0: no wrapping

    bool operator==(const TextSettings& o) const {
        return text == o.text && font == o.font && fontSize == o.fontSize && scale == o.scale && bold == o.bold &&
               italic == o.italic && richText == o.richText && lineSpacing == o.lineSpacing && wrapWidth == o.wrapWidth;
    }
};

// Lines of styled segments measured in pixels, wrapped at spaces, and (on demand) the glyphs drawn white into
// one texture that every segment's quad samples. Colour is not part of the picture: quads carry it, so
// fading or recolouring a label never redraws its glyphs.
class TextLayout {
public:
    struct Segment {
        std::string text;
        int x = 0;
        int width = 0;
        int pixelSize = 0;
        bool bold = false;
        bool italic = false;
        bool hasColor = false;
        Color color;
    };
    struct Line {
        std::vector<Segment> segments;
        int width = 0;
        int y = 0;        // top, from the block's top, with line spacing
        int height = 0;
        int ascent = 0;
        int atlasY = 0;   // top of the line's strip in the texture
    };

    void Build(const TextSettings& settings);
    const TextSettings& settings() const { return settings_; }
    const std::vector<Line>& lines() const { return lines_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || lines_.empty(); }

    // The glyph texture, drawn the first time it is asked for after a Build.
    const std::shared_ptr<Texture>& texture();
    // Times the glyphs were drawn (tests check that unchanged labels are not redrawn).
    int rasterCount() const { return rasterCount_; }

    // Quads for the block placed in a rectangle of local units: alignment fractions (0 left/top .. 1
    // right/bottom), unitsPerPixel the inverse of the scale. truncate drops lines that end below the
    // rectangle (the first line always shows).
    void AppendQuads(UiMesh& mesh, float rectX, float rectY, float rectW, float rectH, float alignX, float alignYFromTop,
                     float unitsPerPixel, Color color, bool truncate);

private:
    TextSettings settings_;
    std::vector<Line> lines_;
    int width_ = 0;
    int height_ = 0;
    int atlasHeight_ = 0;
    std::shared_ptr<Texture> texture_;
    bool textureValid_ = false;
    int rasterCount_ = 0;
};

}  // namespace engine
