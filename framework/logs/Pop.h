#pragma once
#include <string>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/object/Behaviour.h"
#include "engine/reflect/ReflectFwd.h"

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

    void Start() override;
    void Update() override;

    // The line's box as offsets from its anchors, and what it shows.
    engine::Vector2 offsetMin() const { return offsetMin_; }
    engine::Vector2 offsetMax() const { return offsetMax_; }
    void SetOffsets(engine::Vector2 min, engine::Vector2 max);
    const std::string& shownText() const { return shownText_; }
    engine::Color shownColor() const { return shownColor_; }

private:
    engine::Vector2 offsetMin_;
    engine::Vector2 offsetMax_;
    std::string shownText_;
    engine::Color shownColor_ = engine::Color::white();
};

}  // namespace OrvandiLib::Logs
