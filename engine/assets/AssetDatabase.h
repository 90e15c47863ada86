#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/assets/Asset.h"

namespace engine {

// Loads assets by content-relative path, once each, and shares them. Loaders are found by the end of the
// path (".prefab.json" before ".json"); subsystems add theirs (".png" for textures, ".ogg" for clips).
class AssetDatabase {
public:
    using Loader = std::function<std::shared_ptr<Asset>(const std::string& path, std::string* error)>;

    static void RegisterLoader(const std::string& suffix, Loader loader);

    static std::shared_ptr<Asset> Load(const std::string& path, std::string* error = nullptr);
    template <class T>
    static std::shared_ptr<T> Load(const std::string& path, std::string* error = nullptr) {
        return std::dynamic_pointer_cast<T>(Load(path, error));
    }
    static bool Exists(const std::string& path);
    // content/ joined with the path.
    static std::string FullPath(const std::string& path);
    // Forgets every cached asset (tests; a scene's templates stay alive while referenced).
    static void ClearCache();
};

// content/resources/<path>, with or without ".json".
class Resources {
public:
    static std::shared_ptr<Asset> Load(const std::string& path);
    template <class T>
    static std::shared_ptr<T> Load(const std::string& path) {
        return std::dynamic_pointer_cast<T>(Load(path));
    }
};

}  // namespace engine
