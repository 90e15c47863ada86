/*
 * Draws small scenes and reads back single pixels to check what ends up on the picture: colours
 * and tints, draw order, culling, drawing into a texture, and images or shaders that fail to load.
 * Nearly every test opens a display, adds a camera and sprites, runs a frame and then takes a
 * screenshot, in that order, since changes made to a scene show only in the next frame. The render
 * texture test draws its camera directly instead. The tests on broken files also count log
 * messages, so their capture has to exist before the files are loaded.
 */
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "tests/engine/render/RenderTestSupport.h"

using namespace engine;

namespace {
const Color kBlue{0, 0, 1, 1};
const Color kRed{1, 0, 0, 1};
}  // namespace

// The screen is 40x30 pixels; a camera of size 1.5 shows 3 units of height, 10 pixels per unit.
TEST_F(RenderTest, RedSpriteOnBlueReadsRedAtTheCentreAndBlueAtTheCorner) {
    OpenDisplay(40, 30);
    MakeCamera(1.5f, kBlue);
    MakeSprite("Red", kRed, {0, 0, 0});
    Frame();
    Shot s = Screenshot();
    ASSERT_EQ(s.w, 40);
    EXPECT_TRUE(Near(s.At(20, 15), kRed)) << Str(s.At(20, 15));
    EXPECT_TRUE(Near(s.At(0, 0), kBlue)) << Str(s.At(0, 0));
    EXPECT_TRUE(Near(s.At(39, 29), kBlue));
    // One unit is ten pixels: the sprite covers columns 15..24 exactly.
    EXPECT_TRUE(Near(s.At(15, 15), kRed));
    // The sprite's middle falls at x = 20 and half a unit is 5 pixels, so it spans 15 up to but
    // not including 25. Column 24 is the last red one, and 14 and 25 catch an outline off by one
    // pixel.
    EXPECT_TRUE(Near(s.At(24, 15), kRed));
    EXPECT_TRUE(Near(s.At(14, 15), kBlue));
    EXPECT_TRUE(Near(s.At(25, 15), kBlue));
}

// The tint is added to the sprite's own colour and each channel stops at 1. Red (1, 0, 0) plus (1,
// 1, 1) gives white, and plus 0.5 gives (1, 0.5, 0.5).
TEST_F(RenderTest, AdditiveTintOfOneTurnsTheSpriteWhiteAndHalfLightensIt) {
    OpenDisplay(40, 30);
    MakeCamera(1.5f, kBlue);
    SpriteRenderer* r = MakeSprite("Red", kRed, {0, 0, 0});
    r->material()->SetColor("_AddColor", Color{1, 1, 1, 1});
    Frame();
    Shot s = Screenshot();
    EXPECT_TRUE(Near(s.At(20, 15), Color::white())) << Str(s.At(20, 15));
    EXPECT_TRUE(Near(s.At(0, 0), kBlue)) << "the tint stays inside the sprite";

    r->material()->SetColor("_AddColor", Color{0.5f, 0.5f, 0.5f, 0.5f});
    Frame();
    s = Screenshot();
    EXPECT_TRUE(Near(s.At(20, 15), Color{1, 0.5f, 0.5f, 1})) << Str(s.At(20, 15));
}

TEST_F(RenderTest, WritingOneRenderersMaterialLeavesTheOtherAlone) {
    OpenDisplay(40, 30);
    MakeCamera(1.5f, kBlue);
    auto shared = Material::Create();
    // At 10 pixels a unit, x = -1 puts this sprite's middle at column 10 and x = 1 puts the
    // other's at column 30. They never overlap, so each pixel read belongs to one renderer.
    SpriteRenderer* left = MakeSprite("Left", kRed, {-1, 0, 0});
    SpriteRenderer* right = MakeSprite("Right", kRed, {1, 0, 0});
    left->SetSharedMaterial(shared);
    right->SetSharedMaterial(shared);

    // The first call to material() gives this renderer a copy of its own in place of the shared
    // one; later calls return that same copy. Writes through it therefore reach neither the shared
    // material nor the other sprite.
    Material* own = left->material();
    EXPECT_NE(own, shared.get());
    EXPECT_EQ(left->material(), own) << "the copy is made once";
    own->SetColor("_AddColor", Color::white());
    EXPECT_FALSE(shared->HasProperty("_AddColor"));
    EXPECT_EQ(right->sharedMaterial(), shared);

    Frame();
    Shot s = Screenshot();
    EXPECT_TRUE(Near(s.At(10, 15), Color::white())) << Str(s.At(10, 15));
    EXPECT_TRUE(Near(s.At(30, 15), kRed)) << Str(s.At(30, 15));

    // Writing the shared material is seen by every renderer still on it.
    shared->SetColor("_Color", Color{0, 1, 0, 1});
    Frame();
    s = Screenshot();
    EXPECT_TRUE(Near(s.At(30, 15), Color{0, 0, 0, 1})) << "red times green is black: " << Str(s.At(30, 15));
}

// Two overlapping sprites; the centre pixel shows whichever sorts last.
TEST_F(RenderTest, DrawOrderFollowsSortingLayerThenOrderThenDepth) {
    struct Case {
        const char* name;
        const char* layerA;
        int orderA;
        float zA;
        const char* layerB;
        int orderB;
        float zB;
        bool aOnTop;
    };
    // Each row sets the weaker keys against the expected winner, so a comparison made in the wrong
    // order fails. In the first, order 9 would put B on top, but A's layer decides. In the last
    // all keys are equal and B wins by being created second.
    const Case cases[] = {
        {"layer beats order", "Foreground", -5, 0, "Default", 9, 0, true},
        {"layer beats depth", "Background", 0, -5, "Default", 0, 5, false},
        {"order inside a layer", "Default", 2, 0, "Default", 1, 0, true},
        {"order beats depth", "Default", 0, -3, "Default", 1, 3, false},
        {"nearer (smaller z) on top", "Default", 0, -1, "Default", 0, 1, true},
        {"ties: created later on top", "Default", 0, 0, "Default", 0, 0, false},
    };
    OpenDisplay(40, 30);
    for (const Case& c : cases) {
        // The display stays open for all cases, but each builds its own camera and pair of
        // sprites, so those of the case before must be gone first.
        Runtime::Get().Reset();
        MakeCamera(1.5f, kBlue);
        SpriteRenderer* a = MakeSprite("A", kRed, {0, 0, c.zA});
        SpriteRenderer* b = MakeSprite("B", Color{0, 1, 0, 1}, {0.2f, 0, c.zB});
        a->sortingLayerName = c.layerA;
        a->sortingOrder = c.orderA;
        b->sortingLayerName = c.layerB;
        b->sortingOrder = c.orderB;
        Frame();
        Shot s = Screenshot();
        // A covers columns 15 to 24 and B, moved 0.2 units, covers 17 to 26. Column 21 lies in
        // both, so its colour tells which was drawn last.
        EXPECT_TRUE(Near(s.At(21, 15), c.aOnTop ? kRed : Color{0, 1, 0, 1})) << c.name << ": " << Str(s.At(21, 15));
    }
}

TEST_F(RenderTest, CullingMaskLeavesOutObjectsOnOtherLayers) {
    OpenDisplay(40, 30);
    Camera* cam = MakeCamera(1.5f, kBlue);
    SpriteRenderer* r = MakeSprite("Red", kRed, {0, 0, 0});
    r->gameObject()->SetLayer(5);
    // The mask has one bit per layer: this one has all bits set but bit 5, the sprite's layer, and
    // the later one has bit 5 alone.
    cam->cullingMask = ~(1 << 5);
    Frame();
    EXPECT_TRUE(Near(Screenshot().At(20, 15), kBlue));
    cam->cullingMask = 1 << 5;
    Frame();
    EXPECT_TRUE(Near(Screenshot().At(20, 15), kRed));
}

TEST_F(RenderTest, CameraRendersOnceIntoItsTargetTextureAndReadsBack) {
    Camera* cam = MakeCamera(1.0f, kBlue);
    MakeSprite("Red", kRed, {0, 0, 0});
    auto rt = RenderTexture::GetTemporary(8, 8);
    cam->targetTexture = rt;
    // Render draws at once, with no frame or display needed. A camera of size 1 shows 2 units over
    // 8 pixels, 4 pixels a unit, so the sprite covers 2 to 5 each way: index 36 is inside it and
    // index 0 outside.
    cam->Render();
    cam->targetTexture = nullptr;
    std::vector<Color> px = rt->ReadPixels();
    ASSERT_EQ(px.size(), 64u);
    EXPECT_TRUE(Near(px[4 * 8 + 4], kRed)) << Str(px[4 * 8 + 4]);  // centre (rows from the bottom)
    EXPECT_TRUE(Near(px[0], kBlue));
    EXPECT_TRUE(Near(rt->GetPixel(7, 7), kBlue));
    RenderTexture::ReleaseTemporary(rt);
    // A count of exactly 1 relies on no other temporary texture waiting for reuse when the test
    // starts.
    EXPECT_EQ(RenderTexture::freeTemporaryCount(), 1);
    EXPECT_EQ(RenderTexture::GetTemporary(8, 8), rt) << "a released texture of the same size is reused";
}

// Pictures are decoded on their first draw, so a file whose header reads but whose pixels do not is reported
// then, once, by name; one that is never drawn (off screen) is never decoded.
TEST_F(RenderTest, AnImageBrokenPastItsHeaderIsReportedOnceAtItsFirstDrawAndDrawsNothing) {
    OpenDisplay(40, 30);
    WritePng("sprites/whole.png", 40, 40, kRed);  // 0.4 units: four pixels across
    WritePng("sprites/far.png", 40, 40, kRed);
    std::ifstream in((content_ / "sprites/whole.png").string(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 45u);
    // A PNG's signature takes 8 bytes and its header chunk 25, so 45 bytes end 12 bytes into what
    // follows: the size can be read but the pixels cannot.
    WriteText("sprites/cut.png", bytes.substr(0, 45));  // the signature and the header chunk, the pixels cut off

    LogCapture log;
    auto cut = AssetDatabase::Load<Sprite>("sprites/cut.png");
    auto far = AssetDatabase::Load<Sprite>("sprites/far.png");
    ASSERT_TRUE(cut);
    ASSERT_TRUE(far);
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << "nothing is wrong until the pixels are needed";
    EXPECT_EQ(cut->texture()->width(), 40) << "the header gives the size";

    MakeCamera(1.5f, kBlue);
    auto* shown = GameObject::Create("Cut")->AddComponent<SpriteRenderer>();
    shown->sprite = cut;
    auto* away = GameObject::Create("Far")->AddComponent<SpriteRenderer>();
    away->sprite = far;
    // The view is 4 units wide around x = 0, so x = 50 is far outside it.
    away->transform()->SetPosition({50, 0, 0});
    Frame();
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("Image not loaded: sprites/cut.png")) << (log.Lines().empty() ? "" : log.Lines()[0].text);
    EXPECT_TRUE(Near(Screenshot().At(20, 15), kBlue)) << "the broken picture draws nothing";
    for (int i = 0; i < 2; ++i) Frame();
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << "reported once, not once per frame";
    EXPECT_TRUE(cut->empty());
    EXPECT_FALSE(far->texture()->decoded()) << "a picture off screen is never decoded";

    // Both sprites now sit at the centre, but the broken one draws nothing, so red can only come
    // from this one.
    away->transform()->SetPosition({0, 0, 0});
    Frame();
    EXPECT_TRUE(Near(Screenshot().At(20, 15), kRed)) << "decoded on its first draw";
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(RenderTest, BadImagesAndShadersAreReportedOnceAndTheRestDraws) {
    OpenDisplay(40, 30);
    WriteText("sprites/broken.png", "not an image");
    LogCapture log;
    auto missing = AssetDatabase::Load<Sprite>("sprites/missing.png");
    auto broken = AssetDatabase::Load<Sprite>("sprites/broken.png");
    ASSERT_TRUE(missing);
    ASSERT_TRUE(broken);
    EXPECT_TRUE(missing->empty());
    AssetDatabase::Load<Sprite>("sprites/missing.png");  // cached: no second message
    // One message for the missing file and one for the broken one. Unlike a file cut after its
    // header, this one has no readable header, so it fails at load. Both loads still return a
    // sprite, an empty one for the missing file.
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_TRUE(log.Contains("sprites/missing.png"));

    MakeCamera(1.5f, kBlue);
    auto* a = GameObject::Create("Missing")->AddComponent<SpriteRenderer>();
    a->sprite = missing;
    auto* b = GameObject::Create("NoSprite")->AddComponent<SpriteRenderer>();
    (void)b;
    auto* c = GameObject::Create("EmptyTexture")->AddComponent<SpriteRenderer>();
    c->sprite = Sprite::Create(Texture::Create(0, 0));
    SpriteRenderer* red = MakeSprite("Red", kRed, {0, 0, 0});
    red->SetSharedMaterial(Material::Create("No/Such/Shader"));
    // Drops the two load messages so that the count below covers drawing alone. The renderers with
    // a missing image, no sprite or a 0 x 0 texture must then add no message of their own.
    log.Clear();
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << "one message for the unknown shader, not one per frame";
    EXPECT_TRUE(log.Contains("No/Such/Shader"));
    EXPECT_TRUE(Near(Screenshot().At(20, 15), kRed)) << "the unknown shader draws like the default";
}
