#pragma once
#include <memory>

#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"

namespace engine {
class Camera;
class Material;
class RenderTexture;
class Texture;
}  // namespace engine

namespace OrvandiLib::Blur {

// Makes the blurred, dimmed snapshot of the screen that a popup shows behind itself: one render of the camera,
// a few blur passes at reduced size, and a material that draws the result. Lives on the camera's object.
class BlurRenderer final : public engine::Behaviour {
public:
    struct ShaderParams {
        int iterations = 8;       // blur passes
        int downRes = 1;          // halvings of the resolution; 0 keeps the size
        float brightness = 0.3f;  // the display material's "_Lightness"
        float saturation = 0.5f;  // the display material's "_Saturation"
        static void Reflect(engine::TypeBuilder<ShaderParams>& t);
    };
    static ShaderParams standard() { return {}; }

    static constexpr const char* kPassShader = "Hidden/GaussianBlur";
    static constexpr const char* kDisplayShader = "OrvandiLib/Blur/GaussianBlur";
    static constexpr const char* kTextureProperty = "_MobileBlur";

    static inline engine::Ref<BlurRenderer> instance;

    static void Reflect(engine::TypeBuilder<BlurRenderer>& t);

    // The renderer on the main camera's object (added when missing); null when there is no camera.
    static BlurRenderer* Create();
    static BlurRenderer* Create(engine::Camera* ThisCamera);

    // A new display material with a blurred snapshot of what the camera shows now. The caller owns it and
    // hands it back to FreeBlur.
    std::shared_ptr<engine::Material> GetBlur(ShaderParams param);
    // The same from a texture; with none, from what the camera shows now.
    std::shared_ptr<engine::Material> GetBlurFromTexture(const std::shared_ptr<engine::Texture>& source,
                                                         ShaderParams param);
    // Frees the material's snapshot texture and lets go of the material; nothing for none.
    void FreeBlur(std::shared_ptr<engine::Material>& mat) { FreeMaterial(mat); }
    // FreeBlur for callers whose renderer went with its camera.
    static void FreeMaterial(std::shared_ptr<engine::Material>& mat);

    engine::Camera* camera() const { return myCamera.get(); }

    void Awake() override;
    void OnDestroy() override;

private:
    void TakeCamera();
    void RenderFromScreen(engine::RenderTexture& target, ShaderParams param);
    void RenderFromTexture(const engine::Texture* source, engine::RenderTexture& target, ShaderParams param);
    // Renders the camera once into a temporary texture of screen size (the caller releases it).
    std::shared_ptr<engine::RenderTexture> Capture();
    // Runs the blur passes on a temporary texture of w by h, starting from current (released on the way),
    // then copies the last one into target and releases it.
    void BlurInto(std::shared_ptr<engine::RenderTexture> current, int w, int h, int iterations,
                  engine::RenderTexture& target);
    std::shared_ptr<engine::Material> MakeDisplayMaterial(std::shared_ptr<engine::RenderTexture> target,
                                                          ShaderParams param);

    engine::Ref<engine::Camera> myCamera;
    std::shared_ptr<engine::Material> shaderPassMaterial;
};

}  // namespace OrvandiLib::Blur
