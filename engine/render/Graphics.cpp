/*
 * Fills a render texture or the screen from a texture, through a material's effect or by plain
 * resampling; a null source or an empty target leaves everything untouched.
 */
#include "engine/render/Graphics.h"

#include "engine/render/Effect.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"

namespace engine {

void Graphics::Blit(const Texture* source, RenderTexture* target, const Material* material) {
    if (!source) return;
    PixelBuffer& out = target ? target->pixels() : RenderSystem::Get().screen();
    if (out.empty()) return;
    // Reading and writing the same pixels: work from a copy.
    std::shared_ptr<Texture> copy;
    // The copy lives until the function returns, so the raw source pointer stays valid through the
    // blit.
    if (static_cast<const Texture*>(target) == source) {
        copy = Texture::Create(0, 0);
        copy->pixels() = source->pixels();
        copy->filterMode = source->filterMode;
        source = copy.get();
    }
    if (material) {
        material->effect().Blit(*material, *source, out);
    } else {
        PixelBuffer::Resample(source->pixels(), out);
    }
    if (target) target->MarkChanged();
}

}  // namespace engine
