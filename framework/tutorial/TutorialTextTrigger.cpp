/*
 * Keeps the player's colliders that are inside the area in a list and calls the master when the
 * list gets its first entry or loses its last. Entries turn null when their collider is destroyed,
 * so both callbacks drop those before judging the size.
 */
#include "framework/tutorial/TutorialTextTrigger.h"

#include <algorithm>

#include "engine/object/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/reflect/Reflect.h"
#include "framework/tutorial/TutorialText.h"

namespace OrvandiLib::Tutorial {

void TutorialTextTrigger::Reflect(engine::TypeBuilder<TutorialTextTrigger>& t) {
    t.Field("playerTag", &TutorialTextTrigger::playerTag);
}

int TutorialTextTrigger::playerCollidersInside() const {
    // Counts live references only, since destroyed colliders stay listed until the next enter or
    // exit.
    return static_cast<int>(std::count_if(inside_.begin(), inside_.end(), [](const auto& c) { return c; }));
}

void TutorialTextTrigger::OnTriggerEnter2D(engine::Collider2D& other) {
    if (!other.gameObject()->CompareTag(playerTag)) return;
    // A collider destroyed inside the area never says it left.
    std::erase_if(inside_, [](const auto& c) { return !c; });
    if (std::find(inside_.begin(), inside_.end(), &other) != inside_.end()) return;
    inside_.emplace_back(&other);
    // Dead entries had to go first: one left behind would make the size 2 here and hide a real
    // entry.
    if (inside_.size() != 1) return;
    if (TutorialText* text = master.get()) text->OnEnter();
}

void TutorialTextTrigger::OnTriggerExit2D(engine::Collider2D& other) {
    if (!other.gameObject()->CompareTag(playerTag)) return;
    auto it = std::find(inside_.begin(), inside_.end(), &other);
    // A collider that is not listed, for example after OnDisable emptied the list, must not cause
    // an exit.
    if (it == inside_.end()) return;
    inside_.erase(it);
    std::erase_if(inside_, [](const auto& c) { return !c; });
    if (!inside_.empty()) return;
    if (TutorialText* text = master.get()) text->OnExit();
}

// The master's routines die with this object's activity; the master must not keep waiting for them.
void TutorialTextTrigger::OnDisable() {
    // Lets the first collider to enter after a reactivation count as a new entry.
    inside_.clear();
    if (TutorialText* text = master.get()) text->OnTriggerStopped();
}

void TutorialTextTrigger::OnDestroy() {
    if (TutorialText* text = master.get()) text->OnTriggerStopped();
}

}  // namespace OrvandiLib::Tutorial
