#pragma once
#include <functional>

#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "framework/saving/SaveSlot.h"

namespace OrvandiLib::Saving {

// The long-lived service that owns the run's one save record: it lives on an object of the start-up scene
// that survives scene loads; a later duplicate destroys its own object at creation. The loading and saving
// itself is SaveSlot's.
class SaveGameManager final : public engine::Behaviour {
public:
    static inline engine::Ref<SaveGameManager> Instance;

    void Awake() override;

    // Loads the record from the save file; when that fails, stores a fresh one. afterLoad gets the record
    // as a T (a file of the framework's plain record is read as a T too).
    template <class T>
    void LoadGame(const std::function<void(T*)>& afterLoad = {}) {
        slot_.LoadGame<T>(afterLoad);
    }
    // The loaded record (loading it first when needed); the same object every time.
    template <class T>
    T* GetSaveGame() {
        return slot_.GetSaveGame<T>();
    }
    // Replaces the record by a fresh, initialised T and saves it at once.
    template <class T>
    void ResetSave(const std::function<void()>& afterReset = {}) {
        slot_.ResetSave<T>(afterReset);
    }
    // Adds the game time played since the last save and writes the record.
    void SaveGame(const std::function<void()>& afterSave = {}) { slot_.SaveGame(afterSave); }

private:
    SaveSlot slot_;
};

}  // namespace OrvandiLib::Saving
