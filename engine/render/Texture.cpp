#include "engine/render/Texture.h"

#include <stb_image.h>

#include <algorithm>

#include "engine/reflect/Reflect.h"

namespace engine {

Texture::Texture(int width, int height) : pixels_(width, height) {}

std::shared_ptr<Texture> Texture::Create(int width, int height) { return std::make_shared<Texture>(width, height); }

std::shared_ptr<Texture> Texture::FromRGBA(const uint8_t* rgba, int width, int height) {
    auto t = std::make_shared<Texture>();
    if (rgba && width > 0 && height > 0) t->pixels_ = PixelBuffer::FromRGBA(rgba, width, height);
    return t;
}

std::shared_ptr<Texture> Texture::LoadFile(const std::string& fullPath, std::string* error) {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(fullPath.c_str(), &w, &h, &n, 4);
    if (!data) {
        if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "cannot be read";
        return nullptr;
    }
    auto t = FromRGBA(data, w, h);
    stbi_image_free(data);
    return t;
}

void Texture::MarkChanged() { ++version_; }

int Texture::mipCount() const {
    if (!mipmaps) return 1;
    int n = 1;
    for (int w = width(), h = height(); w > 1 || h > 1; w /= 2, h /= 2) ++n;
    return n;
}

const PixelBuffer& Texture::Mip(int level) const {
    if (level <= 0 || empty()) return pixels_;
    if (mipsVersion_ != version_) {
        mips_.clear();
        mipsVersion_ = version_;
    }
    level = std::min(level, mipCount() - 1);
    while (static_cast<int>(mips_.size()) < level) {
        const PixelBuffer& from = mips_.empty() ? pixels_ : mips_.back();
        PixelBuffer next;
        PixelBuffer::HalveInto(from, next);
        mips_.push_back(std::move(next));
    }
    return level == 0 ? pixels_ : mips_[static_cast<size_t>(level - 1)];
}

bool Texture::opaque() const {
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

void Texture::Reflect(TypeBuilder<Texture>& t) {
    t.Field("filterMode", &Texture::filterMode).Field("wrapMode", &Texture::wrapMode);
}

}  // namespace engine
