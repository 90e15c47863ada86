#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "framework/saving/SaveGame.h"

namespace OrvandiLib::Saving {

// Keeps a save record in one file, "save.dat" in the persistent data directory, as one binary object-graph
// stream. Writes go to a temporary file that is flushed and renamed over the old one, so a crash or a full
// disk mid-save never costs the player the previous save. Failures are logged and reported by the result;
// nothing throws.
class SaveSystem {
public:
    // When true in a debug build, every save logs the storage directory.
    static bool logFilePath;

    static std::string SaveFilePath();

    template <class T>
    static bool SaveGame(const T& data) {
        return SaveGameTo(SaveFilePath(), data);
    }
    // True with data set to the stored record, read as a T (see MakeRecord); false with data empty, the reason
    // logged, when the file is missing, empty, not a regular file (read without blocking) or unreadable.
    template <class T>
    static bool LoadGame(std::unique_ptr<Saving::SaveGame>& data) {
        return LoadGameFrom(SaveFilePath(), data, &MakeRecord<T>);
    }

    using Factory = std::unique_ptr<Saving::SaveGame> (*)(std::string_view className);

    static bool SaveGameTo(const std::string& path, const Saving::SaveGame& data);
    // accessDenied (when given) is set when the file is there but may not be read: it is not damaged, so the
    // caller must neither keep it aside nor write over it.
    static bool LoadGameFrom(const std::string& path, std::unique_ptr<Saving::SaveGame>& data, Factory make,
                             bool* accessDenied = nullptr);

    // Moves an unreadable save (a damaged file, or a FIFO or folder under the name) aside to path + ".corrupt",
    // or ".corrupt.1", ".corrupt.2", … when taken, so that storing a fresh record destroys nothing, not even an
    // earlier kept copy. Nothing is kept for a missing or empty file. True when a copy was kept.
    static bool KeepUnreadable(const std::string& path);

    // The stream in memory, and back (error set on failure).
    static std::string Serialize(const Saving::SaveGame& data);
    static std::unique_ptr<Saving::SaveGame> Deserialize(std::string_view bytes, Factory make, std::string& error);

    // The record classes a file of T may hold: T itself and the framework's SaveGame, which another tool may
    // have written. Both are read as a T: the fields are the same, and a record the game cannot take as its
    // own would never be updated, so the player's progress would be dropped without a word. The next save
    // stores it under T's class.
    template <class T>
    static std::unique_ptr<Saving::SaveGame> MakeRecord(std::string_view className) {
        if (className == T::kClassName || className == Saving::SaveGame::kClassName) return std::make_unique<T>();
        return nullptr;
    }
};

}  // namespace OrvandiLib::Saving
