#include "framework/logs/Pop.h"

#include "engine/core/Time.h"
#include "engine/reflect/Reflect.h"

namespace OrvandiLib::Logs {

void Pop::Reflect(engine::TypeBuilder<Pop>& t) {
    t.Field("data", &Pop::data)
        .Field("targetMax", &Pop::targetMax)
        .Field("targetHeight", &Pop::targetHeight)
        .Field("alpha", &Pop::alpha)
        .Field("color", &Pop::color)
        .Field("offsetMin", &Pop::offsetMin_)
        .Field("offsetMax", &Pop::offsetMax_);
}

void Pop::SetOffsets(engine::Vector2 min, engine::Vector2 max) {
    offsetMin_ = min;
    offsetMax_ = max;
}

void Pop::Start() {}

void Pop::Update() {
    const float dt = engine::Time::unscaledDeltaTime();
    shownText_ = data;
    offsetMax_ += (targetMax - offsetMax_) / 5.0f * dt * 60.0f;
    const engine::Vector2 targetMin{targetMax.x - kWidth, targetMax.y - targetHeight};
    offsetMin_ += (targetMin - offsetMin_) / 5.0f * dt * 60.0f;
    alpha -= dt;
    shownColor_ = engine::Color(color.r, color.g, color.b, alpha);
}

}  // namespace OrvandiLib::Logs
