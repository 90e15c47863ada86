#pragma once

namespace engine {

// Registers the rendering types (cameras, renderers, sprites, textures, materials, meshes, the follow camera),
// the ".png", ".mat.json" and ".sheet.json" loaders, the built-in effects and the render system. Safe to call
// more than once.
void RegisterRenderTypes();

}  // namespace engine
