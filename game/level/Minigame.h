#pragma once
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"

namespace engine {
class Rigidbody2D;
class Text;
}  // namespace engine

class BreakableBox;

// The rule of a minigame scene, beside its GameManager: what is counted (goals, metres driven or crates
// broken), shown on the heads-up display and scored when the time is up. The medals and the score bar follow
// that count instead of the stunt points; the result ends in the level complete popup under the minigame's
// own title, and the best result is kept in the preferences. A minigame is no level of the world catalog,
// so it writes no level progress.
class Minigame : public engine::Behaviour {
public:
    enum class Kind { Goals = 0, Distance = 1, Crates = 2 };

    Kind kind = Kind::Goals;
    // The popup's title instead of "LEVEL n".
    std::string title;
    // The preference key of the best result.
    std::string bestKey;
    // The count on the heads-up display: label, the count, then unit (rich text, so a long label can be
    // set smaller to fit the score panel).
    engine::Ref<engine::Text> resultText;
    std::string label;
    std::string unit;
    std::string bestLabel = "Recorde";
    // Goals: the ball, and the box of the net it must enter (world units); a goal puts it back where it began.
    engine::Ref<engine::Rigidbody2D> ball;
    engine::Vector2 goalMin;
    engine::Vector2 goalMax;

    // The count so far: goals, whole metres from the start line to the furthest point reached, crates broken.
    int result() const { return result_; }
    int best() const { return best_; }
    // The time is up: keeps the result as the best one when it beats it. Returns the result.
    int Finish();
    std::string PrefsKey() const;
    // The level complete popup's title: the name, and the best result once there is one.
    std::string PopupTitle() const;

    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<Minigame>& t);

private:
    void Count();
    void Show();

    int result_ = 0;
    int best_ = 0;
    int shown_ = -1;
    bool finished_ = false;
    float startX_ = 0.0f;
    float furthest_ = 0.0f;
    engine::Vector2 ballStart_;
    std::vector<engine::Ref<BreakableBox>> crates_;
};

#include "engine/reflect/FieldCodec.h"
BRAMBLIX_ENUM_NAMES(Minigame::Kind, "Goals", "Distance", "Crates");
