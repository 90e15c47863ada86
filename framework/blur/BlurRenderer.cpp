/*
 * Produces blurred pictures of the screen or of a texture as materials ready to draw. GetBlur and
 * GetBlurFromTexture create a render target, let BlurInto fill it from the starting picture, and
 * wrap it in a display material with the brightness and saturation. The steps between use
 * temporary render textures, each released once the next step has read it. The finished target
 * stays with its material until FreeMaterial releases it.
 */
#include "framework/blur/BlurRenderer.h"

#include <algorithm>

#include "engine/object/GameObject.h"
#include "engine/platform/Display.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"

namespace OrvandiLib::Blur {
namespace {

using engine::RenderTexture;

// A negative shift is undefined; a size may not fall below one pixel.
int Shifted(int size, int downRes) { return std::max(1, size >> std::clamp(downRes, 0, 16)); }

// Falls back to the camera and then to 1 when the screen reports no size, so the result is at
// least 1 and can be divided by.
int ScreenWidth(const engine::Camera* camera) {
    int w = engine::Screen::width();
    return w > 0 ? w : (camera ? std::max(1, camera->pixelWidth()) : 1);
}
int ScreenHeight(const engine::Camera* camera) {
    int h = engine::Screen::height();
    return h > 0 ? h : (camera ? std::max(1, camera->pixelHeight()) : 1);
}

// The passes keep the proportions of the picture they start from.
int ProportionalHeight(int w, int fromWidth, int fromHeight) {
    // The cast drops the fraction. A width of 256 from a 1024 x 512 picture gives a height of 128.
    return std::max(1, static_cast<int>(static_cast<float>(w) / static_cast<float>(fromWidth) *
                                        static_cast<float>(fromHeight)));
}

}  // namespace

void BlurRenderer::ShaderParams::Reflect(engine::TypeBuilder<ShaderParams>& t) {
    t.Field("iterations", &ShaderParams::iterations)
        .Field("downRes", &ShaderParams::downRes)
        .Field("brightness", &ShaderParams::brightness)
        .Field("saturation", &ShaderParams::saturation);
}

void BlurRenderer::Reflect(engine::TypeBuilder<BlurRenderer>&) {}

BlurRenderer* BlurRenderer::Create() { return Create(engine::Camera::main()); }

BlurRenderer* BlurRenderer::Create(engine::Camera* ThisCamera) {
    if (!ThisCamera) return nullptr;
    // Reuses the renderer already on the camera, so repeated calls do not stack components. A null
    // camera returns earlier and leaves the current instance as it was.
    BlurRenderer* renderer = ThisCamera->GetComponent<BlurRenderer>();
    if (!renderer) renderer = ThisCamera->gameObject()->AddComponent<BlurRenderer>();
    renderer->TakeCamera();
    instance = renderer;
    return renderer;
}

void BlurRenderer::TakeCamera() {
    // Fills in only what is missing, so Create, Awake and the blur calls can each run it in any
    // order.
    if (!myCamera) myCamera = GetComponent<engine::Camera>();
    if (!shaderPassMaterial) shaderPassMaterial = engine::Material::Create(kPassShader);
}

void BlurRenderer::Awake() { TakeCamera(); }

void BlurRenderer::OnDestroy() {
    shaderPassMaterial.reset();
    // Cleared only if it still points here; a renderer created later on another camera keeps its
    // place.
    if (instance.get() == this) instance = nullptr;
}

std::shared_ptr<engine::Material> BlurRenderer::GetBlur(ShaderParams param) {
    TakeCamera();
    float aspect = myCamera ? myCamera->aspect() : 1.0f;
    int baseWidth = 512, baseHeight = 512;
    // A portrait camera gets 512 x 1024, a landscape one 1024 x 512, and a square or missing one
    // 512 x 512. With downRes 2 the landscape target shrinks to 256 x 128.
    if (aspect < 1.0f) {
        baseHeight = 1024;
    } else if (aspect > 1.0f) {
        baseWidth = 1024;
    }
    auto target = RenderTexture::Create(Shifted(baseWidth, param.downRes), Shifted(baseHeight, param.downRes), 24);
    RenderFromScreen(*target, param);
    return MakeDisplayMaterial(std::move(target), param);
}

std::shared_ptr<engine::Material> BlurRenderer::GetBlurFromTexture(const std::shared_ptr<engine::Texture>& source,
                                                                   ShaderParams param) {
    TakeCamera();
    // The target has this shape whatever the source's proportions; the blur passes keep those
    // proportions, and the last blit brings the picture to the target.
    auto target = RenderTexture::Create(Shifted(1024, param.downRes), Shifted(512, param.downRes), 24);
    RenderFromTexture(source.get(), *target, param);
    return MakeDisplayMaterial(std::move(target), param);
}

std::shared_ptr<engine::Material> BlurRenderer::MakeDisplayMaterial(std::shared_ptr<RenderTexture> target,
                                                                    ShaderParams param) {
    auto mat = engine::Material::Create(kDisplayShader);
    mat->SetTexture(kTextureProperty, std::move(target));
    mat->SetFloat("_Lightness", param.brightness);
    mat->SetFloat("_Saturation", param.saturation);
    return mat;
}

void BlurRenderer::FreeMaterial(std::shared_ptr<engine::Material>& mat) {
    if (!mat) return;
    // The target must be released while the material still refers to it. The cast leaves a texture
    // of another kind alone, and the reset also empties the caller's pointer.
    if (auto texture = std::dynamic_pointer_cast<RenderTexture>(mat->GetTexture(kTextureProperty))) texture->Release();
    mat->SetTexture(kTextureProperty, nullptr);
    mat.reset();
}

std::shared_ptr<RenderTexture> BlurRenderer::Capture() {
    auto capture = RenderTexture::GetTemporary(ScreenWidth(myCamera.get()), ScreenHeight(myCamera.get()), 24);
    if (engine::Camera* cam = myCamera.get()) {
        auto screenTarget = cam->targetTexture;
        cam->targetTexture = capture;
        cam->Render();
        // Restores the camera's own target; otherwise it would go on drawing into a temporary
        // texture that the caller releases.
        cam->targetTexture = screenTarget;
    } else {
        // With no camera nothing is drawn into the capture, so it is filled with 0 and a blank
        // picture goes through the passes.
        capture->pixels().Fill(0);
        capture->MarkChanged();
    }
    return capture;
}

void BlurRenderer::BlurInto(std::shared_ptr<RenderTexture> current, int w, int h, int iterations,
                            RenderTexture& target) {
    // Takes over the texture passed in, so callers must not use it afterwards. Each pass blurs
    // into a new temporary and gives the old one back, which keeps no more than two in use. With
    // zero iterations the picture is copied to the target without blur.
    for (int i = 0; i < iterations; ++i) {
        auto next = RenderTexture::GetTemporary(w, h);
        engine::Graphics::Blit(current.get(), next.get(), shaderPassMaterial.get());
        RenderTexture::ReleaseTemporary(current);
        current = std::move(next);
    }
    engine::Graphics::Blit(current.get(), &target);
    RenderTexture::ReleaseTemporary(current);
}

void BlurRenderer::RenderFromScreen(RenderTexture& target, ShaderParams param) {
    const int screenWidth = ScreenWidth(myCamera.get());
    const int screenHeight = ScreenHeight(myCamera.get());
    auto capture = Capture();
    // The target is reduced once already; the passes run one reduction further below it.
    const int w = Shifted(target.width(), param.downRes);
    // A target 256 wide with downRes 2 gives passes 64 wide; for a 2048 x 1024 screen they are 32
    // high.
    const int h = ProportionalHeight(w, screenWidth, screenHeight);
    auto copy = RenderTexture::GetTemporary(screenWidth, screenHeight, 24);
    engine::Graphics::Blit(capture.get(), copy.get());
    RenderTexture::ReleaseTemporary(capture);
    BlurInto(std::move(copy), w, h, param.iterations, target);
}

void BlurRenderer::RenderFromTexture(const engine::Texture* source, RenderTexture& target, ShaderParams param) {
    std::shared_ptr<RenderTexture> capture;
    if (!source || source->empty()) {
        // A missing or empty source is replaced by the camera's picture. The raw pointer then
        // refers to the capture, which therefore may be released only after the blit below has
        // read it.
        capture = Capture();
        source = capture.get();
    }
    // Here the passes are sized from the source, not from the target: a source 1024 wide with
    // downRes 2 is blurred at a width of 256.
    const int w = Shifted(source->width(), param.downRes);
    const int h = ProportionalHeight(w, source->width(), source->height());
    auto reduced = RenderTexture::GetTemporary(w, h, 24);
    engine::Graphics::Blit(source, reduced.get());
    if (capture) RenderTexture::ReleaseTemporary(capture);
    BlurInto(std::move(reduced), w, h, param.iterations, target);
}

}  // namespace OrvandiLib::Blur
