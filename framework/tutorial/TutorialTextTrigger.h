#pragma once
#include <string>

#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"

namespace OrvandiLib::Tutorial {

class TutorialText;

// The invisible area a TutorialText builds for itself: it tells its master when a collider tagged playerTag
// comes in or goes out, and carries the master's delayed steps while the text is hidden.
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
};

}  // namespace OrvandiLib::Tutorial
