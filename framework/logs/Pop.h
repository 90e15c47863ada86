#pragma once
#include <string>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

namespace OrvandiLib::Logs {

// One line of the on-screen log. It glides toward the box its log gives it (upper-right corner targetMax,
// 500 wide, targetHeight high), a fifth of the way per 1/60 s, and fades as its life runs out; alpha is
// both the seconds left and the opacity, so a line stays solid until its last second. Real time throughout,
// so lines move and fade while the game is paused.
class Pop final : public engine::Behaviour {
public:
    static constexpr float kWidth = 500.0f;

    static void Reflect(engine::TypeBuilder<Pop>& t);

    std::string data;
    engine::Vector2 targetMax;
    float targetHeight = 30.0f;
    float alpha = 5.0f;
    // Its alpha is not shown; alpha is.
    engine::Color color = engine::Color::white();

    void Awake() override;
    void Start() override;
    void Update() override;

    // The line's box: its rectangle's corners relative to its anchors (zero without a rectangle).
    engine::Vector2 offsetMin() const;
    engine::Vector2 offsetMax() const;

private:
    engine::Ref<engine::Text> text;
    engine::Ref<engine::RectTransform> rect;
};

}  // namespace OrvandiLib::Logs
