/*
 * Blurs and shades pictures on the CPU, working on packed 32-bit premultiplied ARGB pixels. The
 * pass effect resamples a source into the target and blurs it there; the display effect swaps the
 * texture of the element's draw passes for a shaded copy, which it caches between frames.
 * Registration makes both available by shader name.
 */
#include "framework/blur/BlurEffects.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Material.h"
#include "engine/render/PixelBuffer.h"
#include "engine/render/Texture.h"
#include "framework/blur/BlurRenderer.h"

namespace OrvandiLib::Blur {
namespace {

constexpr size_t kCacheSize = 4;

inline uint32_t Channel(uint32_t p, int shift) { return (p >> shift) & 0xFFu; }

// Weights 1 4 6 4 1 over sixteen, edges clamped; premultiplied channels average without fringes.
void BlurLine(const uint32_t* in, uint32_t* out, int count, int stride) {
    // The stride is the distance between neighbouring pixels: 1 walks along a row, the width walks
    // down a column. The two buffers must differ, because each step still reads pixels whose
    // output has already been written.
    for (int i = 0; i < count; ++i) {
        uint32_t sums[4] = {0, 0, 0, 0};
        static constexpr uint32_t kWeights[5] = {1, 4, 6, 4, 1};
        for (int k = -2; k <= 2; ++k) {
            // Clamping repeats the edge pixel: at i = 0 the taps read 0, 0, 0, 1, 2, so the first
            // pixel weighs 11 of 16.
            int j = std::clamp(i + k, 0, count - 1);
            uint32_t p = in[static_cast<size_t>(j) * static_cast<size_t>(stride)];
            uint32_t w = kWeights[k + 2];
            for (int c = 0; c < 4; ++c) sums[c] += Channel(p, c * 8) * w;
        }
        uint32_t result = 0;
        // Adding 8 rounds to the nearest value: a sum of 24 gives 2. A full channel sums to 4080
        // and comes back as 255, so nothing spills into the next channel.
        for (int c = 0; c < 4; ++c) result |= ((sums[c] + 8) / 16) << (c * 8);
        out[static_cast<size_t>(i) * static_cast<size_t>(stride)] = result;
    }
}

}  // namespace

void GaussianBlurPassEffect::BlurOnce(engine::PixelBuffer& pixels) {
    if (pixels.empty()) return;
    const int w = pixels.width(), h = pixels.height();
    engine::PixelBuffer across(w, h);
    for (int y = 0; y < h; ++y) BlurLine(pixels.row(y), across.row(y), w, 1);
    // Reads the finished row pass and writes back over the input. Stepping by w relies on rows
    // lying directly one after another.
    for (int x = 0; x < w; ++x) BlurLine(across.data() + x, pixels.data() + x, h, w);
}

void GaussianBlurPassEffect::Blit(const engine::Material&, const engine::Texture& source,
                                  engine::PixelBuffer& target) const {
    if (target.empty()) return;
    if (source.empty()) {
        target.Fill(0);
        return;
    }
    engine::PixelBuffer::Resample(source.pixels(), target);
    BlurOnce(target);
}

uint32_t BlurDisplayEffect::Shade(uint32_t p, float lightness, float saturation) {
    float a = static_cast<float>(Channel(p, 24));
    float r = static_cast<float>(Channel(p, 16));
    float g = static_cast<float>(Channel(p, 8));
    float b = static_cast<float>(Channel(p, 0));
    // Each channel is moved toward this grey by the saturation, then scaled by the lightness. For
    // opaque 200, 100, 50 the grey is about 124.2, so at saturation 0.5 and lightness 1 red
    // becomes 162.
    float grey = 0.299f * r + 0.587f * g + 0.114f * b;
    auto shade = [&](float c) {
        float v = (grey + (c - grey) * saturation) * lightness;
        // Premultiplied: a channel never exceeds alpha.
        return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, a)));
    };
    return (Channel(p, 24) << 24) | (shade(r) << 16) | (shade(g) << 8) | shade(b);
}

void BlurDisplayEffect::Apply(const engine::Material& material, const engine::EffectContext&,
                              std::vector<engine::DrawPass>& passes) const {
    std::shared_ptr<engine::Texture> source = material.GetTexture(BlurRenderer::kTextureProperty);
    if (!source || source->empty()) {
        passes.clear();
        return;
    }
    const float lightness = material.GetFloat("_Lightness", 1.0f);
    const float saturation = material.GetFloat("_Saturation", 1.0f);
    // Entries hold their source weakly, so the cache does not keep it alive; copies of sources
    // that are gone are dropped here.
    std::erase_if(cache_, [](const Shaded& s) { return s.source.expired(); });
    auto hit = std::find_if(cache_.begin(), cache_.end(), [&](const Shaded& s) {
        // The version is part of the key, so a copy made from an earlier version of the texture is
        // not reused.
        return s.source.lock() == source && s.version == source->version() && s.lightness == lightness &&
               s.saturation == saturation;
    });
    std::shared_ptr<engine::Texture> shaded;
    if (hit != cache_.end()) {
        shaded = hit->result;
    } else {
        shaded = engine::Texture::Create(source->width(), source->height());
        const engine::PixelBuffer& in = source->pixels();
        engine::PixelBuffer& out = shaded->pixels();
        const size_t count = static_cast<size_t>(in.width()) * static_cast<size_t>(in.height());
        for (size_t i = 0; i < count; ++i) out.data()[i] = Shade(in.data()[i], lightness, saturation);
        shaded->MarkChanged();
        // Removes this source's outdated copy, so a source has at most one entry. If the cache is
        // still full, the front entry goes, which is the one added longest ago.
        std::erase_if(cache_, [&](const Shaded& s) { return s.source.lock() == source; });
        if (cache_.size() >= kCacheSize) cache_.erase(cache_.begin());
        cache_.push_back({source, source->version(), lightness, saturation, shaded});
    }
    for (engine::DrawPass& pass : passes) {
        pass.texture = shaded.get();
        // The texture field is a plain pointer; this shared reference keeps the copy alive for the
        // pass even if the cache evicts it.
        pass.keepAlive = shaded;
        pass.filter = engine::FilterMode::Bilinear;
        pass.repeat = false;
    }
}

void RegisterBlurEffects() {
    if (!engine::EffectRegistry::Exists(BlurRenderer::kPassShader)) {
        engine::EffectRegistry::Register(BlurRenderer::kPassShader, std::make_shared<GaussianBlurPassEffect>());
    }
    if (!engine::EffectRegistry::Exists(BlurRenderer::kDisplayShader)) {
        engine::EffectRegistry::Register(BlurRenderer::kDisplayShader, std::make_shared<BlurDisplayEffect>());
    }
}

}  // namespace OrvandiLib::Blur
