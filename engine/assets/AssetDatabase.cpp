/*
 * Loads assets by content path through loaders chosen by file suffix, and shares the results from
 * one cache. Load checks the cache, then the path, then whether the same path is already being
 * loaded, and hands the file to the first matching loader; prefabs go to the scene loader and
 * other JSON files are filled in by reflection. A loaded asset gets its path, name and OnLoaded
 * call before it is cached. LoadAssetChecked and Resources are built on Load.
 */
#include "engine/assets/AssetDatabase.h"

#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "engine/assets/Prefab.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/SceneLoader.h"
#include "engine/storage/SafeFile.h"

namespace engine {
namespace {

struct DatabaseState {
    std::vector<std::pair<std::string, AssetDatabase::Loader>> loaders;  // longest suffix first
    // Keyed by the path exactly as given, so two spellings of one file would be two assets.
    std::map<std::string, std::shared_ptr<Asset>> cache;
    std::set<std::string> loading;  // guards against files that include themselves
};
DatabaseState& D() {
    static DatabaseState state;
    return state;
}

bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::shared_ptr<Asset> LoadPrefab(const std::string& path, std::string* error) {
    std::vector<std::string> errors;
    auto root = SceneLoader::LoadPrefabFile(path, errors);
    if (!root) {
        if (error) {
            *error = errors.empty() ? path + ": cannot load" : errors.front();
            for (size_t i = 1; i < errors.size(); ++i) *error += "\n" + errors[i];
        }
        return nullptr;
    }
    return std::make_shared<Prefab>(std::move(root));
}

std::shared_ptr<Asset> LoadDataAsset(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& message) -> std::shared_ptr<Asset> {
        if (error) *error = path + ": " + message;
        return nullptr;
    };
    auto text = ReadWholeFile(AssetDatabase::FullPath(path));
    if (!text) return fail("the file is missing or cannot be read");
    // With exceptions turned off, bad JSON comes back as a discarded value, tested next.
    nlohmann::json json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded()) return fail("not valid JSON");
    if (!json.is_object() || !json.contains("type") || !json["type"].is_string()) {
        return fail("a data asset is an object with a \"type\"");
    }
    const TypeInfo* type = TypeRegistry::Find(json["type"].get<std::string>());
    // Also refuses registered types that are not assets or have no create function.
    if (!type || !type->isAsset || !type->create) return fail("unknown asset type \"" + json["type"].get<std::string>() + "\"");
    std::shared_ptr<Asset> asset(static_cast<Asset*>(type->create()));
    asset->SetTypeInfo(type);
    LoadContext ctx;
    ctx.file = path;
    ReadFields(*type, static_cast<Object*>(asset.get()), json, ctx, {"type", "name"});
    // Comes before the ok() test so that this error is reported together with the field errors.
    if (!ctx.fixups.empty()) ctx.Error("a data asset cannot reference scene objects");
    if (!ctx.ok()) {
        std::string all;
        for (auto& e : ctx.errors) all += (all.empty() ? "" : "\n") + e;
        if (error) *error = all;
        return nullptr;
    }
    // Two stems strip a double suffix: "items/sword.asset.json" becomes "sword.asset", then
    // "sword".
    std::string name = json.contains("name") && json["name"].is_string()
                           ? json["name"].get<std::string>()
                           : std::filesystem::path(path).stem().stem().string();
    asset->SetName(name);
    return asset;
}

void EnsureDefaultLoaders() {
    static bool done = false;
    if (done) return;
    done = true;
    AssetDatabase::RegisterLoader(".prefab.json", &LoadPrefab);
    AssetDatabase::RegisterLoader(".json", &LoadDataAsset);
}

}  // namespace

void AssetDatabase::RegisterLoader(const std::string& suffix, Loader loader) {
    auto& l = D().loaders;
    for (auto& [s, f] : l) {
        if (s == suffix) {
            f = std::move(loader);
            return;
        }
    }
    l.emplace_back(suffix, std::move(loader));
    // Load takes the first match, so longer suffixes must come first: ".prefab.json" (12
    // characters) is tried before ".json" (5), or prefabs would be read as data assets. Suffixes
    // of equal length keep their registration order.
    std::stable_sort(l.begin(), l.end(), [](auto& a, auto& b) { return a.first.size() > b.first.size(); });
}

std::string AssetDatabase::FullPath(const std::string& path) { return Application::contentPath() + "/" + path; }

bool AssetDatabase::Exists(const std::string& path) {
    std::error_code ec;
    // The error_code form answers false on a file system error instead of throwing; a folder is
    // false too.
    return std::filesystem::is_regular_file(FullPath(path), ec);
}

std::shared_ptr<Asset> AssetDatabase::Load(const std::string& path, std::string* error) {
    EnsureDefaultLoaders();
    DatabaseState& d = D();
    if (auto it = d.cache.find(path); it != d.cache.end()) return it->second;
    if (path.empty()) {
        if (error) *error = "empty asset path";
        return nullptr;
    }
    // Refuses two dots anywhere, so even a file named "a..b.json" cannot be loaded.
    if (path.find("..") != std::string::npos || path[0] == '/') {
        if (error) *error = path + ": asset paths stay inside content/";
        return nullptr;
    }
    // If A loads B and B loads A, the inner request for A stops here instead of recursing without
    // end.
    if (d.loading.count(path)) {
        if (error) *error = path + ": the asset refers to itself";
        return nullptr;
    }
    // The first matching suffix decides, with no fallback to a shorter one. A loader must not
    // register loaders while it runs, since the vector holding it could reallocate.
    for (auto& [suffix, loader] : d.loaders) {
        if (!EndsWith(path, suffix)) continue;
        d.loading.insert(path);
        std::string err;
        std::shared_ptr<Asset> asset;
        try {
            asset = loader(path, &err);
        } catch (const nlohmann::json::exception& e) {
            // A reader that trusted a JSON type: the file is refused with its name, the game goes on.
            asset = nullptr;
            err = path + ": a value has the wrong type (" + e.what() + ")";
        }
        d.loading.erase(path);
        if (!asset) {
            if (error) *error = err.empty() ? path + ": cannot load" : err;
            return nullptr;
        }
        asset->SetAssetPath(path);
        if (asset->name().empty()) asset->SetName(std::filesystem::path(path).stem().string());
        // OnLoaded can rely on the path and name. Only assets that get past it are cached, so a
        // failed load is tried afresh next time.
        asset->OnLoaded();
        d.cache[path] = asset;
        return asset;
    }
    if (error) *error = path + ": no loader for this kind of file";
    return nullptr;
}

// Assets still held elsewhere live on, but the next Load of their path makes a separate object.
void AssetDatabase::ClearCache() { D().cache.clear(); }

std::shared_ptr<Asset> LoadAssetChecked(const std::string& path, std::type_index wanted, std::string* error) {
    auto asset = AssetDatabase::Load(path, error);
    if (!asset) return nullptr;
    const TypeInfo* want = TypeRegistry::Find(wanted);
    // The type recorded on the asset comes first; the C++ type is looked up only when none was
    // set.
    const TypeInfo* have = asset->type() ? asset->type() : TypeRegistry::Find(typeid(*asset));
    // Needs both types registered; otherwise the asset is returned unchecked.
    if (want && have && !have->IsA(want)) {
        if (error) *error = path + ": is a " + have->name + ", not a " + want->name;
        return nullptr;
    }
    return asset;
}

std::shared_ptr<Asset> Resources::Load(const std::string& path) {
    std::string base = "resources/" + path;
    // For "items/sword" this tries resources/items/sword, then with ".json", then with
    // ".asset.json". The first file that exists settles it, even if it fails to load; only such a
    // failure is logged, not a missing file.
    for (const std::string& candidate : {base, base + ".json", base + ".asset.json"}) {
        if (AssetDatabase::Exists(candidate)) {
            std::string error;
            auto asset = AssetDatabase::Load(candidate, &error);
            if (!asset) Log::Error(error);
            return asset;
        }
    }
    return nullptr;
}

}  // namespace engine
