#pragma once
#include <string>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"

namespace engine {
class Collider2D;
}

namespace OrvandiLib::Tutorial {

class TutorialText;

// The invisible area a TutorialText builds for itself: it tells its master when the player comes in and when
// the player has gone, and carries the master's delayed steps while the text is hidden. The car is several
// colliders tagged playerTag (chassis, wheels); the master hears the first one coming in and the last one
// going out, so a car driving through counts as one entry and one exit.
class TutorialTextTrigger : public engine::Behaviour {
public:
    static void Reflect(engine::TypeBuilder<TutorialTextTrigger>& t);

    // Set by the master when it builds the trigger; never read from a scene file.
    engine::Ref<TutorialText> master;
    std::string playerTag = "Player";

    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void OnTriggerExit2D(engine::Collider2D& other) override;
    void OnDisable() override;
    void OnDestroy() override;

    int playerCollidersInside() const;

private:
    std::vector<engine::Ref<engine::Collider2D>> inside_;
};

}  // namespace OrvandiLib::Tutorial
