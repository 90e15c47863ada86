/*
 * Keeps typed preference values in a JSON object in memory, backed by one file. Getters go through
 * Find and setters through Put, and both load the file on first use. Changes only mark the state
 * dirty; Save writes the whole object out and clears the mark once the write succeeds.
 */
#include "engine/storage/PlayerPrefs.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/storage/SafeFile.h"

namespace engine {
namespace {

struct PrefsState {
    bool loaded = false;
    bool dirty = false;
    bool keepFile = false;  // the file could not be read for permissions: never written over
    // {"key": {"int": 3}} / {"float": 0.5} / {"string": "x"}: the type is part of the value.
    nlohmann::json values = nlohmann::json::object();
};
PrefsState& S() {
    static PrefsState state;
    return state;
}

void EnsureLoaded() {
    PrefsState& s = S();
    if (s.loaded) return;
    // Set before the read, so a file that cannot be used is tried and reported once, not on every
    // call. Reload clears it.
    s.loaded = true;
    s.values = nlohmann::json::object();
    ReadFailure why = ReadFailure::kFailed;
    auto text = ReadWholeFile(PlayerPrefs::FilePath(), &why);
    if (!text) {
        if (why == ReadFailure::kNotAFile) {
            Log::Warning("Preferences file " + PlayerPrefs::FilePath() + " is not a regular file; starting with empty preferences");
        } else if (why == ReadFailure::kNoPermission) {
            // Not damaged, only closed to us: the player's settings there must survive this run.
            s.keepFile = true;
            Log::Warning("Preferences file " + PlayerPrefs::FilePath() +
                         " may not be read; this run keeps its preferences in memory and leaves the file alone");
        }
        return;
    }
    // The last argument turns off exceptions: bad JSON comes back as a discarded value.
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        Log::Warning("Preferences file " + PlayerPrefs::FilePath() + " is corrupt; starting with empty preferences");
        return;
    }
    s.values = std::move(json);
}

// Null when the key is unset, its entry is not an object, or it holds another type. The pointer
// leads into the stored values, so use it before anything changes them.
const nlohmann::json* Find(const std::string& key, const char* type) {
    EnsureLoaded();
    auto it = S().values.find(key);
    if (it == S().values.end() || !it->is_object()) return nullptr;
    auto v = it->find(type);
    return v == it->end() ? nullptr : &*v;
}

void Put(const std::string& key, const char* type, nlohmann::json value) {
    EnsureLoaded();
    // Replaces the whole entry: SetInt("a", 3) then SetFloat("a", 0.5f) leaves only the float, and
    // GetInt("a") gives its default.
    S().values[key] = nlohmann::json{{type, std::move(value)}};
    S().dirty = true;
}

}  // namespace

std::string PlayerPrefs::FilePath() { return Application::persistentDataPath() + "/prefs.json"; }

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    const nlohmann::json* v = Find(key, "int");
    return v && v->is_number_integer() ? v->get<int>() : defaultValue;
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    const nlohmann::json* v = Find(key, "float");
    if (!v || !v->is_number()) return defaultValue;
    double d = v->get<double>();
    // NaN and infinity read as the default within the run. JSON cannot hold them, so they are
    // saved as null, which the number check above refuses after a reload.
    return std::isfinite(d) ? static_cast<float>(d) : defaultValue;
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    const nlohmann::json* v = Find(key, "string");
    return v && v->is_string() ? v->get<std::string>() : defaultValue;
}

void PlayerPrefs::SetInt(const std::string& key, int value) { Put(key, "int", value); }
void PlayerPrefs::SetFloat(const std::string& key, float value) { Put(key, "float", value); }
void PlayerPrefs::SetString(const std::string& key, const std::string& value) { Put(key, "string", value); }

bool PlayerPrefs::HasKey(const std::string& key) {
    EnsureLoaded();
    // True for a value of any type, so a getter of another type may still return its default.
    return S().values.contains(key);
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    EnsureLoaded();
    // Deleting an unset key changes nothing and causes no write.
    if (S().values.erase(key)) S().dirty = true;
}

void PlayerPrefs::DeleteAll() {
    EnsureLoaded();
    S().values = nlohmann::json::object();
    S().dirty = true;
}

void PlayerPrefs::Save() {
    PrefsState& s = S();
    // With keepFile set, changes stay in memory and the file is left as it is.
    if (!s.loaded || !s.dirty || s.keepFile) return;
    std::string error;
    if (WriteFileAtomically(FilePath(), s.values.dump(1, '\t') + "\n", &error)) {
        s.dirty = false;
    } else {
        // dirty stays set, so the next Save tries again.
        Log::Error("Preferences were not saved: " + error);
    }
}

// Drops unsaved changes, and keepFile with them, so the file's permissions are tested afresh.
void PlayerPrefs::Reload() { S() = PrefsState{}; }

}  // namespace engine
