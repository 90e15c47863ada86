#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/assets/Asset.h"

typedef struct _TTF_Font TTF_Font;
struct SDL_Surface;

namespace engine {

// A TrueType font file, opened at each pixel size and style that texts ask for. Fonts load from content
// (".ttf", ".otf"); a missing or unreadable file logs one message and falls back to the default font, a
// DejaVu face from the system, so that the texts using it still show.
class Font : public Asset {
public:
    ~Font() override;

    // The default font, shared.
    static std::shared_ptr<Font> Default();
    // The loader for content fonts.
    static std::shared_ptr<Asset> LoadFile(const std::string& path, std::string* error);
    // A font from a file path on disk; null with a reason when it cannot be opened.
    static std::shared_ptr<Font> FromFile(const std::string& fullPath, std::string* error);

    const std::string& filePath() const { return file_; }

    // The face at a size (pixels, clamped to 1..512) and style; null when the file cannot be opened.
    TTF_Font* Handle(int pixelSize, bool bold, bool italic);
    int Ascent(int pixelSize);
    int LineHeight(int pixelSize);
    // Advance width of a UTF-8 string.
    int Measure(const std::string& text, int pixelSize, bool bold, bool italic);
    // White glyphs on transparent, 32-bit ABGR (bytes R, G, B, A); null for empty text or a missing face.
    SDL_Surface* RenderWhite(const std::string& text, int pixelSize, bool bold, bool italic);

private:
    std::string file_;
    std::map<int, TTF_Font*> faces_;  // key: size * 4 + style bits
    bool reported_ = false;
};

}  // namespace engine
