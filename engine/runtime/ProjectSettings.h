#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {

// content/ProjectSettings.json: tag names, the 32 layer names, sorting layers and the physics settings
// (gravity, the layer collision matrix). Loaded once at start-up; subsystems read their section.
class ProjectSettings {
public:
    static bool Load();  // false with a message when the file is bad; defaults stay
    static const nlohmann::json& Section(const std::string& name);
    static const std::vector<std::string>& tags();
    static const std::vector<std::string>& sortingLayers();
    static int LayerIndex(const std::string& name);  // -1 when unknown
    static std::string LayerName(int index);
    static int SortingLayerIndex(const std::string& name);  // 0 (Default) when unknown
    static void SetForTests(const nlohmann::json& settings);
};

}  // namespace engine
