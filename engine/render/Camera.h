#pragma once
#include <memory>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/object/Behaviour.h"
#include "engine/reflect/ReflectFwd.h"
#include "engine/render/Matrix2D.h"

namespace engine {

class RenderTexture;
class PixelBuffer;

enum class CameraClearFlags { SolidColor, Depth, Nothing };

// An orthographic view: `orthographicSize` is half the view height in world units, the width follows the
// aspect of what it renders into (the screen, or `targetTexture`). Every enabled camera draws each frame in
// order of `depth`; `Render()` draws one more time on request. Screen points are pixels from the bottom left;
// viewport points run 0..1.
class Camera : public Behaviour {
public:
    float orthographicSize = 5.0f;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    int cullingMask = -1;  // bit n: objects on layer n are drawn
    float depth = 0.0f;
    std::shared_ptr<RenderTexture> targetTexture;

    // The camera tagged "MainCamera" (the enabled one of lowest depth if several), else the enabled camera of
    // lowest depth; null when there is none.
    static Camera* main();
    static std::vector<Camera*> allCameras();

    // Width over height of the target, unless set.
    float aspect() const;
    void SetAspect(float aspect) { aspectOverride_ = aspect; }
    void ResetAspect() { aspectOverride_ = 0.0f; }
    int pixelWidth() const;
    int pixelHeight() const;

    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;

    // World x, y to target pixels (origin bottom left), and the world rectangle in view.
    Matrix2D WorldToPixelMatrix() const;
    Vector4 ViewBounds() const;

    // Draws now, into targetTexture or, without one, the screen.
    void Render();

    void OnEnable() override;
    void OnDisable() override;
    ~Camera() override;

    static void Reflect(TypeBuilder<Camera>& t);

private:
    float aspectOverride_ = 0.0f;
};

}  // namespace engine

#include "engine/reflect/FieldCodec.h"
BRAMBLIX_ENUM_NAMES(engine::CameraClearFlags, "SolidColor", "Depth", "Nothing");
