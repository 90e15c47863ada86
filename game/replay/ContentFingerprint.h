#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A hash of the content a level is built from: ProjectSettings.json, catalog.json, the scene file and every JSON
// file it names, followed file by file (prefabs, data assets, tile layouts, animation controllers, …). A replay
// made on other content would drive other physics, so it carries this and is refused when it differs. Pictures
// and sounds are left out: they change nothing a replay depends on.
class ContentFingerprint {
public:
    // contentDir: the content folder; scene: a scene name. Files that are missing count as missing (their name
    // alone is hashed). Cached per scene and folder for the life of the process.
    static uint64_t Of(const std::string& contentDir, const std::string& scene);
    // The files Of hashes, relative to the content folder, in the order hashed.
    static std::vector<std::string> Files(const std::string& contentDir, const std::string& scene);
    static void ClearCache();
};
