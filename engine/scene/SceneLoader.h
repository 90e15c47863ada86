#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/reflect/LoadContext.h"

namespace engine {

class GameObject;

// Builds game objects from the JSON of scene and prefab files. Building is all-or-nothing: on any error the
// partly built objects are thrown away and the errors name the file, the object path and the field.
class SceneLoader {
public:
    // A scene file: {"objects": [entry, …]}.
    static bool LoadSceneFile(const std::string& contentPath, std::vector<std::unique_ptr<GameObject>>& roots,
                              std::vector<std::string>& errors);
    // A prefab file: one object entry.
    static std::unique_ptr<GameObject> LoadPrefabFile(const std::string& contentPath, std::vector<std::string>& errors);
    // Entries from memory (tests, tools); file names the source in messages.
    static bool BuildRoots(const nlohmann::json& entries, const std::string& file,
                           std::vector<std::unique_ptr<GameObject>>& roots, std::vector<std::string>& errors);
};

}  // namespace engine
