/*
 * Implements textures that can be drawn into, and a shared pool that recycles temporary ones.
 * GetTemporary hands out a free entry of the same size and depth or adds a new one,
 * ReleaseTemporary marks it free, and TrimPool later drops entries that stayed free too long. The
 * pool keeps a shared reference to each entry, taken or free.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace engine {
namespace {

struct PoolEntry {
    std::shared_ptr<RenderTexture> texture;
    bool free = false;
    int lastUsedFrame = 0;
};
std::vector<PoolEntry>& Pool() {
    static std::vector<PoolEntry> pool;
    return pool;
}
// A texture freed in frame 10 survives the trims up to frame 13 and goes in frame 14.
constexpr int kIdleFrames = 3;

}  // namespace

RenderTexture::RenderTexture(int width, int height, int depthBits)
    : Texture(width, height), depthBits_(depthBits), requestedWidth_(width), requestedHeight_(height) {}

std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height, int depthBits) {
    return std::make_shared<RenderTexture>(width, height, depthBits);
}

void RenderTexture::Release() {
    // The requested size stays behind, which is what lets Create() bring the pixels back.
    pixels_ = PixelBuffer();
    MarkChanged();
}

void RenderTexture::Create() {
    if (empty() && requestedWidth_ > 0 && requestedHeight_ > 0) {
        pixels_.Resize(requestedWidth_, requestedHeight_);
        MarkChanged();
    }
}

std::vector<Color> RenderTexture::ReadPixels() const {
    std::vector<Color> out;
    out.reserve(static_cast<size_t>(width()) * static_cast<size_t>(height()));
    for (int y = 0; y < height(); ++y) {
        for (int x = 0; x < width(); ++x) out.push_back(GetPixel(x, y));
    }
    return out;
}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depthBits) {
    width = std::max(1, width);
    height = std::max(1, height);
    for (PoolEntry& e : Pool()) {
        if (e.free && e.texture->width() == width && e.texture->height() == height &&
            e.texture->depthBits_ == depthBits) {
            // The pixels still hold what the last user drew; a taker that needs a blank texture
            // has to clear it.
            e.free = false;
            e.lastUsedFrame = Time::frameCount();
            return e.texture;
        }
    }
    Pool().push_back({Create(width, height, depthBits), false, Time::frameCount()});
    return Pool().back().texture;
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
    for (PoolEntry& e : Pool()) {
        if (e.texture == texture) {
            e.free = true;
            // Idle time counts from the release, not from when the texture was taken. A texture
            // that is not in the pool matches no entry and is ignored.
            e.lastUsedFrame = Time::frameCount();
            return;
        }
    }
}

int RenderTexture::temporaryCount() { return static_cast<int>(Pool().size()); }
int RenderTexture::freeTemporaryCount() {
    return static_cast<int>(std::count_if(Pool().begin(), Pool().end(), [](const PoolEntry& e) { return e.free; }));
}

void RenderTexture::TrimPool() {
    int now = Time::frameCount();
    auto& p = Pool();
    p.erase(std::remove_if(p.begin(), p.end(),
                           [now](const PoolEntry& e) { return e.free && now - e.lastUsedFrame > kIdleFrames; }),
            p.end());
}

// Textures still held elsewhere live on through their own reference; releasing them later finds no
// entry and does nothing.
void RenderTexture::ClearPool() { Pool().clear(); }

}  // namespace engine
