#pragma once
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The level scenes of the shipped world catalog, for the cases that play one level each.
namespace testsupport {

// World by world in play order, read from the content files (not through the game), so that a case per level
// can be made before any test runs. A level whose scene is missing stays in, and its case fails on it.
inline std::vector<std::vector<std::string>> CatalogWorlds(const std::string& contentDir) {
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        return nlohmann::json::parse(in, nullptr, false);
    };
    std::vector<std::vector<std::string>> worlds;
    const auto catalog = read(contentDir + "/resources/worlds/World Collection.json");
    if (!catalog.is_object()) return worlds;
    for (const auto& world : catalog.value("worlds", nlohmann::json::array())) {
        if (!world.is_string()) continue;
        const auto file = read(contentDir + "/" + world.get<std::string>());
        if (!file.is_object()) continue;
        std::vector<std::string>& levels = worlds.emplace_back();
        for (const auto& level : file.value("levels", nlohmann::json::array())) {
            if (level.is_string()) levels.push_back(level.get<std::string>());
        }
    }
    return worlds;
}

inline std::vector<std::string> CatalogLevels(const std::string& contentDir) {
    std::vector<std::string> out;
    for (const auto& world : CatalogWorlds(contentDir)) out.insert(out.end(), world.begin(), world.end());
    return out;
}

// Whether the per-level replay cases play `level` in this run: every level when BRAMBLIX_EVERY_LEVEL=1
// (tools/run-every-level.sh does that), otherwise the first level of each world, which keeps the suite within the
// time CI allows while each world's props and look are still played. The other cases skip, saying so. Cases that
// hold a level to its own numbers (the gold scripts, the level check's content) run over every level regardless.
inline bool ReplaysLevel(const std::string& contentDir, const std::string& level) {
    const char* every = std::getenv("BRAMBLIX_EVERY_LEVEL");
    if (every && std::string(every) == "1") return true;
    for (const auto& world : CatalogWorlds(contentDir)) {
        if (!world.empty() && world.front() == level) return true;
    }
    return false;
}

inline constexpr const char* kReplaySkipped =
    "played by the full run only (BRAMBLIX_EVERY_LEVEL=1, tools/run-every-level.sh); CI plays each world's first level";

}  // namespace testsupport
