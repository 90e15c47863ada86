/*
 * Holds the parsed settings JSON and the name lists drawn from it in one function-local static.
 * Load reads the file and hands it to Apply, which rebuilds the whole state; the accessors read
 * from that state. LayerIndex can also bring the settings in by itself when nothing has been
 * applied yet.
 */
#include "engine/runtime/ProjectSettings.h"

#include <functional>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/storage/SafeFile.h"

namespace engine {
namespace {
struct SettingsState {
    nlohmann::json json = nlohmann::json::object();
    std::vector<std::string> tags{"Untagged"};
    // Has 32 entries from the start; a layer without a name is an empty string.
    std::vector<std::string> layers = std::vector<std::string>(32);
    std::vector<std::string> sortingLayers{"Default"};
};
SettingsState& S() {
    static SettingsState state = [] {
        SettingsState s;
        s.layers[0] = "Default";
        return s;
    }();
    return state;
}

// Set once the settings were loaded or set.
bool applied = false;
// A list of names: entries of the wrong type are named and left out, the others keep their places.
// Returns false (reported) when the value is not a list at all.
bool ReadNames(const nlohmann::json& json, const char* key, const std::function<void(size_t, std::string)>& take) {
    auto it = json.find(key);
    // A missing key is no error: nothing is logged and the caller keeps its defaults.
    if (it == json.end()) return false;
    const std::string field = std::string("ProjectSettings.json: ") + key;
    if (!it->is_array()) {
        Log::Error(field + ": expected a list of names, got " + it->type_name() + "; the defaults are used");
        return false;
    }
    // The index counts skipped entries too, so in ["A", 5, "B"] the name B arrives with index 2.
    // Layers depend on this, since their position is their number.
    for (size_t i = 0; i < it->size(); ++i) {
        const nlohmann::json& name = (*it)[i];
        if (name.is_string()) {
            take(i, name.get<std::string>());
        } else {
            Log::Error(field + "[" + std::to_string(i) + "]: expected a name as text, got " + name.type_name() +
                       "; it is left out");
        }
    }
    return true;
}

void Apply(const nlohmann::json& json) {
    applied = true;
    SettingsState& s = S();
    // Starts from the defaults again, so no name from earlier settings survives a second Apply.
    s = SettingsState{};
    s.layers[0] = "Default";
    s.json = json;
    // Tags are added behind the built-in "Untagged", while a layer overwrites the slot of its
    // index, slot 0 included.
    ReadNames(json, "tags", [&](size_t, std::string tag) { s.tags.push_back(std::move(tag)); });
    ReadNames(json, "layers", [&](size_t i, std::string layer) {
        if (i < s.layers.size()) {
            s.layers[i] = std::move(layer);
        } else {
            Log::Error("ProjectSettings.json: layers[" + std::to_string(i) + "]: there are 32 layers at most; \"" +
                       layer + "\" is left out");
        }
    });
    // Gathered aside because a given list replaces the default instead of extending it. A list
    // without a usable name still yields "Default", so index 0 exists.
    std::vector<std::string> sorting;
    if (ReadNames(json, "sortingLayers", [&](size_t, std::string layer) { sorting.push_back(std::move(layer)); })) {
        s.sortingLayers = sorting.empty() ? std::vector<std::string>{"Default"} : std::move(sorting);
    }
}
}  // namespace

bool ProjectSettings::Load() {
    auto text = ReadWholeFile(AssetDatabase::FullPath("ProjectSettings.json"));
    if (!text) {
        Log::Error("ProjectSettings.json: the file is missing; default tags and layers are used");
        return false;
    }
    // With exceptions turned off, a syntax error comes back as a discarded value, tested next.
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        Log::Error("ProjectSettings.json: not valid JSON; default tags and layers are used");
        return false;
    }
    Apply(json);
    return true;
}

void ProjectSettings::SetForTests(const nlohmann::json& settings) { Apply(settings); }

// The reference points into the stored JSON, so it must not be kept across a later Apply. An
// unknown section reads as an empty object.
const nlohmann::json& ProjectSettings::Section(const std::string& name) {
    static const nlohmann::json empty = nlohmann::json::object();
    const auto& j = S().json;
    auto it = j.find(name);
    return it == j.end() ? empty : *it;
}

const std::vector<std::string>& ProjectSettings::tags() { return S().tags; }
const std::vector<std::string>& ProjectSettings::sortingLayers() { return S().sortingLayers; }

int ProjectSettings::LayerIndex(const std::string& name) {
    auto find = [&name] {
        const auto& l = S().layers;
        for (size_t i = 0; i < l.size(); ++i) {
            // Unnamed layers are empty strings, so an empty name would otherwise match the first
            // of them; it gives -1 instead.
            if (!name.empty() && l[i] == name) return static_cast<int>(i);
        }
        return -1;
    };
    int index = find();
    // Once settings have been applied, an unknown name gives -1 without touching the disk.
    if (index < 0 && !applied) {
        // Content read before anyone loaded the settings (a tool, a test) still knows the layer names it
        // is written with; a missing or bad file is reported by Load when the game starts, not here. Each
        // content folder is tried once.
        static std::string tried;
        const std::string path = AssetDatabase::FullPath("ProjectSettings.json");
        if (path != tried) {
            tried = path;
            if (auto text = ReadWholeFile(path)) {
                auto json = nlohmann::json::parse(*text, nullptr, false);
                if (!json.is_discarded() && json.is_object()) Apply(json);
            }
            index = find();
        }
    }
    return index;
}

std::string ProjectSettings::LayerName(int index) {
    if (index < 0 || index >= 32) return {};
    return S().layers[static_cast<size_t>(index)];
}

int ProjectSettings::SortingLayerIndex(const std::string& name) {
    const auto& l = S().sortingLayers;
    for (size_t i = 0; i < l.size(); ++i) {
        if (l[i] == name) return static_cast<int>(i);
    }
    // An unknown name can't be told apart from a match on the first sorting layer.
    return 0;
}

}  // namespace engine
