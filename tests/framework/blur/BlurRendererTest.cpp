/*
 * Tests the screen blur from both ends: the renderer that turns the camera's view or a texture
 * into a material holding a blurred snapshot, and the effects it draws with. MakeScene sets up a
 * known picture, GetBlur makes a snapshot of it, and TargetOf takes the render texture out of the
 * returned material so that its pixels can be read. The effect registry and the texture pool are
 * shared between tests, so the fixture restores the one and clears the other. The BlurEffects
 * tests call the effects on small pixel buffers, without a scene.
 */
#include "framework/blur/BlurRenderer.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/object/GameObject.h"
#include "engine/platform/Display.h"
#include "engine/render/Camera.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Effect.h"
#include "engine/render/Material.h"
#include "engine/render/PixelBuffer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/runtime/CoreTypes.h"
#include "engine/runtime/ProjectSettings.h"
#include "engine/runtime/Runtime.h"
#include "framework/blur/BlurEffects.h"
#include "framework/popup/PopupTypes.h"

namespace {

using OrvandiLib::Blur::BlurDisplayEffect;
using OrvandiLib::Blur::BlurRenderer;
using OrvandiLib::Blur::GaussianBlurPassEffect;

// Stands in for the blur pass to see which blits the renderer makes.
class RecordingPass : public engine::Effect {
public:
    struct Blit {
        int fromWidth, fromHeight, toWidth, toHeight;
    };
    mutable std::vector<Blit> blits;
    void Blit(const engine::Material& m, const engine::Texture& source, engine::PixelBuffer& target) const override {
        blits.push_back({source.width(), source.height(), target.width(), target.height()});
        // The real pass still runs, so the renderer goes on with a blurred target and not an
        // unwritten one.
        GaussianBlurPassEffect().Blit(m, source, target);
    }
};

class BlurRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Runtime::Get().Reset();
        engine::RegisterCoreTypes();
        OrvandiLib::RegisterPopupTypes();
        engine::ProjectSettings::SetForTests({{"sortingLayers", {"Default"}}, {"tags", {"MainCamera"}}});
        engine::RenderTexture::ClearPool();
        engine::Runtime::Get().CreateEmptyScene("Test");
    }
    void TearDown() override {
        // The real pass again for whoever runs next.
        engine::EffectRegistry::Register(BlurRenderer::kPassShader, std::make_shared<GaussianBlurPassEffect>());
        engine::Runtime::Get().Reset();
        engine::RenderTexture::ClearPool();
    }

    // A black view with a white right half: a sharp edge down the middle of the screen.
    engine::Camera* MakeScene(int width, int height) {
        engine::Screen::SetSizeForTests(width, height);
        auto* go = engine::GameObject::Create("Main Camera");
        go->SetTag("MainCamera");
        go->transform()->SetPosition({0, 0, -10});
        auto* camera = go->AddComponent<engine::Camera>();
        camera->orthographicSize = 5;
        camera->backgroundColor = engine::Color::black();
        auto texture = engine::Texture::Create(4, 4);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) texture->SetPixel(x, y, engine::Color::white());
        }
        texture->Apply();
        auto* half = engine::GameObject::Create("Half");
        // 4 px at 4 px per unit is one unit; stretch it over the right half of any view.
        half->transform()->SetLocalScale({40, 20, 1});
        // 40 units wide and centred at x = 20, the square spans 0 to 40. Its left edge is at the
        // camera's x of 0, which puts the step from black to white in the middle at any screen
        // size.
        half->transform()->SetPosition({20, 0, 0});
        half->AddComponent<engine::SpriteRenderer>()->sprite = engine::Sprite::Create(texture, {0.5f, 0.5f}, 4.0f);
        return camera;
    }

    // Gives null when the material has no snapshot, as after FreeBlur, or holds another kind of
    // texture, since the cast then yields null.
    static std::shared_ptr<engine::RenderTexture> TargetOf(const std::shared_ptr<engine::Material>& m) {
        return std::dynamic_pointer_cast<engine::RenderTexture>(m->GetTexture(BlurRenderer::kTextureProperty));
    }
};

TEST_F(BlurRendererTest, TargetSizeFollowsTheScreensShapeAndThePassesKeepItsProportions) {
    struct Case {
        const char* shape;
        int screenWidth, screenHeight, downRes;
        int targetWidth, targetHeight;
        int passWidth, passHeight;
    };
    // In these cases the target's long side is 1024 >> downRes and the short side half that; a
    // square has 512 >> downRes both ways. The passes use the target's width >> downRes, with a
    // height that keeps the screen's proportions, cut to a whole number. Portrait with downRes 1:
    // target 256 x 512, pass width 256 >> 1 = 128, height 128 * 640 / 360 = about 227.6, so 227.
    // Square with downRes 2: 512 >> 2 = 128, then 128 >> 2 = 32.
    const Case cases[] = {
        {"landscape", 1280, 720, 1, 512, 256, 256, 144},
        {"landscape, full size", 1280, 720, 0, 1024, 512, 1024, 576},
        {"portrait", 360, 640, 1, 256, 512, 128, 227},
        {"square", 300, 300, 1, 256, 256, 128, 128},
        {"square, quarter size", 300, 300, 2, 128, 128, 32, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        engine::Runtime::Get().CreateEmptyScene("Test");
        auto pass = std::make_shared<RecordingPass>();
        // Registered before the renderer exists, so the recorder is in place whenever the renderer
        // looks up its pass.
        engine::EffectRegistry::Register(BlurRenderer::kPassShader, pass);
        MakeScene(c.screenWidth, c.screenHeight);
        BlurRenderer* renderer = BlurRenderer::Create();
        ASSERT_NE(renderer, nullptr);
        BlurRenderer::ShaderParams params;
        params.iterations = 3;
        params.downRes = c.downRes;
        params.brightness = 0.4f;
        params.saturation = 0.6f;
        auto material = renderer->GetBlur(params);
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->shaderName(), BlurRenderer::kDisplayShader);
        EXPECT_FLOAT_EQ(material->GetFloat("_Lightness"), 0.4f);
        EXPECT_FLOAT_EQ(material->GetFloat("_Saturation"), 0.6f);
        auto target = TargetOf(material);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->width(), c.targetWidth);
        EXPECT_EQ(target->height(), c.targetHeight);
        ASSERT_EQ(pass->blits.size(), 3u);
        // The first pass shrinks the screen-sized copy and blurs; the others blur at that size.
        EXPECT_EQ(pass->blits[0].fromWidth, c.screenWidth);
        EXPECT_EQ(pass->blits[0].fromHeight, c.screenHeight);
        for (const auto& b : pass->blits) {
            EXPECT_EQ(b.toWidth, c.passWidth);
            EXPECT_EQ(b.toHeight, c.passHeight);
        }
        EXPECT_EQ(engine::RenderTexture::freeTemporaryCount(), engine::RenderTexture::temporaryCount())
            << "every temporary texture is back in the pool";
        EXPECT_EQ(renderer->camera()->targetTexture, nullptr) << "the camera draws to the screen again";
    }
}

TEST_F(BlurRendererTest, NoIterationsGiveASharpReducedCopyAndPassesSoftenTheEdge) {
    MakeScene(320, 180);
    BlurRenderer* renderer = BlurRenderer::Create();
    // Reads the red channel of the middle row from left to right; in a black and white view one
    // channel is enough.
    auto rowAcross = [](const engine::RenderTexture& t) {
        std::vector<float> row;
        for (int x = 0; x < t.width(); ++x) row.push_back(t.GetPixel(x, t.height() / 2).r);
        return row;
    };
    // Counts the pixels that are neither black nor white, which measures the width of the edge;
    // the 0.05 margin at both ends keeps small rounding out of it.
    auto greys = [](const std::vector<float>& row) {
        int n = 0;
        for (float v : row) n += v > 0.05f && v < 0.95f;
        return n;
    };
    BlurRenderer::ShaderParams sharp;
    sharp.iterations = 0;
    sharp.downRes = 1;
    auto plain = rowAcross(*TargetOf(renderer->GetBlur(sharp)));
    EXPECT_LT(plain.front(), 0.05f);
    EXPECT_GT(plain.back(), 0.95f);
    EXPECT_LE(greys(plain), 4) << "a reduced copy keeps the edge within a few pixels";

    BlurRenderer::ShaderParams soft = sharp;
    soft.iterations = 6;
    auto blurred = rowAcross(*TargetOf(renderer->GetBlur(soft)));
    EXPECT_LT(blurred.front(), 0.05f);
    EXPECT_GT(blurred.back(), 0.95f);
    EXPECT_GT(greys(blurred), greys(plain) + 8) << "the blur spreads the edge over many pixels";
}

TEST_F(BlurRendererTest, FreeBlurReleasesTheSnapshotOnceAndIgnoresNothing) {
    MakeScene(320, 180);
    BlurRenderer* renderer = BlurRenderer::Create();
    std::shared_ptr<engine::Material> none;
    renderer->FreeBlur(none);
    EXPECT_EQ(none, nullptr);

    auto material = renderer->GetBlur(BlurRenderer::standard());
    // A second owner of the material. FreeBlur nulls just the pointer passed to it, so this one
    // shows what happens to the material itself: its texture is taken out, and the render texture
    // is released although the test still holds a pointer to it.
    auto keptByTheImage = material;
    auto target = TargetOf(material);
    ASSERT_TRUE(target && target->IsCreated());
    renderer->FreeBlur(material);
    EXPECT_EQ(material, nullptr);
    EXPECT_FALSE(target->IsCreated());
    EXPECT_EQ(keptByTheImage->GetTexture(BlurRenderer::kTextureProperty), nullptr);
    // The texture is already gone, so this call has nothing to release and just clears the
    // pointer.
    renderer->FreeBlur(keptByTheImage);  // the same, already freed material
    EXPECT_EQ(keptByTheImage, nullptr);
}

TEST_F(BlurRendererTest, CreateKeepsOneRendererPerCameraAndNeedsACamera) {
    EXPECT_EQ(BlurRenderer::Create(), nullptr) << "no camera, no snapshot";
    engine::Camera* camera = MakeScene(320, 180);
    BlurRenderer* first = BlurRenderer::Create();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject(), camera->gameObject());
    // Create returns the renderer already on the camera, whether the camera is named or found, so
    // the pointers match and the component count stays at 1.
    EXPECT_EQ(BlurRenderer::Create(), first);
    EXPECT_EQ(BlurRenderer::Create(camera), first);
    EXPECT_EQ(BlurRenderer::instance.get(), first);
    EXPECT_EQ(camera->GetComponents<BlurRenderer>().size(), 1u);
}

TEST_F(BlurRendererTest, FromATextureTheTargetIsAlwaysWideAndWithoutOneTheCameraIsUsed) {
    // The portrait screen matters: GetBlur would make a 256 x 512 target for this shape, as in the
    // portrait case above, so 512 x 256 shows that the screen's shape is not used here.
    MakeScene(180, 320);
    BlurRenderer* renderer = BlurRenderer::Create();
    auto source = engine::Texture::Create(64, 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) source->SetPixel(x, y, engine::Color::red());
    }
    source->Apply();
    BlurRenderer::ShaderParams params;
    params.iterations = 2;
    params.downRes = 1;
    auto fromTexture = TargetOf(renderer->GetBlurFromTexture(source, params));
    EXPECT_EQ(fromTexture->width(), 512);
    EXPECT_EQ(fromTexture->height(), 256);
    engine::Color c = fromTexture->GetPixel(256, 128);
    EXPECT_GT(c.r, 0.95f);
    EXPECT_LT(c.g, 0.05f);
    // A null source falls back to the camera, and the target stays wide all the same. Pixel 500 of
    // 512 lies near the right edge, inside the white half.
    auto fromCamera = TargetOf(renderer->GetBlurFromTexture(nullptr, params));
    EXPECT_EQ(fromCamera->width(), 512);
    EXPECT_GT(fromCamera->GetPixel(500, 128).r, 0.95f) << "the white right half of the view";
    EXPECT_EQ(engine::RenderTexture::freeTemporaryCount(), engine::RenderTexture::temporaryCount());
}

TEST(BlurEffects, OnePassSpreadsALitPixelOverFiveByFiveAndKeepsItsLight) {
    // Four empty pixels on each side of the lit one leave room for a reach of 2, so no light is
    // lost at the border.
    engine::PixelBuffer pixels(9, 9, 0);
    pixels.row(4)[4] = 0xFFFFFFFFu;
    GaussianBlurPassEffect::BlurOnce(pixels);
    auto alpha = [&](int x, int y) { return static_cast<int>(pixels.row(y)[x] >> 24); };
    int total = 0;
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            total += alpha(x, y);
            if (std::abs(x - 4) > 2 || std::abs(y - 4) > 2) {
                EXPECT_EQ(alpha(x, y), 0) << x << "," << y;
            }
        }
    }
    // The blur spreads the light without adding or losing any, so the sum stays near 255; the
    // margin of 12 allows for rounding in up to 25 pixels.
    EXPECT_NEAR(total, 255, 12);
    EXPECT_GT(alpha(4, 4), alpha(3, 4));
    EXPECT_GT(alpha(3, 4), alpha(2, 4));
    EXPECT_EQ(alpha(3, 4), alpha(5, 4));
    EXPECT_EQ(alpha(4, 3), alpha(4, 5));
}

TEST(BlurEffects, TheBackdropScalesBrightnessAndSaturation) {
    struct Case {
        float lightness, saturation;
        engine::Color in, out;
    };
    // Shading blends a colour with its grey and scales it by the lightness. Pure red has the grey
    // 0.299, so saturation 0.5 gives 0.299 + 0.5 * (1 - 0.299) = 0.6495 in red and 0.299 * 0.5 =
    // 0.1495 in the others. In the last case the premultiplied 0.5 doubles to 1, is held at the
    // alpha of 0.5, and unpacks to 1 again.
    const Case cases[] = {
        {1.0f, 1.0f, {0.8f, 0.4f, 0.2f, 1}, {0.8f, 0.4f, 0.2f, 1}},
        {0.5f, 1.0f, {0.8f, 0.4f, 0.2f, 1}, {0.4f, 0.2f, 0.1f, 1}},
        // No saturation: the grey of the same brightness.
        {1.0f, 0.0f, {1.0f, 0.0f, 0.0f, 1}, {0.299f, 0.299f, 0.299f, 1}},
        {1.0f, 0.5f, {1.0f, 0.0f, 0.0f, 1}, {0.6495f, 0.1495f, 0.1495f, 1}},
        // Half-transparent texels stay premultiplied: no channel above alpha.
        {2.0f, 1.0f, {1.0f, 1.0f, 1.0f, 0.5f}, {1.0f, 1.0f, 1.0f, 0.5f}},
    };
    for (const Case& c : cases) {
        engine::Color out = engine::PixelBuffer::Unpack(
            BlurDisplayEffect::Shade(engine::PixelBuffer::Pack(c.in), c.lightness, c.saturation));
        EXPECT_NEAR(out.r, c.out.r, 0.02f) << c.lightness << " " << c.saturation;
        EXPECT_NEAR(out.g, c.out.g, 0.02f) << c.lightness << " " << c.saturation;
        EXPECT_NEAR(out.b, c.out.b, 0.02f) << c.lightness << " " << c.saturation;
        EXPECT_NEAR(out.a, c.out.a, 0.01f) << c.lightness << " " << c.saturation;
    }
}

TEST(BlurEffects, TheBackdropDrawsItsSnapshotAndNothingOnceFreed) {
    OrvandiLib::Blur::RegisterBlurEffects();
    auto snapshot = engine::RenderTexture::Create(2, 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) snapshot->SetPixel(x, y, {0.0f, 0.8f, 0.0f, 1.0f});
    }
    snapshot->Apply();
    auto material = engine::Material::Create(BlurRenderer::kDisplayShader);
    material->SetTexture(BlurRenderer::kTextureProperty, snapshot);
    material->SetFloat("_Lightness", 0.5f);
    material->SetFloat("_Saturation", 1.0f);

    engine::PixelBuffer screen(8, 8, engine::PixelBuffer::Pack(engine::Color::blue()));
    // The quad is drawn without a texture of its own, so what appears comes from the material. The
    // scope directs drawing to the screen buffer until the lambda returns.
    auto draw = [&] {
        engine::Draw2D::TargetScope scope(&screen, {});
        engine::Mesh2D quad;
        quad.AddQuad({0, 0, 8, 8}, {0, 0, 1, 1});
        engine::Draw2D::DrawMesh(quad, {}, nullptr, engine::Color::white(), material.get());
    };
    draw();
    engine::Color c = screen.GetPixel(4, 4);
    // Green is 0.8 * 0.5 = 0.4, and the opaque snapshot covers the blue background.
    EXPECT_NEAR(c.g, 0.4f, 0.02f);
    EXPECT_NEAR(c.b, 0.0f, 0.02f);

    // The material variable keeps the object alive when FreeMaterial takes the other pointer, so
    // the second draw uses a material that has lost its snapshot. The refill with blue makes
    // anything drawn over it visible.
    std::shared_ptr<engine::Material> owned = material;
    BlurRenderer::FreeMaterial(owned);
    screen.Fill(engine::PixelBuffer::Pack(engine::Color::blue()));
    draw();
    EXPECT_NEAR(screen.GetPixel(4, 4).b, 1.0f, 0.01f) << "a freed backdrop draws nothing";
}

}  // namespace
