#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/object/Ref.h"
#include "engine/render/PixelBuffer.h"
#include "engine/runtime/EngineSystem.h"

namespace engine {

class Camera;
class Renderer;

// The render phase of the frame: every enabled camera by depth (each clearing, then drawing its renderers
// sorted by sorting layer, order and depth), then the canvas hooks by order on top of the screen, then the
// gizmos in development runs; then the picture goes to the display.
class RenderSystem : public EngineSystem {
public:
    static RenderSystem& Get();

    using DrawHook = std::function<void()>;
    // Draws after all cameras, onto the screen, lowest order first (equal orders: first added first). Use the
    // Draw2D calls inside. Returns an id for the calls below.
    int AddCanvasHook(int order, DrawHook draw);
    // Draws right after the given camera's renderers, into whatever that camera renders into (a canvas
    // rendered by a camera, captured with it by Camera::Render).
    int AddCameraHook(Camera* camera, int order, DrawHook draw);
    void SetHookOrder(int id, int order);
    void RemoveHook(int id);

    // The frame being drawn, at the screen's size. With a window it is drawn straight into the window's
    // texture while that is held (from Render to the display's Present); outside it, into a buffer of our own.
    PixelBuffer& screen();
    // Headless runs may skip drawing frames nobody will look at (render textures still draw).
    void SetDrawScreen(bool draw) { drawScreen_ = draw; }
    bool drawScreen() const { return drawScreen_; }

    Camera* mainCamera() const;
    std::vector<Camera*> cameras() const;
    size_t rendererCount() const { return renderers_.size(); }

    // Renders one camera now into its target texture or the screen.
    void RenderCamera(Camera& camera);
    // Hands the screen buffer to the display (which shows and screenshots it; no copy headless).
    void Present();

    void Render() override;
    void EndFrame() override;
    void OnReset() override;
    // After every other system's Render, so that their gizmos and drawings are in.
    int order() const override { return 1000; }

    void Register(Renderer* renderer);
    void Unregister(Renderer* renderer);
    void Register(Camera* camera);
    void Unregister(Camera* camera);

private:
    struct Hook {
        int id;
        int order;
        Ref<Camera> camera;
        bool forCamera;
        DrawHook draw;
    };
    void RunHooks(const Camera* camera);
    // Fits the screen buffer to the screen (new pixels: fill) and tells the display where it went.
    void ResizeScreen(uint32_t fill);
    // Draws this frame into the window's texture when the display lends it; lets go of it once it is no longer held.
    void BorrowDisplayFrame();
    void DropStaleScreen();

    std::vector<Renderer*> renderers_;
    std::vector<Camera*> cameras_;
    std::vector<Hook> hooks_;
    int nextHookId_ = 1;
    uint64_t nextSequence_ = 1;
    PixelBuffer screen_;
    bool drawScreen_ = true;
    bool screenInDisplay_ = false;  // screen_ holds the window texture's pixels
};

}  // namespace engine
