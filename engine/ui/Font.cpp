/*
 * Opens TrueType files through SDL_ttf and turns text into sizes or white pixel surfaces. A Font
 * holds one file path and a cache of faces, which Handle() fills the first time a size and style
 * are asked for; measuring and rendering both go through it. The library starts on first use, so
 * callers need no setup step. A file that cannot be opened gives null or zero results, and opened
 * faces stay open until the Font is destroyed.
 */
#include "engine/ui/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr const char* kDefaultFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
};

// A failed start is tried again on the next call but logged just once per run.
bool EnsureTtf() {
    if (TTF_WasInit()) return true;
    if (TTF_Init() != 0) {
        static bool reported = false;
        if (!reported) Log::Error(std::string("Text cannot be drawn: the font library did not start (") + TTF_GetError() + ")");
        reported = true;
        return false;
    }
    return true;
}

std::string DefaultFile() {
    // A font shipped with the game's content wins over the system one.
    std::string own = AssetDatabase::FullPath("fonts/Default.ttf");
    // With an error_code, a path that cannot be examined counts as "not a file" instead of
    // throwing.
    std::error_code ec;
    if (std::filesystem::is_regular_file(own, ec)) return own;
    for (const char* f : kDefaultFiles) {
        if (std::filesystem::is_regular_file(f, ec)) return f;
    }
    // With none of them present the first path is returned anyway, so that Handle() fails on it
    // later and the log names a file.
    return kDefaultFiles[0];
}

}  // namespace

Font::~Font() {
    // TTF_CloseFont must not run after TTF_Quit, and the shared default font, a static, can
    // outlive the library.
    if (TTF_WasInit()) {
        for (auto& [key, face] : faces_) TTF_CloseFont(face);
    }
}

std::shared_ptr<Font> Font::Default() {
    static std::shared_ptr<Font> font = [] {
        auto f = std::make_shared<Font>();
        f->file_ = DefaultFile();
        f->SetName("Default");
        return f;
    }();
    return font;
}

std::shared_ptr<Font> Font::FromFile(const std::string& fullPath, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fullPath, ec)) {
        if (error) *error = "the file is missing";
        return nullptr;
    }
    if (!EnsureTtf()) {
        if (error) *error = "the font library did not start";
        return nullptr;
    }
    TTF_Font* probe = TTF_OpenFont(fullPath.c_str(), 16);
    if (!probe) {
        if (error) *error = TTF_GetError();
        return nullptr;
    }
    auto f = std::make_shared<Font>();
    f->file_ = fullPath;
    // The probe is kept as the regular 16-pixel face, under the key Handle() computes for it: 16 *
    // 4 + 0 = 64.
    f->faces_[16 * 4] = probe;
    return f;
}

std::shared_ptr<Asset> Font::LoadFile(const std::string& path, std::string* /*error*/) {
    std::string why;
    std::shared_ptr<Font> f = FromFile(AssetDatabase::FullPath(path), &why);
    if (f) return f;
    Log::Warning("Font \"" + path + "\" cannot be used (" + why + "); its texts use the default font");
    // A font of its own that opens the default face, so the path stays cached and reports once.
    auto fallback = std::make_shared<Font>();
    fallback->file_ = Default()->file_;
    return fallback;
}

TTF_Font* Font::Handle(int pixelSize, bool bold, bool italic) {
    // Clamping comes before the key, so requests for 600 and 512 pixels share one face.
    pixelSize = pixelSize < 1 ? 1 : (pixelSize > 512 ? 512 : pixelSize);
    int style = (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0);
    // The two low bits hold the style: 20 pixels bold italic gives 20 * 4 + 1 + 2 = 83. Style is a
    // setting on the face itself, hence one face per combination.
    int key = pixelSize * 4 + (bold ? 1 : 0) + (italic ? 2 : 0);
    if (auto it = faces_.find(key); it != faces_.end()) return it->second;
    if (!EnsureTtf()) return nullptr;
    TTF_Font* face = TTF_OpenFont(file_.c_str(), pixelSize);
    if (!face) {
        // A failed open is not cached: later calls try the file again, and reported_ limits the
        // log to one message per font.
        if (!reported_) {
            Log::Error("Font file " + file_ + " cannot be opened (" + TTF_GetError() + "); texts in it draw nothing");
            reported_ = true;
        }
        return nullptr;
    }
    TTF_SetFontStyle(face, style);
    faces_[key] = face;
    return face;
}

int Font::Ascent(int pixelSize) {
    TTF_Font* f = Handle(pixelSize, false, false);
    return f ? TTF_FontAscent(f) : 0;
}

int Font::LineHeight(int pixelSize) {
    TTF_Font* f = Handle(pixelSize, false, false);
    return f ? TTF_FontLineSkip(f) : 0;
}

int Font::Measure(const std::string& text, int pixelSize, bool bold, bool italic) {
    if (text.empty()) return 0;
    TTF_Font* f = Handle(pixelSize, bold, italic);
    int w = 0, h = 0;
    if (!f || TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

// The caller owns the returned surface and must release it with SDL_FreeSurface.
SDL_Surface* Font::RenderWhite(const std::string& text, int pixelSize, bool bold, bool italic) {
    if (text.empty()) return nullptr;
    TTF_Font* f = Handle(pixelSize, bold, italic);
    if (!f) return nullptr;
    SDL_Surface* glyphs = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!glyphs) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(glyphs);
    return rgba;
}

}  // namespace engine
