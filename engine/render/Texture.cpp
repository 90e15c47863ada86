#include "engine/render/Texture.h"

#include <stb_image.h>

#include <algorithm>

#include "engine/assets/PictureCache.h"
#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/PngReader.h"
#include "engine/storage/SafeFile.h"

namespace engine {

Texture::Texture(int width, int height) : pixels_(width, height) {}

std::shared_ptr<Texture> Texture::Create(int width, int height) { return std::make_shared<Texture>(width, height); }

std::shared_ptr<Texture> Texture::FromRGBA(const uint8_t* rgba, int width, int height) {
    auto t = std::make_shared<Texture>();
    if (rgba && width > 0 && height > 0) t->pixels_ = PixelBuffer::FromRGBA(rgba, width, height);
    return t;
}

std::shared_ptr<Texture> Texture::LoadFile(const std::string& fullPath, std::string* error) {
    // Large pictures decoded by an earlier run come back from the cache of decoded pixels (when the game has
    // turned it on); the rest are decoded and, when large, stored there.
    const PictureCache::Source cached = PictureCache::Describe(fullPath);
    auto t = std::make_shared<Texture>();
    t->cacheSource_ = cached;
    if (PictureCache::Read(cached, t->pixels_)) return t;
    // The game's own art takes the quick path; every other image (and every damaged one, for its reason) goes
    // to stb_image, which reads them all.
    if (auto bytes = ReadWholeFile(fullPath)) {
        if (DecodeSimplePng(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), t->pixels_)) {
            PictureCache::Write(cached, t->pixels_);
            return t;
        }
    }
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(fullPath.c_str(), &w, &h, &n, 4);
    if (!data) {
        if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "cannot be read";
        return nullptr;
    }
    t = FromRGBA(data, w, h);
    stbi_image_free(data);
    t->cacheSource_ = cached;
    PictureCache::Write(cached, t->pixels_);
    return t;
}

std::shared_ptr<Texture> Texture::OpenFile(const std::string& fullPath, const std::string& reportAs,
                                           std::string* error) {
    int w = 0, h = 0, n = 0;
    if (!stbi_info(fullPath.c_str(), &w, &h, &n) || w <= 0 || h <= 0) {
        if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "cannot be read";
        return nullptr;
    }
    auto t = std::make_shared<Texture>();
    t->pending_ = PendingFile{fullPath, reportAs, w, h};
    return t;
}

void Texture::DecodePending() const {
    // Only the pixels change here (from not yet read to read); nothing has seen them before, so the version
    // stays. The object itself is never const: lazily opened textures are made by OpenFile.
    PendingFile file = std::move(*pending_);
    pending_.reset();
    std::string reason;
    auto decoded = LoadFile(file.path, &reason);
    if (!decoded) {
        Log::Error("Image not loaded: " + file.reportAs + " (" + reason + "); it draws as nothing");
        return;
    }
    const_cast<Texture*>(this)->pixels_ = std::move(decoded->pixels_);
    cacheSource_ = std::move(decoded->cacheSource_);
}

void Texture::MarkChanged() { ++version_; }

int Texture::mipCount() const {
    if (!mipmaps) return 1;
    int n = 1;
    for (int w = width(), h = height(); w > 1 || h > 1; w /= 2, h /= 2) ++n;
    return n;
}

const PixelBuffer& Texture::Mip(int level) const {
    Decode();
    if (level <= 0 || empty()) return pixels_;
    if (mipsVersion_ != version_) {
        mips_.clear();
        mipsVersion_ = version_;
    }
    level = std::min(level, mipCount() - 1);
    // Levels are made only as deep as a draw asks, but batch set-up keeps pointers to the levels it picked while
    // later triangles ask for deeper ones: room for the whole chain keeps those pointers valid.
    if (mips_.capacity() < static_cast<size_t>(mipCount() - 1)) mips_.reserve(static_cast<size_t>(mipCount() - 1));
    while (static_cast<int>(mips_.size()) < level) {
        const PixelBuffer& from = mips_.empty() ? pixels_ : mips_.back();
        PixelBuffer next;
        // Levels of a picture as loaded come from the picture cache when it has them, and go there when made.
        const int made = static_cast<int>(mips_.size()) + 1;
        const bool asLoaded = cacheSource_.known && version_ == 1;
        if (!asLoaded || !PictureCache::Read(cacheSource_, next, made)) {
            PixelBuffer::HalveInto(from, next);
            if (asLoaded) PictureCache::Write(cacheSource_, next, made);
        }
        mips_.push_back(std::move(next));
    }
    return level == 0 ? pixels_ : mips_[static_cast<size_t>(level - 1)];
}

bool Texture::opaque() const {
    Decode();
    if (opaqueVersion_ != version_) {
        const uint32_t* px = pixels_.data();
        const size_t n = static_cast<size_t>(width()) * static_cast<size_t>(height());
        uint32_t all = empty() ? 0u : 0xFF000000u;
        for (size_t i = 0; i < n && all; ++i) all &= px[i];
        opaque_ = (all & 0xFF000000u) == 0xFF000000u;
        opaqueVersion_ = version_;
    }
    return opaque_;
}

namespace {
// The runs of texels for which `is` holds, row by row.
template <typename Is>
void FindRuns(const PixelBuffer& px, Is is, Texture::Runs& out) {
    out.rowStart.reserve(static_cast<size_t>(px.height()) + 1);
    for (int y = 0; y < px.height(); ++y) {
        out.rowStart.push_back(static_cast<uint32_t>(out.runs.size()));
        const uint32_t* row = px.row(y);
        for (int x = 0; x < px.width();) {
            if (!is(row[x])) {
                ++x;
                continue;
            }
            const int first = x;
            while (x < px.width() && is(row[x])) ++x;
            out.runs.emplace_back(first, x);
        }
    }
    out.rowStart.push_back(static_cast<uint32_t>(out.runs.size()));
}
}  // namespace

const Texture::TexelRuns& Texture::texelRuns(int level) const {
    Decode();
    level = std::clamp(level, 0, mipCount() - 1);
    if (runsVersion_ != version_) {
        runs_.clear();
        runsVersion_ = version_;
    }
    if (runs_.size() <= static_cast<size_t>(level)) runs_.resize(static_cast<size_t>(level) + 1);
    std::shared_ptr<const TexelRuns>& slot = runs_[static_cast<size_t>(level)];
    if (!slot) {
        const PixelBuffer& px = Mip(level);
        auto made = std::make_shared<TexelRuns>();
        FindRuns(px, [](uint32_t t) { return (t >> 24) == 255u; }, made->opaque);
        FindRuns(px, [](uint32_t t) { return t == 0; }, made->clear);
        slot = std::move(made);
    }
    return *slot;
}

void Texture::Reflect(TypeBuilder<Texture>& t) {
    t.Field("filterMode", &Texture::filterMode).Field("wrapMode", &Texture::wrapMode);
}

}  // namespace engine
