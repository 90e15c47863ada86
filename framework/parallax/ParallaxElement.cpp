/*
 * Repositions an object relative to the main camera. Start records where the object stood, and one
 * of the three update callbacks, chosen by updateMode, recomputes the position from that record.
 */
#include "framework/parallax/ParallaxElement.h"

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Camera.h"

namespace OrvandiLib::Parallax {

// Must be read before the first repositioning, since UpdatePosition overwrites the transform.
void ParallaxElement::Start() { originalPos_ = transform()->position().xy(); }

void ParallaxElement::Update() {
    if (updateMode == UpdateMode::Normal) UpdatePosition();
}

void ParallaxElement::FixedUpdate() {
    if (updateMode == UpdateMode::Fixed) UpdatePosition();
}

void ParallaxElement::LateUpdate() {
    if (updateMode == UpdateMode::Late) UpdatePosition();
}

void ParallaxElement::UpdatePosition() {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    // Computed from the start position rather than the last one, so no error builds up. With the
    // camera at x 10, a start at 4, factor 0.5, direction 1 and no offset, x is 10 - 0.5 * 6 = 7.
    // z is set to 0.
    const engine::Vector2 q = cam->transform()->position().xy();
    transform()->SetPosition({q.x - factor * direction.x * (q.x - originalPos_.x) + offset.x,
                              q.y - factor * direction.y * (q.y - originalPos_.y) + offset.y, 0.0f});
}

void ParallaxElement::Reflect(engine::TypeBuilder<ParallaxElement>& t) {
    t.Field("factor", &ParallaxElement::factor)
        .Field("direction", &ParallaxElement::direction)
        .Field("offset", &ParallaxElement::offset)
        .Field("updateMode", &ParallaxElement::updateMode)
        .Method("UpdatePosition", &ParallaxElement::UpdatePosition);
}

}  // namespace OrvandiLib::Parallax
