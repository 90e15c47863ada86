#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/Rasterizer.h"

namespace engine {

class Material;
class Texture;

// One way of drawing a piece of geometry: what an effect may change about a draw.
struct DrawPass {
    const Texture* texture = nullptr;  // null: a solid colour
    Color color = Color::white();      // multiplies the texels (the renderer's colour)
    Color addColor = Color::clear();   // rgb added to every texel after the colour (the flash tint)
    BlendMode blend = BlendMode::Alpha;
    FilterMode filter = FilterMode::Bilinear;
    bool repeat = false;                // wrap texture coordinates (tiled and scrolling layers)
    Vector2 uvScale{1.0f, 1.0f};        // texture coordinates are scaled, then offset
    Vector2 uvOffset{0.0f, 0.0f};
    // Textures processed by an effect (tinted or blurred copies) are kept alive here while the draw lasts.
    std::shared_ptr<const Texture> keepAlive;
};

// What the effect may want to know about the moment of drawing.
struct EffectContext {
    Vector2 cameraPosition;  // world position of the camera drawing (or the main camera, for screen overlays)
    float time = 0.0f;       // game time
};

// A C++ stand-in for a shader, found by the shader name a material carries. The engine registers its own
// ("Sprites/Default", "Sprites/Additive", "Sprites/Parallax"); the framework adds its own at start-up.
class Effect {
public:
    virtual ~Effect() = default;
    // Turns one draw into the passes that make it. `passes` comes holding the plain draw; change it, or add
    // passes after it. The default leaves it alone.
    virtual void Apply(const Material& material, const EffectContext& context, std::vector<DrawPass>& passes) const;
    // A blit through this effect: fills target (premultiplied pixels, already sized) from source. The default
    // draws the source stretched over the target with Apply's passes, replacing what was there.
    virtual void Blit(const Material& material, const Texture& source, PixelBuffer& target) const;
};

class EffectRegistry {
public:
    static void Register(const std::string& shaderName, std::shared_ptr<const Effect> effect);
    // Null when no effect has that name.
    static const Effect* Find(const std::string& shaderName);
    static bool Exists(const std::string& shaderName) { return Find(shaderName) != nullptr; }
    // Installs the engine's own effects; safe to call more than once.
    static void RegisterBuiltins();
};

}  // namespace engine
