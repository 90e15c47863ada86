/*
 * Converts between world, target pixel and viewport coordinates for an orthographic camera, and
 * keeps the camera registered with the render system while it is enabled. The point conversions
 * and the view bounds rest on WorldToPixelMatrix or its inverse, so a change to that matrix moves
 * drawing bounds and picking together. Viewport conversions go through screen pixels.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/object/GameObject.h"
#include "engine/platform/Display.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"

namespace engine {

Camera* Camera::main() { return RenderSystem::Get().mainCamera(); }
std::vector<Camera*> Camera::allCameras() { return RenderSystem::Get().cameras(); }

int Camera::pixelWidth() const { return targetTexture ? targetTexture->width() : Screen::width(); }
int Camera::pixelHeight() const { return targetTexture ? targetTexture->height() : Screen::height(); }

float Camera::aspect() const {
    if (aspectOverride_ > 0.0f) return aspectOverride_;
    int h = pixelHeight();
    // A target of zero height reports an aspect of 1 instead of dividing by zero.
    return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0f;
}

Matrix2D Camera::WorldToPixelMatrix() const {
    float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
    // A zero size would divide by zero and leave a matrix with no inverse. A negative size passes
    // through and flips the view.
    float size = orthographicSize != 0.0f ? orthographicSize : 1e-4f;
    float sy = h / (2.0f * size);
    // Pixels stay square unless an aspect is set. For a 1920 by 1080 target and size 5, sy is 108
    // pixels per unit; an override of 2 makes sx 1920 / 20 = 96.
    float sx = aspectOverride_ > 0.0f ? w / (2.0f * size * aspectOverride_) : sy;
    Vector3 p = transform()->position();
    float angle = transform()->rotation().eulerAngles().z;
    // Applied right to left: move the camera to the origin, undo its rotation, scale to pixels,
    // then shift the origin to the target's centre.
    return Matrix2D::Translate({w * 0.5f, h * 0.5f}) * Matrix2D::Scale({sx, sy}) * Matrix2D::Rotate(-angle) *
           Matrix2D::Translate({-p.x, -p.y});
}

Vector4 Camera::ViewBounds() const {
    Matrix2D inv = WorldToPixelMatrix().Inverse();
    float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
    // All four corners are needed because a rotated camera sees a tilted rectangle; the result is
    // the box around it, packed as min x, min y, max x, max y.
    Vector2 c[4] = {inv.Apply({0, 0}), inv.Apply({w, 0}), inv.Apply({w, h}), inv.Apply({0, h})};
    Vector4 b{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const Vector2& q : c) {
        b.x = std::min(b.x, q.x);
        b.y = std::min(b.y, q.y);
        b.z = std::max(b.z, q.x);
        b.w = std::max(b.w, q.y);
    }
    return b;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector2 p = WorldToPixelMatrix().Apply({world.x, world.y});
    // z becomes the distance from the camera along the z axis; ScreenToWorldPoint adds the
    // camera's z back, so a round trip keeps depth.
    return {p.x, p.y, world.z - transform()->position().z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    Vector2 p = WorldToPixelMatrix().Inverse().Apply({screen.x, screen.y});
    return {p.x, p.y, screen.z + transform()->position().z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
    // At least 1, so a target without pixels does not divide by zero.
    float w = static_cast<float>(std::max(1, pixelWidth())), h = static_cast<float>(std::max(1, pixelHeight()));
    return {s.x / w, s.y / h, s.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
    return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const { return ScreenToViewportPoint(WorldToScreenPoint(world)); }
Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    return ScreenToWorldPoint(ViewportToScreenPoint(viewport));
}

void Camera::Render() { RenderSystem::Get().RenderCamera(*this); }

void Camera::OnEnable() { RenderSystem::Get().Register(this); }
void Camera::OnDisable() { RenderSystem::Get().Unregister(this); }
// Covers a camera destroyed without OnDisable, which would leave the render system holding a dead
// pointer.
Camera::~Camera() { RenderSystem::Get().Unregister(this); }

void Camera::Reflect(TypeBuilder<Camera>& t) {
    t.Field("orthographicSize", &Camera::orthographicSize)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("depth", &Camera::depth)
        .Field("targetTexture", &Camera::targetTexture);
}

}  // namespace engine
