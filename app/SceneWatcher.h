#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bramblix {

// For --watch: the files a scene is built from (its scene file and every prefab it names, and the prefabs
// those name), with their modification times, so that the runner can reload the scene when one changes on
// disk. Polled, not notified: the caller asks about once a second.
class SceneWatcher {
public:
    // Watches the files of this scene; prefab paths inside are relative to the content folder.
    void Watch(const std::string& sceneFile, const std::string& contentDir);
    // True once for each change since Watch or the last true: a file's time moved, or it appeared or went.
    bool Changed();
    const std::vector<std::string>& files() const { return files_; }

private:
    static std::optional<std::filesystem::file_time_type> Stamp(const std::string& path);

    std::vector<std::string> files_;
    std::vector<std::optional<std::filesystem::file_time_type>> stamps_;
};

}  // namespace bramblix
