/*
 * Settles at wake-up which manager the shared Instance refers to.
 */
#include "framework/saving/SaveGameManager.h"

#include "engine/runtime/Runtime.h"

namespace OrvandiLib::Saving {

void SaveGameManager::Awake() {
    if (Instance && Instance.get() != this) {
        engine::Destroy(gameObject());
        // Without this return the duplicate would replace the first manager in Instance.
        return;
    }
    Instance = this;
    engine::DontDestroyOnLoad(gameObject());
}

}  // namespace OrvandiLib::Saving
