/*
 * Exposes one world's look, song and level scenes to reflection, and turns a scene path into a
 * short display name built from its last folder and its file name.
 */
#include "framework/levels/WorldSO.h"

#include "engine/reflect/Reflect.h"

namespace OrvandiLib::Levels {

void WorldSO::Reflect(engine::TypeBuilder<WorldSO>& t) {
    t.Field("worldName", &WorldSO::worldName)
        .Field("worldCover", &WorldSO::worldCover)
        .Field("worldBackground", &WorldSO::worldBackground)
        .Field("textColor", &WorldSO::textColor)
        .Field("gameplaySong", &WorldSO::gameplaySong)
        .Field("levels", &WorldSO::levels);
}

std::string WorldSO::GetLevelName(int level) const {
    if (level < 0 || level >= static_cast<int>(levels.size())) return {};
    const std::string& scene = levels[static_cast<size_t>(level)];
    // The loop pushes at least one piece, even for an empty scene name, so back() below is valid.
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        size_t slash = scene.find('/', start);
        pieces.push_back(scene.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    // A scene without a slash has no folder, so "Level 5" comes out as "/Level 5".
    std::string folder = pieces.size() >= 2 ? pieces[pieces.size() - 2] : std::string();
    std::string file = pieces.back();
    static const std::string kExtension = ".scene.json";
    // The search resumes where the text was cut, and every occurrence goes, not just one at the
    // end.
    for (size_t at = file.find(kExtension); at != std::string::npos; at = file.find(kExtension, at)) {
        file.erase(at, kExtension.size());
    }
    return folder + "/" + file;
}

}  // namespace OrvandiLib::Levels
