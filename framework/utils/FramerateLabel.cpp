/*
 * Writes the truncated frame rate into the text component found in Start, on each Update; without
 * that component Update does nothing.
 */
#include "framework/utils/FramerateLabel.h"

#include <cmath>
#include <limits>

#include "engine/core/Time.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/Text.h"

namespace OrvandiLib::Utils {

void FramerateLabel::Reflect(engine::TypeBuilder<FramerateLabel>&) {}

std::string FramerateLabel::FramerateText(float deltaTime, float unscaledDeltaTime) {
    float step = deltaTime > 0.0f ? deltaTime : unscaledDeltaTime;
    // Written as a negation so that NaN, like zero and negative steps, gives "0".
    if (!(step > 0.0f)) return "0";
    // Single precision on purpose: 1 / 0.1f must read 10, not 9.
    float rate = std::trunc(1.0f / step);
    // This is the largest float below 2^31; capping here keeps the cast to int from overflowing,
    // even for an infinite rate.
    if (rate >= 2147483520.0f) return std::to_string(std::numeric_limits<int>::max());
    return std::to_string(static_cast<int>(rate));
}

void FramerateLabel::Start() { textMesh = GetComponent<engine::Text>(); }

void FramerateLabel::Update() {
    if (textMesh) textMesh->SetText(FramerateText(engine::Time::deltaTime(), engine::Time::unscaledDeltaTime()));
}

}  // namespace OrvandiLib::Utils
