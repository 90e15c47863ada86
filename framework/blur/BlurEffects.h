#pragma once
#include <memory>
#include <vector>

#include "engine/render/Effect.h"

namespace OrvandiLib::Blur {

// "Hidden/GaussianBlur": each blit scales the source to the target's size and blurs it once.
class GaussianBlurPassEffect final : public engine::Effect {
public:
    void Blit(const engine::Material& material, const engine::Texture& source,
              engine::PixelBuffer& target) const override;
    // One blur of the pixels in place (a 5-tap binomial kernel across, then down).
    static void BlurOnce(engine::PixelBuffer& pixels);
};

// "OrvandiLib/Blur/GaussianBlur": draws the material's "_MobileBlur" over the element, its brightness scaled
// by "_Lightness" and its colour saturation by "_Saturation". Nothing is drawn without a texture.
class BlurDisplayEffect final : public engine::Effect {
public:
    void Apply(const engine::Material& material, const engine::EffectContext& context,
               std::vector<engine::DrawPass>& passes) const override;
    // The shaded copy of one pixel (premultiplied ARGB).
    static uint32_t Shade(uint32_t premultiplied, float lightness, float saturation);

private:
    // A backdrop is drawn every frame but changes almost never: keep the shaded copies.
    struct Shaded {
        std::weak_ptr<const engine::Texture> source;
        uint64_t version = 0;
        float lightness = 0.0f;
        float saturation = 0.0f;
        std::shared_ptr<engine::Texture> result;
    };
    mutable std::vector<Shaded> cache_;
};

// Installs both effects under their shader names; safe to call more than once.
void RegisterBlurEffects();

}  // namespace OrvandiLib::Blur
