#pragma once
#include <string>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Camera;

// The root of a tree of UI elements. Screen-space canvases cover the screen: their rectangle is the screen
// size divided by the scale factor, their world space is screen pixels (origin bottom-left, y up), which is
// also where pointer positions live. Overlay canvases draw over everything; camera canvases draw with the
// camera's picture (they are part of what it renders) and sort by sorting layer, then sorting order. A nested
// canvas with overrideSorting sorts on its own; otherwise it belongs to the canvas above it.
class Canvas : public Behaviour {
public:
    enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

    static void Reflect(TypeBuilder<Canvas>& t);

    RenderMode renderMode() const { return renderMode_; }
    void SetRenderMode(RenderMode mode) { renderMode_ = mode; }
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    const std::string& sortingLayerName() const { return sortingLayerName_; }
    void SetSortingLayerName(std::string name) { sortingLayerName_ = std::move(name); }
    int sortingLayerIndex() const;
    bool overrideSorting() const { return overrideSorting_; }
    void SetOverrideSorting(bool v) { overrideSorting_ = v; }
    // The camera that renders a camera canvas; without one the canvas behaves as an overlay. World-space
    // canvases draw with it too (the main camera when none is set).
    Camera* worldCamera() const;
    void SetWorldCamera(Camera* camera);
    // The camera that draws this canvas (through its root); null for overlays.
    Camera* drawingCamera();
    float planeDistance() const { return planeDistance_; }

    // Set by a CanvasScaler on the same object (1 without one).
    float scaleFactor() const { return scaleFactor_; }
    void SetScaleFactor(float s) { scaleFactor_ = s; }
    float referencePixelsPerUnit() const { return referencePixelsPerUnit_; }
    void SetReferencePixelsPerUnit(float v) { referencePixelsPerUnit_ = v; }

    bool isRootCanvas() const;
    // The canvas that sorts this one: itself when root or overriding, else the nearest such ancestor.
    Canvas* sortingCanvas();
    Canvas* rootCanvas();
    bool isScreenSpace() const { return renderMode_ != RenderMode::WorldSpace; }

    // Fits a root screen-space canvas to the screen: size, centre, scale. Called by the UI pass and on enable.
    void Drive();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Every enabled canvas, in the order they were enabled.
    static const std::vector<Canvas*>& all();

private:
    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    int sortingOrder_ = 0;
    std::string sortingLayerName_ = "Default";
    bool overrideSorting_ = false;
    Ref<Camera> worldCamera_;
    float planeDistance_ = 100.0f;
    float referencePixelsPerUnit_ = 100.0f;
    float scaleFactor_ = 1.0f;
};

}  // namespace engine

BRAMBLIX_ENUM_NAMES(engine::Canvas::RenderMode, "ScreenSpaceOverlay", "ScreenSpaceCamera", "WorldSpace");
