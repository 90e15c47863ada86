#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Time.h"
#include "framework/saving/SaveGame.h"
#include "framework/saving/SaveSystem.h"

namespace OrvandiLib::Saving {

// The one loaded record of a run and its file: loads it (a fresh stored record when the file cannot be read,
// the unreadable file kept aside; a fresh record in memory only when the file may not be read), hands it out,
// and saves it with the game time played since the last save.
// SaveGameManager is this, as a service on a scene object.
class SaveSlot {
public:
    // An empty path means the save file in the persistent data directory, looked up at each use.
    explicit SaveSlot(std::string path = {}) : path_(std::move(path)) {}

    template <class T>
    void LoadGame(const std::function<void(T*)>& afterLoad = {}) {
        bool accessDenied = false;
        if (!SaveSystem::LoadGameFrom(Path(), saveGame_, &SaveSystem::MakeRecord<T>, &accessDenied)) {
            if (accessDenied) {
                // The progress in that file is only closed to us: play on from a fresh record in memory.
                keepFile_ = true;
                saveGame_ = std::make_unique<T>();
                saveGame_->Initialize();
            } else {
                SaveSystem::KeepUnreadable(Path());
                ResetSave<T>();
            }
        }
        if (afterLoad) afterLoad(dynamic_cast<T*>(saveGame_.get()));
    }

    // The loaded record as a T (nullptr when it is not one), loading it first if needed.
    template <class T>
    T* GetSaveGame() {
        if (!saveGame_) LoadGame<T>();
        return dynamic_cast<T*>(saveGame_.get());
    }

    template <class T>
    void ResetSave(const std::function<void()>& afterReset = {}) {
        saveGame_ = std::make_unique<T>();
        saveGame_->Initialize();
        SaveGame(afterReset);
    }

    // Adds the game time since the last save to the record and writes it. A failed write is logged and the
    // record stays in memory for the next save; afterSave runs either way. False when the write failed, and
    // always false (nothing written) in a run whose save file could not be read for permissions.
    bool SaveGame(const std::function<void()>& afterSave = {}) {
        float now = engine::Time::time();
        bool ok = false;
        if (saveGame_) {
            saveGame_->timePlayed += now - lastTimeSaved_;
            lastTimeSaved_ = now;
            if (!keepFile_) ok = SaveSystem::SaveGameTo(Path(), *saveGame_);
        }
        if (afterSave) afterSave();
        return ok;
    }

    Saving::SaveGame* record() { return saveGame_.get(); }
    float lastTimeSaved() const { return lastTimeSaved_; }

private:
    std::string Path() const { return path_.empty() ? SaveSystem::SaveFilePath() : path_; }

    std::unique_ptr<Saving::SaveGame> saveGame_;
    float lastTimeSaved_ = 0.0f;
    bool keepFile_ = false;  // the file may not be read: it is never written over in this run
    std::string path_;
};

}  // namespace OrvandiLib::Saving
