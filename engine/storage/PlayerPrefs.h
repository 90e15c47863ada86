#pragma once
#include <string>

namespace engine {

// The preference store: ints, floats and strings by key, kept in "prefs.json" in the persistent data
// directory. Reads the file on first use (a corrupt file reads as empty and is reported once); writes go
// through a temporary file and a rename. A value stored under another type reads as unset.
class PlayerPrefs {
public:
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = {});
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes now when anything changed; the runner also saves at the end of frames and at exit.
    static void Save();
    // Forgets what was read, so that the next call reads the file again (tests, a new data directory).
    static void Reload();
    static std::string FilePath();
};

}  // namespace engine
