#pragma once
#include <cstdint>
#include <string>

#include "engine/math/Vector.h"

struct SDL_Window;
struct SDL_Renderer;

namespace engine {

// The screen the game draws on: a resizable SDL window with an accelerated renderer (vsync), or, headless, no
// SDL video at all. The game draws the frame itself (RenderSystem) and hands it over with SetFrame; Present
// copies it once into the window's streaming texture and shows it, and screenshots read the frame itself, so a
// window and a headless run give the same picture. width/height are the renderer's pixels (on a high-density
// display more than the window's points; pointer positions are scaled to match), headless the requested size.
//
// The window toggles fullscreen on F11 and Alt+Enter (read from Input, so input scripts can press them too). Where the renderer has no vsync (or its present does not
// wait), Present holds the frames to a steady 60 per second. F12 (in a window, or a script's key entry
// headless) writes the frame into the player's pictures folder and logs where.
class Display {
public:
    static constexpr const char* kPrefWidth = "WindowWidth";
    static constexpr const char* kPrefHeight = "WindowHeight";
    static constexpr const char* kPrefFullscreen = "WindowFullscreen";

    // Window memory for the next Init: the window opens at the stored size (when sizeFromPrefs) and fullscreen
    // state from PlayerPrefs, and stores them there as the player changes them.
    static void SetRememberWindow(bool remember, bool sizeFromPrefs);
    // A stored size that is not positive or does not fit the display gives the default.
    static void CheckedWindowSize(int storedW, int storedH, int displayW, int displayH, int defaultW, int defaultH,
                                  int* w, int* h);

    // A window point (top-left origin) as a renderer pixel with the origin at the bottom-left, as Input has it.
    // On a high-density display the renderer has more pixels than the window has points.
    static Vector2 WindowPointToPixel(int x, int y, int windowW, int windowH, int pixelW, int pixelH);

    static bool Init(int width, int height, bool headless, const std::string& title, std::string* error);
    static void Shutdown();
    static bool initialized();
    static bool headless();

    // The window's renderer; null headless.
    static SDL_Renderer* renderer();
    static SDL_Window* window();
    static int width();
    static int height();

    // Reads the window's events into Input; false once the window was asked to close.
    static bool PumpEvents();
    // The frame Present shows and screenshots read: rows from the top, PixelBuffer's 0xAARRGGBB pixels. The
    // caller keeps it alive and calls again whenever it moves; null forgets it (screenshots are then black).
    static void SetFrame(const uint32_t* pixels, int width, int height);
    // With a window, the frame can be drawn straight into the window's texture: its pixels (rows packed, held
    // until Present), or null when there is no window or the texture's rows are not packed (draw elsewhere and
    // SetFrame). lockedFrame: those pixels while held, else null.
    static uint32_t* LockFrame(int width, int height);
    static uint32_t* lockedFrame();
    static void Present();
    // Writes the frame (SetFrame) as a PNG.
    static bool SaveScreenshot(const std::string& path, std::string* error);
    // The player's screenshot: a new bramblix-DATE-TIME.png in the pictures folder; its path, empty on failure.
    static std::string SavePlayerScreenshot();

    static bool fullscreen();
    static void SetFullscreen(bool on);
    // Whether Present waits for the display's refresh; false means the 60 fps cap paces the frames.
    static bool vsync();
};

// Screen size in pixels, as the game reads it.
class Screen {
public:
    static int width();
    static int height();
    static void SetSizeForTests(int width, int height);
};

}  // namespace engine
