/*
 * Gives rendering tests a freshly reset headless engine, builders for cameras and sprites, and a
 * way to read back what was drawn. A test opens the display, builds its scene, steps it with
 * Frame, then takes a Screenshot and compares its pixels through Near, with Str to print a colour
 * in a failure message. Image and text files go into a folder of the test's own, which SetUp sets
 * as the content path. Runtime, Display and AssetDatabase are reached through process-wide state,
 * so both SetUp and TearDown reset it.
 */
#pragma once
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Application.h"
#include "engine/object/GameObject.h"
#include "engine/platform/Display.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/runtime/CoreTypes.h"
#include "engine/runtime/ProjectSettings.h"
#include "engine/runtime/Runtime.h"

// A clean engine with rendering registered, a tiny headless display and a scratch content folder that tests
// fill with their own images.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Runtime::Get().Reset();
        engine::AssetDatabase::ClearCache();
        engine::RegisterCoreTypes();
        engine::RegisterRenderTypes();
        engine::Application::SetDebugBuild(false);
        engine::ProjectSettings::SetForTests(
            {{"sortingLayers", {"Background", "Default", "Foreground"}}, {"tags", {"MainCamera"}}});
        // Process id and test name together keep test processes running side by side out of each
        // other's files: a test named Foo in process 42 gets bramblix_render_42_Foo.
        content_ = std::filesystem::temp_directory_path() /
                   ("bramblix_render_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a folder left by an aborted run may have this name. Removing
        // a path that does not exist is not an error.
        std::filesystem::remove_all(content_);
        std::filesystem::create_directories(content_);
        engine::Application::SetContentPath(content_.string());
    }
    void TearDown() override {
        engine::Runtime::Get().Reset();
        engine::Display::Shutdown();
        engine::Screen::SetSizeForTests(0, 0);  // a size a test set never reaches the next one
        engine::AssetDatabase::ClearCache();
        engine::Application::SetDebugBuild(false);
        std::filesystem::remove_all(content_);
    }

    // SetUp does not open a display, so a test that draws calls this first. ASSERT_TRUE returns
    // from this helper, not from the test: after a failed open the caller goes on unless it checks
    // HasFatalFailure.
    void OpenDisplay(int w, int h) {
        std::string error;
        ASSERT_TRUE(engine::Display::Init(w, h, true, "render test", &error)) << error;
    }

    // A camera tagged MainCamera at (x, y, -10).
    engine::Camera* MakeCamera(float size, engine::Color background, engine::Vector2 at = {0, 0}) {
        auto* go = engine::GameObject::Create("Camera");
        go->SetTag("MainCamera");
        go->transform()->SetPosition({at.x, at.y, -10});
        auto* cam = go->AddComponent<engine::Camera>();
        cam->orthographicSize = size;
        cam->backgroundColor = background;
        return cam;
    }

    // A solid sprite of size units (4 texels per unit).
    static std::shared_ptr<engine::Sprite> SolidSprite(engine::Color c, float widthUnits = 1, float heightUnits = 1) {
        // The cast cuts fractions off and max keeps at least one texel: a width of 1.6 gives 6.4,
        // so 6 texels, and 0.1 gives 0.4, cut to 0 and raised to 1. Sizes that are not multiples
        // of a quarter unit therefore come out slightly different from what was asked.
        int w = std::max(1, static_cast<int>(widthUnits * 4)), h = std::max(1, static_cast<int>(heightUnits * 4));
        auto t = engine::Texture::Create(w, h);
        t->pixels().Clear(c);
        t->filterMode = engine::FilterMode::Point;
        return engine::Sprite::Create(t, {0.5f, 0.5f}, 4.0f);
    }

    // One size serves for both sides, so the sprite is square. SolidSprite makes a new texture for
    // each call, so changing one sprite's pixels leaves the others alone.
    engine::SpriteRenderer* MakeSprite(const std::string& name, engine::Color c, engine::Vector3 at,
                                       float size = 1.0f) {
        auto* go = engine::GameObject::Create(name);
        go->transform()->SetPosition(at);
        auto* r = go->AddComponent<engine::SpriteRenderer>();
        r->sprite = SolidSprite(c, size, size);
        return r;
    }

    // Writes an RGBA image into the scratch content folder.
    void WritePng(const std::string& path, int w, int h, engine::Color c) {
        // Four bytes per pixel with no padding between rows, which is why the row stride passed
        // below is w * 4. A 2 by 3 image takes 24 bytes.
        std::vector<unsigned char> px(static_cast<size_t>(w * h * 4));
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = c.r8();
            px[i + 1] = c.g8();
            px[i + 2] = c.b8();
            px[i + 3] = c.a8();
        }
        auto full = content_ / path;
        // The path may name subfolders, and stb_image_write does not create them.
        std::filesystem::create_directories(full.parent_path());
        ASSERT_TRUE(stbi_write_png(full.string().c_str(), w, h, 4, px.data(), w * 4));
    }
    void WriteText(const std::string& path, const std::string& text) {
        auto full = content_ / path;
        std::filesystem::create_directories(full.parent_path());
        // Binary mode writes the bytes exactly as given, with no newline translation.
        FILE* f = std::fopen(full.string().c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

    // Takes a screenshot through the display and reads one pixel of it (x from the left, y from the top).
    struct Shot {
        int w = 0, h = 0;
        std::vector<unsigned char> rgba;
        engine::Color At(int x, int y) const {
            // Rows lie one after another from the top: in a shot 64 wide, At(2, 1) starts at byte
            // (64 + 2) * 4 = 264. There is no bounds check, so x and y must lie inside the shot
            // and the shot must not be empty.
            const unsigned char* p = &rgba[static_cast<size_t>((y * w + x) * 4)];
            return engine::Color::FromBytes(p[0], p[1], p[2], p[3]);
        }
    };
    // Goes through a PNG in the scratch folder, which each call overwrites. Failures are reported
    // with the non-fatal macros because ASSERT macros need a function that returns void.
    Shot Screenshot() {
        Shot s;
        std::string path = (content_ / "shot.png").string();
        std::string error;
        EXPECT_TRUE(engine::Display::SaveScreenshot(path, &error)) << error;
        int n = 0;
        // The last argument asks for four channels whatever the file holds, which At relies on; n
        // receives the file's own channel count.
        unsigned char* data = stbi_load(path.c_str(), &s.w, &s.h, &n, 4);
        if (!data) {
            ADD_FAILURE() << "screenshot unreadable";
            return s;
        }
        s.rgba.assign(data, data + s.w * s.h * 4);
        stbi_image_free(data);
        return s;
    }

    static void Frame() { engine::Runtime::Get().RunFrame(1.0f / 60.0f); }

    std::filesystem::path content_;
};

// Alpha must match as well as the three colours. On a 0 to 1 scale the default tolerance is about
// five steps of 255, enough to absorb the rounding to bytes in a screenshot.
inline bool Near(engine::Color a, engine::Color b, float tolerance = 0.02f) {
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
           std::fabs(a.b - b.b) <= tolerance && std::fabs(a.a - b.a) <= tolerance;
}
inline std::string Str(engine::Color c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}
