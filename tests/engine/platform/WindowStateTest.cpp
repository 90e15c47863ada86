/*
 * Checks how the display sizes its window, maps the pointer, starts controllers and takes
 * screenshots, and how the folder for pictures is found. The calculations are tested as tables,
 * without a window. The tests at the end start the display for real on SDL's dummy video driver,
 * which needs no screen. Display is used through static calls and keeps its state between them, so
 * each Init is followed by a Shutdown before the next one. The folder test works in a temporary
 * home of its own.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/platform/Display.h"
#include "engine/platform/PicturesFolder.h"

namespace {

using engine::Display;
using engine::Vector2;
using engine::PicturesFolder;

TEST(WindowState, StoredSizesThatDoNotFitTheDisplayGiveTheDefault) {
    struct Case {
        int w, h;
        int expectW, expectH;
        const char* why;
    };
    // The two sides are judged together: 1921 x 600 on a 1920 x 1080 display gives the whole
    // default of 1280 x 720, not a width cut to fit beside the stored height.
    const Case cases[] = {
        {1024, 600, 1024, 600, "a size that fits is kept"},
        {1920, 1080, 1920, 1080, "exactly the display is kept"},
        {1921, 600, 1280, 720, "wider than the display"},
        {800, 1081, 1280, 720, "taller than the display"},
        {-640, 480, 1280, 720, "negative"},
        {0, 0, 1280, 720, "nothing stored"},
        {99999, -5, 1280, 720, "garbage"},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        Display::CheckedWindowSize(c.w, c.h, 1920, 1080, 1280, 720, &w, &h);
        EXPECT_EQ(w, c.expectW) << c.why;
        EXPECT_EQ(h, c.expectH) << c.why;
    }
    // With a display of 0 x 0 there is nothing to compare with, so the stored size passes although
    // it is larger than the default.
    int w = 0, h = 0;
    Display::CheckedWindowSize(3000, 2000, 0, 0, 1280, 720, &w, &h);
    EXPECT_EQ(w, 3000) << "an unknown display size limits nothing but the sign";
}

TEST(WindowState, PointerPointsBecomeRendererPixelsWithYUp) {
    struct Case {
        int x, y, windowW, windowH, pixelW, pixelH;
        float px, py;
        const char* why;
    };
    // Window points count down from the top and renderer pixels up from the bottom, so y is scaled
    // first and then taken from the pixel height: 1440 - 50 * 2 = 1340. A window of size 0 must
    // not be divided by; the scale is then 1, and 600 - 10 = 590.
    const Case cases[] = {
        {100, 50, 1280, 720, 1280, 720, 100, 670, "same density: only y flips"},
        {100, 50, 1280, 720, 2560, 1440, 200, 1340, "twice the density"},
        {640, 360, 1280, 720, 1920, 1080, 960, 540, "one and a half: the centre stays the centre"},
        {0, 720, 1280, 720, 2560, 1440, 0, 0, "the bottom-left corner"},
        {10, 10, 0, 0, 800, 600, 10, 590, "a window that reports no size: unscaled"},
    };
    for (const Case& c : cases) {
        Vector2 p = Display::WindowPointToPixel(c.x, c.y, c.windowW, c.windowH, c.pixelW, c.pixelH);
        EXPECT_FLOAT_EQ(p.x, c.px) << c.why;
        EXPECT_FLOAT_EQ(p.y, c.py) << c.why;
    }
}

TEST(PicturesFolderTest, UserDirsLinesAreReadWithHomeExpanded) {
    // The last line ends in a carriage return as well, which must not become part of the path.
    const std::string text =
        "# written by xdg-user-dirs-update\n"
        "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
        "XDG_PICTURES_DIR=\"$HOME/Imagens\"\r\n";
    EXPECT_EQ(PicturesFolder::ParseUserDirs(text, "/home/ana").value_or("?"), "/home/ana/Imagens");
    EXPECT_EQ(PicturesFolder::ParseUserDirs("XDG_PICTURES_DIR=\"/srv/fotos\"\n", "/home/ana").value_or("?"), "/srv/fotos");
    // Another folder's entry does not count, and neither does a pictures entry that is commented
    // out.
    EXPECT_FALSE(PicturesFolder::ParseUserDirs("XDG_MUSIC_DIR=\"$HOME/Music\"\n", "/home/ana").has_value());
    EXPECT_FALSE(PicturesFolder::ParseUserDirs("# XDG_PICTURES_DIR=\"$HOME/x\"\n", "/home/ana").has_value());
}

// A broken or bare desktop: the pictures folder missing, or "disabled" as the home folder itself.
TEST(PicturesFolderTest, WithoutAUsablePicturesFolderTheDataFolderIsUsed) {
    namespace fs = std::filesystem;
    fs::path home = fs::temp_directory_path() / ("bramblix_pictures_" + std::to_string(getpid()));
    // Clears what an earlier run with the same process id may have left.
    fs::remove_all(home);
    fs::create_directories(home / ".config");
    const char* oldHome = std::getenv("HOME");
    // Copied because the pointer from getenv may no longer hold once setenv changes the variable.
    std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", home.c_str(), 1);
    // With these two unset, the search has to go by the .config folder in the temporary home.
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_PICTURES_DIR");
    // Each call replaces the whole file. The stream is a temporary, so it is closed and its text
    // written out before Find reads the file.
    auto userDirs = [&](const std::string& line) { std::ofstream(home / ".config/user-dirs.dirs") << line << "\n"; };

    EXPECT_EQ(PicturesFolder::Find("/data"), "/data") << "no user-dirs file";
    userDirs("XDG_PICTURES_DIR=\"$HOME/Pictures\"");
    EXPECT_EQ(PicturesFolder::Find("/data"), "/data") << "named but not there";
    fs::create_directories(home / "Pictures");
    EXPECT_EQ(PicturesFolder::Find("/data"), (home / "Pictures").string());
    // The slash at the end makes this differ from the home path as text, yet it must still be
    // recognised as the same folder.
    userDirs("XDG_PICTURES_DIR=\"$HOME/\"");
    EXPECT_EQ(PicturesFolder::Find("/data"), "/data") << "the home folder means the entry is off";
    // The file still names the home folder at this point, so only the variable can lead to
    // Pictures.
    setenv("XDG_PICTURES_DIR", (home / "Pictures").c_str(), 1);
    EXPECT_EQ(PicturesFolder::Find("/data"), (home / "Pictures").string()) << "the variable wins over the file";

    unsetenv("XDG_PICTURES_DIR");
    if (oldHome) setenv("HOME", savedHome.c_str(), 1);
    fs::remove_all(home);
}

}  // namespace

// Looking for game controllers is left out of the window's start so the first frame comes sooner; they start a
// few frames later, and go with the window.
TEST(WindowState, GameControllersStartAFewFramesAfterTheWindowAndStopWithIt) {
    // Must be set before Init, as SDL picks its video driver when video starts.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Display::SetRememberWindow(false, false);
    std::string error;
    ASSERT_TRUE(Display::Init(320, 200, false, "test", &error)) << error;
    // SDL_WasInit returns the flags that are running among those asked for, so 0 means that
    // controllers are off.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u) << "not before the first frame";
    int frames = 0;
    // The limit ends the loop even if the controllers never start; frames is then 60 and the check
    // for 30 fails.
    while (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0 && frames < 60) {
        Display::PumpEvents();
        Display::Present();
        ++frames;
    }
    EXPECT_GT(frames, 1);
    EXPECT_LE(frames, 30) << "within half a second";
    Display::Shutdown();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

// Screenshots read the frame handed to the display, in a window and headless alike; headless, SDL's video is
// never started for it.
TEST(WindowState, ScreenshotsAreTheFrameHandedToTheDisplayWithOrWithoutAWindow) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Display::SetRememberWindow(false, false);
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("bramblix-shot-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "shot.png").string();
    // Asks for three channels whatever the file holds, so the bytes line up with the expected RGB.
    // A file that cannot be loaded gives an empty vector, which then fails the comparison with the
    // expected picture.
    auto read = [&](int* w, int* h) {
        int n = 0;
        unsigned char* data = stbi_load(path.c_str(), w, h, &n, 3);
        std::vector<unsigned char> rgb;
        if (data) rgb.assign(data, data + *w * *h * 3);
        stbi_image_free(data);
        return rgb;
    };
    // 0xAARRGGBB, as the frame buffer packs them; the alpha is dropped.
    const uint32_t frame[6] = {0xFF102030u, 0xFFFF0000u, 0xFF00FF00u, 0x800000FFu, 0xFF000000u, 0xFFFFFFFFu};
    // The fourth pixel has an alpha of only 0x80 and still comes out as full blue: alpha is
    // dropped, not blended in.
    const std::vector<unsigned char> expected = {0x10, 0x20, 0x30, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255};
    // Headless goes first, so no window from this test has started SDL's video when the check for
    // it runs.
    for (bool headless : {true, false}) {
        SCOPED_TRACE(headless ? "headless" : "window");
        std::string error;
        ASSERT_TRUE(Display::Init(4, 3, headless, "test", &error)) << error;
        EXPECT_EQ(Display::renderer() == nullptr, headless);
        if (headless) {
            EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
        }
        int w = 0, h = 0;
        ASSERT_TRUE(Display::SaveScreenshot(path, &error)) << error;
        std::vector<unsigned char> before = read(&w, &h);
        EXPECT_EQ(w, Display::width());
        EXPECT_EQ(h, Display::height());
        EXPECT_EQ(before, std::vector<unsigned char>(before.size(), 0)) << "black before any frame";
        // The frame is 3 x 2 while the display was opened at 4 x 3; the screenshot must take the
        // frame's size.
        Display::SetFrame(frame, 3, 2);
        Display::Present();
        ASSERT_TRUE(Display::SaveScreenshot(path, &error)) << error;
        EXPECT_EQ(read(&w, &h), expected);
        EXPECT_EQ(w, 3);
        EXPECT_EQ(h, 2);
        // Drawn straight into the window's texture (headless there is none): the same picture, and the texture
        // is let go by Present.
        uint32_t* pixels = Display::LockFrame(3, 2);
        EXPECT_EQ(pixels == nullptr, headless);
        if (pixels) {
            std::copy(frame, frame + 6, pixels);
            // Handing over the locked pixels does not unlock them. The screenshot has to come
            // before Present, which gives up the lock and with it the right to use this pointer.
            Display::SetFrame(pixels, 3, 2);
            ASSERT_TRUE(Display::SaveScreenshot(path, &error)) << error;
            EXPECT_EQ(read(&w, &h), expected);
            EXPECT_EQ(Display::lockedFrame(), pixels);
            Display::Present();
            EXPECT_EQ(Display::lockedFrame(), nullptr);
        }
        // Also drops the last frame: the second pass expects a black screenshot again before it
        // sets one.
        Display::Shutdown();
    }
    fs::remove_all(dir);
}
