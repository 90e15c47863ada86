#include "framework/tutorial/TutorialTextTrigger.h"

#include "engine/object/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/reflect/Reflect.h"
#include "framework/tutorial/TutorialText.h"

namespace OrvandiLib::Tutorial {

void TutorialTextTrigger::Reflect(engine::TypeBuilder<TutorialTextTrigger>& t) {
    t.Field("playerTag", &TutorialTextTrigger::playerTag);
}

void TutorialTextTrigger::OnTriggerEnter2D(engine::Collider2D& other) {
    if (!other.gameObject()->CompareTag(playerTag)) return;
    if (TutorialText* text = master.get()) text->OnEnter();
}

void TutorialTextTrigger::OnTriggerExit2D(engine::Collider2D& other) {
    if (!other.gameObject()->CompareTag(playerTag)) return;
    if (TutorialText* text = master.get()) text->OnExit();
}

// The master's routines die with this object's activity; the master must not keep waiting for them.
void TutorialTextTrigger::OnDisable() {
    if (TutorialText* text = master.get()) text->OnTriggerStopped();
}

void TutorialTextTrigger::OnDestroy() {
    if (TutorialText* text = master.get()) text->OnTriggerStopped();
}

}  // namespace OrvandiLib::Tutorial
