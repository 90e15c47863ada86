/*
 * Walks the prefab references outward from a scene file and later compares modification times.
 * Watch fills files_ and stamps_ in step, and Changed relies on equal indices.
 */
#include "app/SceneWatcher.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

namespace bramblix {
namespace {

// Gathers strings under a "prefab" key at any depth; duplicates are kept, since Watch drops them.
void CollectPrefabs(const nlohmann::json& j, std::vector<std::string>& out) {
    if (j.is_object()) {
        auto it = j.find("prefab");
        if (it != j.end() && it->is_string()) out.push_back(it->get<std::string>());
        for (const auto& [key, value] : j.items()) CollectPrefabs(value, out);
    } else if (j.is_array()) {
        for (const auto& value : j) CollectPrefabs(value, out);
    }
}

}  // namespace

std::optional<std::filesystem::file_time_type> SceneWatcher::Stamp(const std::string& path) {
    std::error_code ec;
    auto time = std::filesystem::last_write_time(path, ec);
    if (ec) return std::nullopt;
    return time;
}

void SceneWatcher::Watch(const std::string& sceneFile, const std::string& contentDir) {
    files_.clear();
    stamps_.clear();
    std::set<std::string> seen;
    std::vector<std::string> pending{sceneFile};
    while (!pending.empty()) {
        std::string path = pending.back();
        pending.pop_back();
        // Marking a path before reading it ends the walk even when two prefabs name each other.
        if (!seen.insert(path).second) continue;
        files_.push_back(path);
        stamps_.push_back(Stamp(path));
        // A file that does not read as JSON now is still watched: fixing it is the change that matters.
        std::ifstream in(path);
        // With exceptions off, bad JSON gives a discarded value instead of throwing.
        nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_discarded()) continue;
        std::vector<std::string> prefabs;
        CollectPrefabs(j, prefabs);
        for (const auto& p : prefabs) pending.push_back((std::filesystem::path(contentDir) / p).string());
    }
}

bool SceneWatcher::Changed() {
    bool changed = false;
    for (size_t i = 0; i < files_.size(); ++i) {
        auto now = Stamp(files_[i]);
        // A missing file is nullopt, so missing twice is no change. The loop runs on after a hit,
        // so several edits are reported together.
        if (now != stamps_[i]) {
            stamps_[i] = now;
            changed = true;
        }
    }
    return changed;
}

}  // namespace bramblix
