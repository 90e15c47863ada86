#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/PictureCache.h"
#include "engine/math/Color.h"
#include "engine/reflect/ReflectFwd.h"
#include "engine/render/PixelBuffer.h"

namespace engine {

enum class FilterMode { Point, Bilinear };
enum class TextureWrapMode { Clamp, Repeat };

// An image the renderer samples: level 0 plus a mip chain made on demand, so that sprites drawn far smaller
// than their art stay smooth. Pixels live in memory (the renderer draws on the CPU), so effects, blits and
// read-backs touch them directly.
class Texture : public Asset {
public:
    Texture() = default;
    Texture(int width, int height);

    // A transparent texture of the given size (zero or negative sizes make an empty texture).
    static std::shared_ptr<Texture> Create(int width, int height);
    // From plain RGBA bytes, rows from the top.
    static std::shared_ptr<Texture> FromRGBA(const uint8_t* rgba, int width, int height);
    // A PNG (or any format stb_image reads); null with a reason when it cannot be read.
    static std::shared_ptr<Texture> LoadFile(const std::string& fullPath, std::string* error);
    // The same, but only the header is read now: the pixels are decoded the first time anything needs them
    // (drawing, reading or writing a pixel, asking whether it is empty), so art a screen never shows costs
    // nothing. Null with a reason when the header cannot be read. A file that fails later logs one error naming
    // `reportAs` and leaves the texture empty, which draws as nothing.
    static std::shared_ptr<Texture> OpenFile(const std::string& fullPath, const std::string& reportAs,
                                             std::string* error);

    // The size is known before the pixels are decoded.
    int width() const { return pending_ ? pending_->width : pixels_.width(); }
    int height() const { return pending_ ? pending_->height : pixels_.height(); }
    bool empty() const {
        Decode();
        return pixels_.empty();
    }
    // False while a file opened lazily still waits for its first use.
    bool decoded() const { return !pending_; }

    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Clamp;
    // Off for images only ever drawn at about their own size (pictures the renderers cache): no chain is made.
    bool mipmaps = true;

    // Plain colours, (0, 0) at the bottom left. SetPixel changes are seen once Apply() is called.
    Color GetPixel(int x, int y) const {
        Decode();
        return pixels_.GetPixel(x, y);
    }
    void SetPixel(int x, int y, Color c) {
        Decode();
        pixels_.SetPixel(x, y, c);
    }
    void Apply() { MarkChanged(); }

    // Level 0 for code that writes pixels directly (render targets, effects); call MarkChanged afterwards.
    PixelBuffer& pixels() {
        Decode();
        return pixels_;
    }
    const PixelBuffer& pixels() const {
        Decode();
        return pixels_;
    }
    void MarkChanged();
    // Changes whenever the pixels do; caches of processed copies compare it.
    uint64_t version() const { return version_; }

    // Mip level i (0 = full size), made when first asked for after a change.
    const PixelBuffer& Mip(int level) const;
    int mipCount() const;
    // Whether every texel is fully opaque (worked out once per change; the mips of an opaque image are opaque).
    bool opaque() const;
    // Runs of alike texels along each row of mip level `level` (worked out once per change), for the renderer to
    // leave out what opaque texels hide and to skip clear ones. Row y's runs are runs[rowStart[y]] up to
    // runs[rowStart[y + 1]], left to right, each [first, end) in texel columns. The reference stays valid until
    // the pixels change.
    struct Runs {
        std::vector<uint32_t> rowStart;
        std::vector<std::pair<int, int>> runs;
    };
    struct TexelRuns {
        Runs opaque;  // alpha 255
        Runs clear;   // every channel 0
    };
    const TexelRuns& texelRuns(int level) const;

    static void Reflect(TypeBuilder<Texture>& t);

protected:
    PixelBuffer pixels_;

private:
    struct PendingFile {
        std::string path;
        std::string reportAs;
        int width = 0;
        int height = 0;
    };
    void Decode() const {
        if (pending_) DecodePending();
    }
    void DecodePending() const;

    mutable std::optional<PendingFile> pending_;
    // The picture file the pixels came from while they are unchanged (version 1), for its cached mip levels.
    mutable PictureCache::Source cacheSource_;
    uint64_t version_ = 1;
    mutable std::vector<PixelBuffer> mips_;  // levels 1..n
    mutable uint64_t mipsVersion_ = 0;
    mutable bool opaque_ = false;
    mutable uint64_t opaqueVersion_ = 0;
    mutable std::vector<std::shared_ptr<const TexelRuns>> runs_;  // per level, made when asked for
    mutable uint64_t runsVersion_ = 0;
};

}  // namespace engine

#include "engine/reflect/FieldCodec.h"
BRAMBLIX_ENUM_NAMES(engine::FilterMode, "Point", "Bilinear");
BRAMBLIX_ENUM_NAMES(engine::TextureWrapMode, "Clamp", "Repeat");
