#pragma once
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

// The screen the game draws on: an SDL window with an accelerated renderer (vsync), or, headless, a software
// renderer drawing into a surface of the requested size. Rendering code sees one SDL_Renderer either way.
class Display {
public:
    static bool Init(int width, int height, bool headless, const std::string& title, std::string* error);
    static void Shutdown();
    static bool initialized();
    static bool headless();

    static SDL_Renderer* renderer();
    static SDL_Window* window();
    static int width();
    static int height();

    // Reads the window's events into Input; false once the window was asked to close.
    static bool PumpEvents();
    static void Present();
    // Writes what was drawn this frame (before Present) as a PNG.
    static bool SaveScreenshot(const std::string& path, std::string* error);
};

// Screen size in pixels, as the game reads it.
class Screen {
public:
    static int width();
    static int height();
    static void SetSizeForTests(int width, int height);
};

}  // namespace engine
