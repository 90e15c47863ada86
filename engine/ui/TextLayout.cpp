/*
 * Breaks styled text into lines, measures them in pixels, and draws the glyphs into one texture on
 * demand. Build splits the parsed runs into tokens, wraps them into lines of segments, then gives
 * each line two vertical positions: y for display, with line spacing, and atlasY for its strip in
 * the texture. texture() rasterises those strips once per Build, and AppendQuads maps them onto a
 * rectangle. The last two rely on the same size cap, so texture coordinates match the pixels.
 */
#include "engine/ui/TextLayout.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/render/Texture.h"
#include "engine/ui/Font.h"

namespace engine {
namespace {

// The texture never grows past this on a side; a label that long is cut rather than eating memory.
constexpr int kMaxAtlas = 4096;

struct Token {
    enum Kind { Word, Space, Newline } kind = Word;
    std::string text;
    size_t run = 0;
    bool glued = false;  // a word continuing the previous one in another style: no break between them
};

// Splits at ASCII bytes only, which cannot occur inside a multi-byte UTF-8 character. Carriage
// returns are dropped, so "\r\n" gives one Newline, and each tab becomes one space.
std::vector<Token> Tokenise(const std::vector<TextRun>& runs) {
    std::vector<Token> out;
    for (size_t r = 0; r < runs.size(); ++r) {
        const std::string& s = runs[r].text;
        size_t i = 0;
        while (i < s.size()) {
            Token t;
            t.run = r;
            if (s[i] == '\n') {
                t.kind = Token::Newline;
                ++i;
            } else if (s[i] == '\r') {
                ++i;
                continue;
            } else if (s[i] == ' ' || s[i] == '\t') {
                t.kind = Token::Space;
                while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) t.text += ' ', ++i;
            } else {
                t.kind = Token::Word;
                while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\n' && s[i] != '\r') t.text += s[i++];
                // Runs "un" and "do" with nothing between them give a glued "do", so a style
                // change inside a word is no place to wrap.
                t.glued = !out.empty() && out.back().kind == Token::Word;
            }
            out.push_back(std::move(t));
        }
    }
    return out;
}

}  // namespace

void TextLayout::Build(const TextSettings& s) {
    settings_ = s;
    lines_.clear();
    width_ = height_ = atlasHeight_ = 0;
    // Forces the next texture() call to draw again, even if this Build returns early below.
    textureValid_ = false;
    texture_.reset();
    Font* font = s.font.get();
    if (!font || s.text.empty()) return;

    std::vector<TextRun> runs = ParseRichText(s.text, s.richText);
    auto pixelsOf = [&](const TextRun& run) {
        // A run's own size replaces the label's, and both are scaled: size 14 at scale 1.5 gives
        // 21 pixels.
        float size = static_cast<float>(run.size > 0 ? run.size : s.fontSize) * s.scale;
        int px = static_cast<int>(std::lround(size));
        return std::clamp(px, 1, 512);
    };
    std::vector<Token> tokens = Tokenise(runs);
    auto measure = [&](const Token& t) {
        const TextRun& run = runs[t.run];
        return font->Measure(t.text, pixelsOf(run), s.bold || run.bold, s.italic || run.italic);
    };

    lines_.emplace_back();
    int x = 0;
    bool hasWord = false;
    auto append = [&](const Token& t) {
        const TextRun& run = runs[t.run];
        Segment seg;
        seg.text = t.text;
        seg.pixelSize = pixelsOf(run);
        seg.bold = s.bold || run.bold;
        seg.italic = s.italic || run.italic;
        seg.hasColor = run.hasColor;
        seg.color = run.color;
        auto& segs = lines_.back().segments;
        if (!segs.empty()) {
            Segment& last = segs.back();
            // Neighbours of equal style are merged, so they are measured and drawn as one string.
            // Colours are compared only when the segments carry their own.
            if (last.pixelSize == seg.pixelSize && last.bold == seg.bold && last.italic == seg.italic &&
                last.hasColor == seg.hasColor && (!seg.hasColor || last.color == seg.color)) {
                last.text += seg.text;
                return;
            }
        }
        segs.push_back(std::move(seg));
    };
    // Ends a line at a wrap. Segments left empty by the trimming are removed, so "ab " followed by
    // a bold "  " leaves only "ab". An explicit newline skips this and keeps its trailing spaces.
    auto newLine = [&] {
        auto& segs = lines_.back().segments;
        // Spaces where a line was broken do not count toward its width.
        while (!segs.empty()) {
            std::string& t = segs.back().text;
            while (!t.empty() && t.back() == ' ') t.pop_back();
            if (!t.empty()) break;
            segs.pop_back();
        }
        lines_.emplace_back();
        x = 0;
        hasWord = false;
    };

    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.kind == Token::Newline) {
            lines_.emplace_back();
            x = 0;
            hasWord = false;
            continue;
        }
        if (t.kind == Token::Space) {
            append(t);
            x += measure(t);
            continue;
        }
        // Without a word on the line there is no break, so a word wider than the limit stands
        // alone and overflows instead of leaving an empty line before it.
        if (!t.glued && s.wrapWidth > 0 && hasWord) {
            // A word is weighed with its glued followers: at x 70 and a limit of 100, "un" and
            // "do" of 20 each reach 110, so the break comes before "un". Reaching exactly 100
            // still fits.
            int group = measure(t);
            for (size_t j = i + 1; j < tokens.size() && tokens[j].kind == Token::Word && tokens[j].glued; ++j) {
                group += measure(tokens[j]);
            }
            if (x + group > s.wrapWidth) {
                newLine();
            }
        }
        append(t);
        x += measure(t);
        hasWord = true;
    }

    int y = 0, atlasY = 0;
    int baseSize = std::clamp(static_cast<int>(std::lround(static_cast<float>(s.fontSize) * s.scale)), 1, 512);
    for (size_t li = 0; li < lines_.size(); ++li) {
        Line& line = lines_[li];
        int lx = 0;
        int height = 0, ascent = 0;
        for (Segment& seg : line.segments) {
            seg.x = lx;
            // Measured afresh because merging and trimming have changed the text since the wrap
            // pass.
            seg.width = font->Measure(seg.text, seg.pixelSize, seg.bold, seg.italic);
            lx += seg.width;
            height = std::max(height, font->LineHeight(seg.pixelSize));
            ascent = std::max(ascent, font->Ascent(seg.pixelSize));
        }
        // A blank line has no segment to take a height from, so it uses the label's base size.
        if (line.segments.empty()) {
            height = font->LineHeight(baseSize);
            ascent = font->Ascent(baseSize);
        }
        line.width = lx;
        line.height = height;
        line.ascent = ascent;
        // Spacing scales the step from the previous line's top: heights of 20 at 1.5 put three
        // lines at 0, 30 and 60, for a block height of 80. The strips advance by plain height, 0,
        // 20 and 40, so tight spacing cannot make them overlap.
        if (li > 0) y += static_cast<int>(std::lround(static_cast<float>(lines_[li - 1].height) * s.lineSpacing));
        line.y = y;
        line.atlasY = atlasY;
        atlasY += height;
        width_ = std::max(width_, lx);
    }
    const Line& last = lines_.back();
    height_ = last.y + last.height;
    atlasHeight_ = atlasY;
}

const std::shared_ptr<Texture>& TextLayout::texture() {
    if (textureValid_) return texture_;
    // Set before the early return, so a layout with nothing to draw is not tried again until the
    // next Build.
    textureValid_ = true;
    texture_.reset();
    Font* font = settings_.font.get();
    int w = std::min(width_, kMaxAtlas), h = std::min(atlasHeight_, kMaxAtlas);
    if (!font || w <= 0 || h <= 0) return texture_;
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    for (const Line& line : lines_) {
        for (const Segment& seg : line.segments) {
            SDL_Surface* glyphs = font->RenderWhite(seg.text, seg.pixelSize, seg.bold, seg.italic);
            if (!glyphs) continue;
            // Lines up baselines: in a line with ascent 30, a segment with ascent 12 starts 18
            // pixels down.
            int top = line.atlasY + line.ascent - font->Ascent(seg.pixelSize);
            SDL_LockSurface(glyphs);
            for (int gy = 0; gy < glyphs->h; ++gy) {
                int dy = top + gy;
                // Rows outside the line's strip are skipped, or they would show up in a
                // neighbouring line's quads.
                if (dy < line.atlasY || dy >= line.atlasY + line.height || dy < 0 || dy >= h) continue;
                // Rows are stepped by pitch, which may be larger than the width in bytes.
                const uint8_t* src = static_cast<const uint8_t*>(glyphs->pixels) + static_cast<ptrdiff_t>(gy) * glyphs->pitch;
                for (int gx = 0; gx < glyphs->w; ++gx) {
                    int dx = seg.x + gx;
                    if (dx < 0 || dx >= w) continue;
                    uint8_t a = src[gx * 4 + 3];
                    if (a == 0) continue;
                    uint8_t* d = &rgba[(static_cast<size_t>(dy) * static_cast<size_t>(w) + static_cast<size_t>(dx)) * 4];
                    d[0] = d[1] = d[2] = 255;
                    // Where neighbouring segments overlap, the stronger coverage wins, so a faint
                    // edge cannot erase a solid pixel.
                    d[3] = std::max(d[3], a);
                }
            }
            SDL_UnlockSurface(glyphs);
            SDL_FreeSurface(glyphs);
        }
    }
    texture_ = Texture::FromRGBA(rgba.data(), w, h);
    ++rasterCount_;
    return texture_;
}

void TextLayout::AppendQuads(UiMesh& mesh, float rectX, float rectY, float rectW, float rectH, float alignX,
                             float alignYFromTop, float upp, Color color, bool truncate) {
    if (empty()) return;
    float texW = static_cast<float>(std::min(width_, kMaxAtlas));
    float texH = static_cast<float>(std::min(atlasHeight_, kMaxAtlas));
    if (texW <= 0.0f || texH <= 0.0f) return;
    float blockH = static_cast<float>(height_) * upp;
    // Local y runs upwards. For a rectangle from -50 to 50 and a block 40 high, a fraction of 0.5
    // gives 50 - 30 = 20, so the block spans 20 to -20.
    float top = rectY + rectH - (rectH - blockH) * alignYFromTop;
    for (size_t li = 0; li < lines_.size(); ++li) {
        const Line& line = lines_[li];
        float lineBottom = static_cast<float>(line.y + line.height) * upp;
        // Half a pixel of tolerance keeps a line that overshoots only through rounding.
        if (truncate && li > 0 && lineBottom > rectH + 0.5f * upp) break;
        // A strip that passes the texture's cap was not fully drawn, and later strips lie lower
        // still.
        if (line.atlasY + line.height > kMaxAtlas) break;
        float x0 = rectX + (rectW - static_cast<float>(line.width) * upp) * alignX;
        float y1 = top - static_cast<float>(line.y) * upp;
        float y0 = y1 - static_cast<float>(line.height) * upp;
        // Row 0 of the texture is at v = 1: in a texture 100 high, the strip from 20 to 40 runs
        // from v 0.8 down to 0.6.
        float v1 = 1.0f - static_cast<float>(line.atlasY) / texH;
        float v0 = 1.0f - static_cast<float>(line.atlasY + line.height) / texH;
        for (const Segment& seg : line.segments) {
            if (seg.width <= 0 || seg.x >= kMaxAtlas) continue;
            int segW = std::min(seg.width, kMaxAtlas - seg.x);
            float qx0 = x0 + static_cast<float>(seg.x) * upp;
            float qx1 = qx0 + static_cast<float>(segW) * upp;
            Color c = color;
            // A segment's own colour replaces the label's, but the alphas multiply, so fading the
            // label fades tagged text too.
            if (seg.hasColor) c = Color{seg.color.r, seg.color.g, seg.color.b, seg.color.a * color.a};
            mesh.AddQuad({qx0, y0}, {qx1, y1}, {static_cast<float>(seg.x) / texW, v0},
                         {static_cast<float>(seg.x + segW) / texW, v1}, c);
        }
    }
}

}  // namespace engine
