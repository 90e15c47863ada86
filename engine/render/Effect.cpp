#include "engine/render/Effect.h"

#include <map>

#include "engine/render/Draw2D.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

struct Registry {
    std::map<std::string, std::shared_ptr<const Effect>> effects;
    uint64_t generation = 1;
};
Registry& R() {
    static Registry r;
    return r;
}

// The plain sprite look: texels times the renderer's colour times "_Color", plus "_AddColor" (the white
// flash: a tint of 1 turns every visible texel white).
class SpriteEffect : public Effect {
public:
    void Apply(const Material& m, const EffectContext&, std::vector<DrawPass>& passes) const override {
        Color tint = m.GetColor("_Color", Color::white());
        Color add = m.GetColor("_AddColor", Color::clear());
        for (DrawPass& p : passes) {
            p.color = p.color * tint;
            p.addColor = {add.r, add.g, add.b, 0.0f};
        }
    }
};

// Light that adds up (sparks, glows): the sprite look with additive blending.
class AdditiveEffect : public SpriteEffect {
public:
    void Apply(const Material& m, const EffectContext& c, std::vector<DrawPass>& passes) const override {
        SpriteEffect::Apply(m, c, passes);
        for (DrawPass& p : passes) p.blend = BlendMode::Additive;
    }
};

// Scrolling background layers. The texture repeats and shifts by "_Offset" plus the camera position times
// "_Factor" times "_Direction" (one texture coordinate unit = one repeat of the image), so a layer with a
// small factor seems far away.
class ParallaxEffect : public SpriteEffect {
public:
    void Apply(const Material& m, const EffectContext& c, std::vector<DrawPass>& passes) const override {
        SpriteEffect::Apply(m, c, passes);
        float factor = m.GetFloat("_Factor", 0.0f);
        Vector4 dir = m.GetVector("_Direction", {1, 1, 0, 0});
        Vector4 off = m.GetVector("_Offset", {0, 0, 0, 0});
        for (DrawPass& p : passes) {
            p.repeat = true;
            p.uvOffset = p.uvOffset + Vector2{off.x + c.cameraPosition.x * factor * dir.x,
                                              off.y + c.cameraPosition.y * factor * dir.y};
        }
    }
};

}  // namespace

namespace detail {
uint64_t EffectRegistryGeneration() { return R().generation; }
const Effect& DefaultEffect() {
    static SpriteEffect effect;
    return effect;
}
}  // namespace detail

void Effect::Apply(const Material&, const EffectContext&, std::vector<DrawPass>&) const {}

void Effect::Blit(const Material& material, const Texture& source, PixelBuffer& target) const {
    if (target.empty()) return;
    Draw2D::TargetScope scope(&target, Draw2D::effectContext());
    target.Fill(0);
    Mesh2D quad;
    quad.AddQuad({0, 0, static_cast<float>(target.width()), static_cast<float>(target.height())}, {0, 0, 1, 1});
    Draw2D::DrawMesh(quad, {}, &source, Color::white(), &material, BlendMode::Alpha);
}

void EffectRegistry::Register(const std::string& shaderName, std::shared_ptr<const Effect> effect) {
    R().effects[shaderName] = std::move(effect);
    ++R().generation;
}

const Effect* EffectRegistry::Find(const std::string& shaderName) {
    auto& e = R().effects;
    auto it = e.find(shaderName);
    return it == e.end() ? nullptr : it->second.get();
}

void EffectRegistry::RegisterBuiltins() {
    if (!Find("Sprites/Default")) {
        // The default effect object outlives every registry change; the registry holds a non-owning alias.
        Register("Sprites/Default", std::shared_ptr<const Effect>(&detail::DefaultEffect(), [](const Effect*) {}));
    }
    if (!Find("Sprites/Additive")) Register("Sprites/Additive", std::make_shared<AdditiveEffect>());
    if (!Find("Sprites/Parallax")) Register("Sprites/Parallax", std::make_shared<ParallaxEffect>());
}

}  // namespace engine
