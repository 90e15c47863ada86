#include "engine/runtime/ProjectSettings.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/storage/SafeFile.h"

namespace engine {
namespace {
struct SettingsState {
    nlohmann::json json = nlohmann::json::object();
    std::vector<std::string> tags{"Untagged"};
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

void Apply(const nlohmann::json& json) {
    applied = true;
    SettingsState& s = S();
    s = SettingsState{};
    s.layers[0] = "Default";
    s.json = json;
    if (json.contains("tags") && json["tags"].is_array()) {
        for (auto& t : json["tags"]) {
            if (t.is_string()) s.tags.push_back(t.get<std::string>());
        }
    }
    if (json.contains("layers") && json["layers"].is_array()) {
        for (size_t i = 0; i < json["layers"].size() && i < 32; ++i) {
            if (json["layers"][i].is_string()) s.layers[i] = json["layers"][i].get<std::string>();
        }
    }
    if (json.contains("sortingLayers") && json["sortingLayers"].is_array()) {
        s.sortingLayers.clear();
        for (auto& l : json["sortingLayers"]) {
            if (l.is_string()) s.sortingLayers.push_back(l.get<std::string>());
        }
        if (s.sortingLayers.empty()) s.sortingLayers.push_back("Default");
    }
}
}  // namespace

bool ProjectSettings::Load() {
    auto text = ReadWholeFile(AssetDatabase::FullPath("ProjectSettings.json"));
    if (!text) {
        Log::Error("ProjectSettings.json: the file is missing; default tags and layers are used");
        return false;
    }
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        Log::Error("ProjectSettings.json: not valid JSON; default tags and layers are used");
        return false;
    }
    Apply(json);
    return true;
}

void ProjectSettings::SetForTests(const nlohmann::json& settings) { Apply(settings); }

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
            if (!name.empty() && l[i] == name) return static_cast<int>(i);
        }
        return -1;
    };
    int index = find();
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
    return 0;
}

}  // namespace engine
