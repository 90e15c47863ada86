#pragma once
#include <memory>

namespace engine {

class Material;
class RenderTexture;
class Texture;

class Graphics {
public:
    // Fills target (null: the screen) from source through the material's effect; with no material, a
    // scaled copy. Blurs and other full-image effects are written as effects with their own Blit.
    static void Blit(const Texture* source, RenderTexture* target, const Material* material = nullptr);
    static void Blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& target,
                     const Material* material = nullptr) {
        Blit(source.get(), target.get(), material);
    }
};

}  // namespace engine
