/*
 * Hashes the files a level depends on by walking outward from its scene file. Follow keeps a queue
 * of names, hashes each file's name and raw bytes in turn, and adds the JSON names found inside.
 * Of keeps the resulting hash in a locked cache, while Files repeats the walk and so reads the
 * disk afresh on each call.
 */
#include "game/replay/ContentFingerprint.h"

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/storage/SafeFile.h"

namespace {

constexpr size_t kMaxFiles = 4000;

void Hash(uint64_t& h, std::string_view bytes) {
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;  // FNV-1a 64
}

bool EndsWith(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Takes string values at any depth, but not object keys. Absolute names and names containing ".."
// are dropped, so the walk does not climb out of the content folder.
void CollectNames(const nlohmann::json& j, std::vector<std::string>& out) {
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (EndsWith(s, ".json") && s.find("..") == std::string::npos && !s.empty() && s[0] != '/') out.push_back(s);
    } else if (j.is_array() || j.is_object()) {
        for (const auto& item : j) CollectNames(item, out);
    }
}

struct Walk {
    std::vector<std::string> files;
    uint64_t hash = 1469598103934665603ull;
};

Walk Follow(const std::string& contentDir, const std::string& scene) {
    Walk w;
    std::set<std::string> seen;
    std::vector<std::string> queue = {"ProjectSettings.json", "catalog.json", "scenes/" + scene + ".scene.json"};
    // The queue grows while it is walked, which visits files breadth first; the limit bounds the
    // number of distinct names.
    for (size_t i = 0; i < queue.size() && w.files.size() < kMaxFiles; ++i) {
        // A copy, because the push_back below may move the queue's strings.
        const std::string name = queue[i];
        if (!seen.insert(name).second) continue;
        w.files.push_back(name);
        Hash(w.hash, name);
        // The explicit length is needed: a view made from the literal alone would be empty. The
        // zero byte keeps a name's end apart from the contents that follow.
        Hash(w.hash, std::string_view("\0", 1));
        std::optional<std::string> bytes = engine::ReadWholeFile(contentDir + "/" + name);
        if (!bytes) {
            Hash(w.hash, "<missing>");
            continue;
        }
        Hash(w.hash, *bytes);
        // ProjectSettings and the catalog name every asset; following them would hash the whole game.
        if (i < 2) continue;
        // Parses without exceptions; a file that is not valid JSON has its bytes hashed but leads
        // no further.
        nlohmann::json j = nlohmann::json::parse(*bytes, nullptr, false);
        if (j.is_discarded()) continue;
        std::vector<std::string> named;
        CollectNames(j, named);
        for (auto& n : named) {
            if (!seen.count(n)) queue.push_back(std::move(n));
        }
    }
    return w;
}

std::mutex& CacheLock() {
    static std::mutex m;
    return m;
}
std::map<std::pair<std::string, std::string>, uint64_t>& Cache() {
    static std::map<std::pair<std::string, std::string>, uint64_t> c;
    return c;
}

}  // namespace

uint64_t ContentFingerprint::Of(const std::string& contentDir, const std::string& scene) {
    // Held during the whole walk, so a second thread asking meanwhile waits and then finds the
    // cached result.
    std::lock_guard<std::mutex> lock(CacheLock());
    auto key = std::make_pair(contentDir, scene);
    if (auto it = Cache().find(key); it != Cache().end()) return it->second;
    uint64_t h = Follow(contentDir, scene).hash;
    Cache()[key] = h;
    return h;
}

std::vector<std::string> ContentFingerprint::Files(const std::string& contentDir, const std::string& scene) {
    return Follow(contentDir, scene).files;
}

void ContentFingerprint::ClearCache() {
    std::lock_guard<std::mutex> lock(CacheLock());
    Cache().clear();
}
