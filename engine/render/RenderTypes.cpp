/*
 * Makes the rendering classes known to the rest of the engine in a single call: types for
 * reflection, file loaders by extension, built-in effects and the render system itself.
 */
#include "engine/render/RenderTypes.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/render/Effect.h"
#include "engine/render/FollowCamera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/SpriteSheet.h"
#include "engine/runtime/Runtime.h"

namespace engine {

void RegisterRenderTypes() {
    RegisterType<Texture>();
    RegisterType<RenderTexture>();
    RegisterType<Sprite>();
    RegisterType<SpriteSheet>();
    RegisterType<Material>();
    RegisterType<Mesh>();
    RegisterType<Renderer>();
    RegisterType<SpriteRenderer>();
    RegisterType<MeshFilter>();
    RegisterType<MeshRenderer>();
    RegisterType<Camera>();
    RegisterType<FollowCamera>();
    AssetDatabase::RegisterLoader(".png", &Sprite::LoadPng);
    AssetDatabase::RegisterLoader(".mat.json", &Material::LoadFile);
    AssetDatabase::RegisterLoader(".sheet.json", &SpriteSheet::LoadFile);
    EffectRegistry::RegisterBuiltins();
    // This is the same instance that renderers and cameras register with. It is never destroyed,
    // so the pointer handed over stays valid until the process ends.
    Runtime::Get().AddSystem(&RenderSystem::Get());
}

}  // namespace engine
