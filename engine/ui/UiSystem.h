#pragma once
#include <map>
#include <vector>

#include "engine/object/Ref.h"
#include "engine/runtime/EngineSystem.h"

namespace engine {

class Camera;
class Canvas;
class GameObject;
class Graphic;
class Selectable;

// The UI pass: brings rectangles, layout groups and control visuals up to date and lists what each canvas
// draws, in order. Overlay canvases draw after every camera; camera and world-space canvases draw with their
// camera's picture (so a camera rendered into a texture captures them too).
class UiSystem : public EngineSystem {
public:
    static UiSystem& Get();

    // One sorting canvas and its graphics in draw order (later on top).
    struct CanvasBatch {
        Ref<Canvas> canvas;
        std::vector<Ref<Graphic>> graphics;
        Ref<Camera> camera;      // null: an overlay
        bool worldSpace = false;
        int sortingLayer = 0;
        int sortingOrder = 0;
        int sequence = 0;
    };

    // Runs the pass now (the event system does before it hit-tests; Render does before drawing).
    void UpdateLayout();
    // From the last pass, bottom first: camera canvases by sorting layer and order, then overlays by order.
    const std::vector<CanvasBatch>& batches() const { return batches_; }

    void Render() override;
    void OnReset() override;
    // Before the render system, which calls back into the draw hooks.
    int order() const override { return 100; }

    // Draws one batch into the current 2D target.
    static void DrawBatch(const CanvasBatch& batch);

private:
    void Walk(GameObject* object, size_t batch);
    void SyncHooks();
    void DrawOverlays();
    void DrawForCamera(const Camera* camera);

    std::vector<CanvasBatch> batches_;
    std::vector<Ref<Selectable>> selectables_;
    std::vector<Ref<Graphic>> drawnBefore_;
    int overlayHook_ = 0;
    std::map<const Camera*, std::pair<Ref<Camera>, int>> cameraHooks_;
};

}  // namespace engine
