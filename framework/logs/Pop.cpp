/*
 * Animates one line of the on-screen log. Each frame the text is written, the rectangle's two
 * corners move toward their targets, and the remaining life is counted down and shown as opacity.
 * The targets and the removal of a spent line come from PopLog.
 */
#include "framework/logs/Pop.h"

#include "engine/core/Time.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace OrvandiLib::Logs {

void Pop::Reflect(engine::TypeBuilder<Pop>& t) {
    t.Field("data", &Pop::data)
        .Field("targetMax", &Pop::targetMax)
        .Field("targetHeight", &Pop::targetHeight)
        .Field("alpha", &Pop::alpha)
        .Field("color", &Pop::color);
}

engine::Vector2 Pop::offsetMin() const { return rect ? rect->offsetMin() : engine::Vector2{}; }

engine::Vector2 Pop::offsetMax() const { return rect ? rect->offsetMax() : engine::Vector2{}; }

void Pop::Awake() {
    text = GetComponent<engine::Text>();
    rect = dynamic_cast<engine::RectTransform*>(transform());
}

// Components added after this one (a text brings the rectangle with it) are there by now.
void Pop::Start() {
    if (!text || !rect) Awake();
}

void Pop::Update() {
    const float dt = engine::Time::unscaledDeltaTime();
    if (text) text->SetText(data);
    if (engine::RectTransform* r = rect.get()) {
        engine::Vector2 max = r->offsetMax();
        // A frame of 1/60 s covers a fifth of the gap: 100 units away moves 20 and leaves 80.
        r->SetOffsetMax(max + (targetMax - max) / 5.0f * dt * 60.0f);
        engine::Vector2 min = r->offsetMin();
        // With targetMax (0, -30) and height 30, the lower-left corner heads for (-500, -60).
        const engine::Vector2 targetMin{targetMax.x - kWidth, targetMax.y - targetHeight};
        r->SetOffsetMin(min + (targetMin - min) / 5.0f * dt * 60.0f);
    }
    // Falling below zero is the signal on which PopLog destroys the line.
    alpha -= dt;
    if (text) text->SetColor(engine::Color(color.r, color.g, color.b, alpha));
}

}  // namespace OrvandiLib::Logs
