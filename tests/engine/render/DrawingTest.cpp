/*
 * Checks drawing from the bottom up: triangle rasterizing, sprite geometry, meshes, effects,
 * blits, and the files that describe sprites and materials. The lower tests work on a pixel buffer
 * or a Mesh2D without a scene, while the RenderTest ones set up a camera or target, draw, and read
 * pixels back. Expected values are simple enough to work out by hand: flat colours, small
 * point-filtered textures and round scales. World y points up and screenshot rows count down, so a
 * mesh in the lower half of the view is looked for in the higher rows.
 */
#include "engine/render/Draw2D.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SpriteSheet.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneLoader.h"
#include "tests/engine/render/RenderTestSupport.h"

using namespace engine;

namespace {

// Compares whole packed pixels, so a colour that is off by one step in one channel is not counted.
int CountPixels(const PixelBuffer& b, uint32_t value) {
    int n = 0;
    for (int i = 0; i < b.width() * b.height(); ++i) n += b.data()[i] == value;
    return n;
}

// Shapes split into triangles cover each pixel once: added up at half strength, a seam would show as a
// brighter line and a gap as a dark one.
TEST(RasterizerTest, SharedEdgesCoverEveryPixelExactlyOnce) {
    PixelBuffer target(64, 64, 0xFF000000u);
    RasterState st;
    st.blend = BlendMode::Additive;
    // Two hits add up to a brighter value than one, so a doubled pixel matches neither the
    // single-hit colour nor the background, and the sum below falls short of 4096.
    Color half{0.5f, 0.5f, 0.5f, 1};
    // A fan of six triangles round (31.3, 30.7) and a turned quad, split along odd diagonals.
    std::vector<RasterVertex> fan{{31.3f, 30.7f, 0, 0, half}};
    // Seven rim points for six triangles: the last repeats the first one full turn later, so the
    // fan closes without wrapping its indices.
    for (int i = 0; i <= 6; ++i) {
        float a = static_cast<float>(i) / 6.0f * 6.2831853f + 0.2f;
        fan.push_back({31.3f + 20.0f * std::cos(a), 30.7f + 20.0f * std::sin(a), 0, 0, half});
    }
    std::vector<int> idx;
    for (int i = 1; i <= 6; ++i) idx.insert(idx.end(), {0, i, i + 1});
    Rasterizer::DrawTriangles(target, fan.data(), idx.data(), static_cast<int>(idx.size()), st);
    // This pixel lies next to the fan's centre and stands for a single hit. If it were hit twice
    // itself, too few other pixels would match it and the count would fail.
    uint32_t once = target.row(31)[31];
    ASSERT_NE(once, 0xFF000000u);
    int covered = CountPixels(target, once);
    EXPECT_EQ(covered + CountPixels(target, 0xFF000000u), 64 * 64) << "every pixel is either untouched or hit once";
    // Six equilateral triangles of side 20 have an area of about 1039. The margin of 40 allows for
    // pixels along the rim.
    EXPECT_NEAR(covered, 6 * 0.5f * 400.0f * std::sin(6.2831853f / 6.0f), 40.0f) << "the hexagon's area";
}

TEST(RasterizerTest, TexturesRepeatWhenAskedAndClampOtherwise) {
    auto tex = Texture::Create(2, 1);
    tex->SetPixel(0, 0, Color{1, 0, 0, 1});
    tex->SetPixel(1, 0, Color{0, 1, 0, 1});
    tex->Apply();
    PixelBuffer target(8, 1);
    RasterState st;
    st.texture = tex.get();
    st.filter = FilterMode::Point;
    st.repeat = true;
    // Texture u runs from 0 to 2 over 8 pixels, so column x samples (x + 0.5) / 4. Column 4 gives
    // 1.125, which repeats to red at 0.125 or clamps to the last, green texel.
    RasterVertex q[4] = {{0, 0, 0, 0, {}}, {8, 0, 2, 0, {}}, {8, 1, 2, 1, {}}, {0, 1, 0, 1, {}}};
    Rasterizer::DrawQuad(target, q, st);
    std::string seen;
    for (int x = 0; x < 8; ++x) seen += target.GetPixel(x, 0).r > 0.5f ? 'R' : 'G';
    EXPECT_EQ(seen, "RRGGRRGG");
    st.repeat = false;
    // This draws over the first result, so columns 4 and 5 have to turn from red to green.
    Rasterizer::DrawQuad(target, q, st);
    seen.clear();
    for (int x = 0; x < 8; ++x) seen += target.GetPixel(x, 0).r > 0.5f ? 'R' : 'G';
    EXPECT_EQ(seen, "RRGGGGGG");
}

TEST(SpriteGeometryTest, SlicedCornersKeepTheirSizeAndFillsCutTheSprite) {
    auto tex = Texture::Create(100, 50);
    // As the checks below bear out, the border is given as left, bottom, right, top: 10, 5, 20 and
    // 15 pixels.
    auto sprite = Sprite::Create(tex, {0, 0, 100, 50}, {0.5f, 0.5f}, 100, {10, 5, 20, 15});
    Mesh2D m;
    SpriteGeometry::Sliced(*sprite, {0, 0, 400, 300}, 1.0f, true, m);
    // Nine pieces of two triangles each. Every piece has four vertices of its own, so index 2 is
    // the inner corner of the first piece and size - 4 the inner corner of the last, at 400 - 20
    // and 300 - 15.
    ASSERT_EQ(m.indices.size(), 9u * 6u);
    // The bottom-left corner piece: 10x5 pixels showing texture 0..0.1 x 0..0.1.
    EXPECT_EQ(m.positions[2], (Vector2{10, 5}));
    EXPECT_EQ(m.uvs[2], (Vector2{0.1f, 0.1f}));
    // The top-right corner ends at the rectangle's corner with its own size.
    EXPECT_EQ(m.positions[m.positions.size() - 4], (Vector2{380, 285}));
    m.Clear();
    SpriteGeometry::Sliced(*sprite, {0, 0, 15, 10}, 1.0f, true, m);
    // Left and right borders need 30 units but only 15 are there, so they are halved and the left
    // one shrinks from 10 to 5.
    EXPECT_FLOAT_EQ(m.positions[2].x, 5.0f) << "borders shrink together in a small rectangle";

    auto area = [](const Mesh2D& mesh) {
        float sum = 0;
        for (size_t i = 0; i < mesh.indices.size(); i += 3) {
            Vector2 a = mesh.positions[mesh.indices[i]], b = mesh.positions[mesh.indices[i + 1]],
                    c = mesh.positions[mesh.indices[i + 2]];
            // Half the cross product of two edges is the triangle's area. The absolute value makes
            // the winding irrelevant, and an empty mesh gives 0.
            sum += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
        }
        return sum;
    };
    struct Case {
        FillMethod method;
        int origin;
        float amount;
        float expected;
    };
    auto plain = Sprite::Create(tex, {0, 0, 100, 50});
    // The rectangle is a square, where a quarter turn about the centre sweeps exactly a quarter of
    // the area. Amounts between such turns would need an expected area that differs from the
    // amount.
    for (Case c : {Case{FillMethod::Horizontal, 0, 0.25f, 0.25f}, Case{FillMethod::Vertical, 1, 0.5f, 0.5f},
                   Case{FillMethod::Radial360, 0, 0.25f, 0.25f}, Case{FillMethod::Radial360, 2, 0.75f, 0.75f},
                   Case{FillMethod::Radial180, 0, 0.5f, 0.5f}, Case{FillMethod::Radial90, 0, 1.0f, 1.0f},
                   Case{FillMethod::Radial360, 0, 0.0f, 0.0f}}) {
        Mesh2D f;
        SpriteGeometry::Filled(*plain, {0, 0, 100, 100}, c.method, c.origin, c.amount, true, f);
        EXPECT_NEAR(area(f) / 10000.0f, c.expected, 1e-3f) << static_cast<int>(c.method) << " " << c.amount;
    }
}

TEST_F(RenderTest, MeshesDrawVertexColoursAndRepeatTheirTexture) {
    OpenDisplay(40, 30);
    MakeCamera(1.5f, Color::black());
    GameObject* ground = GameObject::Create("Ground");
    auto* filter = ground->AddComponent<MeshFilter>();
    auto* renderer = ground->AddComponent<MeshRenderer>();
    Mesh* mesh = filter->mesh();
    mesh->SetVertices(std::vector<Vector2>{{-2, -1.5f}, {2, -1.5f}, {2, 0}, {-2, 0}});
    mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    mesh->SetColors({Color{0, 1, 0, 1}, Color{0, 1, 0, 1}, Color{0, 1, 0, 1}, Color{0, 1, 0, 1}});
    Frame();
    Shot s = Screenshot();
    EXPECT_TRUE(Near(s.At(20, 25), Color{0, 1, 0, 1})) << "an untextured mesh is a filled polygon";
    EXPECT_TRUE(Near(s.At(20, 5), Color::black()));

    // Two red-white stripes across the width: texture coordinates 0..2 repeat the image.
    auto tex = Texture::Create(2, 1);
    tex->SetPixel(0, 0, Color{1, 0, 0, 1});
    tex->SetPixel(1, 0, Color::white());
    tex->filterMode = FilterMode::Point;
    tex->Apply();
    renderer->material()->SetMainTexture(tex);
    // Clears the green vertex colours, which would otherwise tint the texture and hide its red and
    // white.
    mesh->SetColors({});
    mesh->SetUVs(0, {{0, 0}, {2, 0}, {2, 1}, {0, 1}});
    Frame();
    s = Screenshot();
    // The image repeats every 20 pixels and each texel is 10 wide, so columns 5, 15, 25 and 35
    // fall in the middle of the four stripes.
    EXPECT_TRUE(Near(s.At(5, 25), Color{1, 0, 0, 1}));
    EXPECT_TRUE(Near(s.At(15, 25), Color::white()));
    EXPECT_TRUE(Near(s.At(25, 25), Color{1, 0, 0, 1}));
    EXPECT_TRUE(Near(s.At(35, 25), Color::white()));
}

TEST_F(RenderTest, ParallaxScrollsWithTheCameraByItsFactor) {
    auto tex = Texture::Create(4, 1);
    for (int x = 0; x < 4; ++x) tex->SetPixel(x, 0, x == 0 ? Color{1, 0, 0, 1} : Color::white());
    tex->filterMode = FilterMode::Point;
    tex->Apply();
    auto mat = Material::Create("Sprites/Parallax");
    mat->SetFloat("_Factor", 0.25f);
    mat->SetVector("_Direction", {1, 0, 0, 0});
    auto rt = RenderTexture::Create(8, 1);
    // Draws the texture with the camera at the given place and returns one letter per column.
    // White has full green and red has none, so green alone tells them apart. The flush comes
    // before the pixels are read and while the target scope is still open.
    auto redColumns = [&](Vector2 cameraAt) {
        EffectContext ctx;
        ctx.cameraPosition = cameraAt;
        Draw2D::TargetScope scope(&rt->pixels(), ctx);
        Draw2D::DrawTexture(tex.get(), {0, 0, 8, 1}, Color::white(), {0, 0, 1, 1}, {}, mat.get());
        Draw2D::Flush();
        std::string cols;
        for (int x = 0; x < 8; ++x) cols += rt->GetPixel(x, 0).g < 0.5f ? 'R' : '.';
        return cols;
    };
    EXPECT_EQ(redColumns({0, 0}), "RR......");
    // Each texel covers 2 columns. The sample point moves by 1 * 0.25, one texel, so the red one
    // slides 2 columns left and wraps round to columns 6 and 7.
    EXPECT_EQ(redColumns({1, 0}), "......RR") << "a camera move of 1 scrolls a quarter of the image";
    mat->SetVector("_Offset", {0.5f, 0, 0, 0});
    // The offset adds half an image to the quarter from the camera. Column 2 samples 0.3125 + 0.75
    // = 1.0625, which wraps into the red texel.
    EXPECT_EQ(redColumns({1, 0}), "..RR....");
}

TEST_F(RenderTest, BlitCopiesScaledOrThroughAnEffect) {
    auto src = Texture::Create(4, 4);
    src->pixels().Clear(Color{1, 0, 0, 1});
    auto dst = RenderTexture::GetTemporary(2, 2);
    Graphics::Blit(src.get(), dst.get());
    EXPECT_TRUE(Near(dst->GetPixel(1, 1), Color{1, 0, 0, 1}));
    auto tint = Material::Create();
    // Black as the tint removes the source's red, and the added colour then supplies the blue.
    tint->SetColor("_Color", Color{0, 0, 0, 1});
    tint->SetColor("_AddColor", Color{0, 0, 1, 1});
    Graphics::Blit(src.get(), dst.get(), tint.get());
    EXPECT_TRUE(Near(dst->GetPixel(0, 0), Color{0, 0, 1, 1})) << Str(dst->GetPixel(0, 0));
    RenderTexture::ReleaseTemporary(dst);
    // Releasing hands the texture back, but the count is checked only after some frames, since
    // freeing waits until it has been idle.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(RenderTexture::temporaryCount(), 0) << "idle temporary textures are freed after a few frames";
}

TEST_F(RenderTest, SpriteFilesCarryTheirSettingsAndSheetsCutNamedSprites) {
    WritePng("sprites/box.png", 40, 20, Color{0, 1, 0, 1});
    WriteText("sprites/box.sprite.json", R"({"pixelsPerUnit": 20, "pivot": [0, 1], "border": [4, 3, 2, 1]})");
    WritePng("sprites/fx.png", 32, 16, Color::white());
    WriteText("sprites/fx.sheet.json", R"({"texture": "sprites/fx.png", "pixelsPerUnit": 16,
        "sprites": [{"name": "a", "rect": [0, 0, 16, 16]}, {"name": "b", "rect": [16, 0, 16, 16], "pivot": [0, 0]},
                    {"name": "broken"}]})");
    WriteText("materials/flash.mat.json", R"({"shader": "Sprites/Default", "colors": {"_AddColor": [1, 1, 1, 1]},
        "floats": {"_Speed": 2}, "textures": {"_MainTex": "sprites/box.png"}})");
    WriteText("materials/odd.mat.json", R"({"shader": "Custom/Nothing"})");

    auto box = AssetDatabase::Load<Sprite>("sprites/box.png");
    ASSERT_TRUE(box);
    // 40x20 pixels at 20 pixels per unit make 2x1 units.
    EXPECT_EQ(box->size(), (Vector2{2, 1}));
    EXPECT_EQ(box->pivot(), (Vector2{0, 1}));
    EXPECT_EQ(box->border(), (Vector4{4, 3, 2, 1}));

    // The capture has to exist before the load, as the message about the broken entry is written
    // during it.
    LogCapture log;
    auto sheet = AssetDatabase::Load<SpriteSheet>("sprites/fx.sheet.json");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->sprites().size(), 2u);
    EXPECT_TRUE(log.Contains("sprites[2]")) << "the broken entry is named and skipped";
    ASSERT_TRUE(sheet->Find("b"));
    // The rectangle is stored as its two corners: x from 16 / 32 to 32 / 32, over the full height.
    EXPECT_EQ(sheet->Find("b")->uvRect(), (Vector4{0.5f, 0, 1, 1}));
    EXPECT_EQ(sheet->Find("b")->texture(), sheet->Find("a")->texture()) << "one image shared";

    auto flash = AssetDatabase::Load<Material>("materials/flash.mat.json");
    ASSERT_TRUE(flash);
    EXPECT_EQ(flash->GetColor("_AddColor", Color::clear()), Color::white());
    EXPECT_FLOAT_EQ(flash->GetFloat("_Speed"), 2.0f);
    EXPECT_EQ(flash->mainTexture(), box->texture());
    // Drops the earlier messages so that the next check can be met only by loading the odd
    // material, which still succeeds despite its shader.
    log.Clear();
    EXPECT_TRUE(AssetDatabase::Load<Material>("materials/odd.mat.json"));
    EXPECT_TRUE(log.Contains("Custom/Nothing")) << "an unknown shader is reported when the material loads";

    // A scene names the image; the renderer draws it with the file's settings.
    OpenDisplay(40, 30);
    MakeCamera(1.5f, Color::black());
    nlohmann::json entries = nlohmann::json::parse(R"([{"name": "Box", "position": [0, 0],
        "components": [{"type": "SpriteRenderer", "sprite": "sprites/box.png", "color": "#ffff00",
                        "sortingLayerName": "Foreground", "flipX": true}]}])");
    std::vector<std::unique_ptr<GameObject>> roots;
    std::vector<std::string> errors;
    ASSERT_TRUE(SceneLoader::BuildRoots(entries, "test", roots, errors)) << (errors.empty() ? "" : errors[0]);
    // The runtime takes over ownership of the root here, and roots[0] is empty afterwards.
    Runtime::Get().AddRoot(std::move(roots[0]));
    Frame();
    Shot s = Screenshot();
    // Pivot at the top-left, mirrored: the box hangs down and to the left of the centre.
    EXPECT_TRUE(Near(s.At(12, 18), Color{0, 1, 0, 1})) << Str(s.At(12, 18));
    EXPECT_TRUE(Near(s.At(28, 18), Color::black())) << Str(s.At(28, 18));
}

}  // namespace
