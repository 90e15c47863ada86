/*
 * Turns scene and prefab JSON into detached GameObject trees that the caller then owns. A file is
 * read and parsed, BuildRoots walks its entries, and BuildEntry recurses through object keys,
 * components and children. References between objects are resolved last, once every root exists.
 * One LoadContext is shared by the whole walk and holds the current object path, component and
 * field, so helpers must set these before they report an error. Nothing reaches the caller's list
 * of roots unless the whole build succeeded.
 */
#include "engine/scene/SceneLoader.h"

#include <cmath>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Application.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/Reflect.h"
#include "engine/runtime/ProjectSettings.h"
#include "engine/runtime/Runtime.h"
#include "engine/storage/SafeFile.h"

namespace engine {
namespace {

// Bounds the mutual recursion of BuildEntry and BuildChildren. Roots are at depth 0, so an entry
// at depth 64 is still accepted and one at 65 is refused.
constexpr int kMaxDepth = 64;

// With allowScalar, one number sets x and y, and z becomes 1 whatever it was before: 2 gives (2,
// 2, 1). Other input goes to the normal vector codec.
bool ReadVector(const nlohmann::json& j, Vector3& out, LoadContext& ctx, bool allowScalar) {
    if (allowScalar && j.is_number()) {
        double s = 0.0;
        if (!codec::ReadAuthored(j, s, ctx)) return false;
        out = {static_cast<float>(s), static_cast<float>(s), 1.0f};
        return true;
    }
    return FieldCodec<Vector3>::ops.read(&out, j, ctx);
}

// A key that is absent leaves the object's current value alone, which is how an entry overrides
// only parts of a prefab clone. A bad key doesn't end the function, so one load can report several
// mistakes.
bool ApplyObjectKeys(GameObject& go, const nlohmann::json& entry, LoadContext& ctx) {
    bool ok = true;
    ctx.component.clear();
    if (entry.contains("tag")) {
        ctx.field = "tag";
        if (!entry["tag"].is_string()) ok = ctx.Error("expected a tag name");
        else go.SetTag(entry["tag"].get<std::string>());
    }
    if (entry.contains("layer")) {
        ctx.field = "layer";
        const auto& l = entry["layer"];
        // Both ends of 0 to 31 are accepted. A number written as 3.0 is parsed as floating point,
        // fails this test and ends in the error branch.
        if (l.is_number_integer() && l.get<int64_t>() >= 0 && l.get<int64_t>() <= 31) {
            go.SetLayer(static_cast<int>(l.get<int64_t>()));
        } else if (l.is_string() && ProjectSettings::LayerIndex(l.get<std::string>()) >= 0) {
            go.SetLayer(ProjectSettings::LayerIndex(l.get<std::string>()));
        } else {
            ok = ctx.Error("expected a layer number 0-31 or a layer name from the project settings");
        }
    }
    if (entry.contains("active")) {
        ctx.field = "active";
        // SetActive is called only when the value differs from the present one, so repeating the
        // current state causes no call.
        if (!entry["active"].is_boolean()) ok = ctx.Error("expected true or false");
        else go.activeSelf() != entry["active"].get<bool>() ? go.SetActive(entry["active"].get<bool>()) : void();
    }
    Transform* t = go.transform();
    if (entry.contains("position")) {
        ctx.field = "position";
        // Starts from the present value and is written back only after a successful read, so a
        // failed read leaves the transform unchanged.
        Vector3 p = t->localPosition();
        if (ReadVector(entry["position"], p, ctx, false)) t->SetLocalPosition(p);
        else ok = false;
    }
    if (entry.contains("rotation")) {
        ctx.field = "rotation";
        Quaternion q = t->localRotation();
        if (FieldCodec<Quaternion>::ops.read(&q, entry["rotation"], ctx)) t->SetLocalRotation(q);
        else ok = false;
    }
    if (entry.contains("scale")) {
        ctx.field = "scale";
        Vector3 s = t->localScale();
        const auto& js = entry["scale"];
        double x = 0.0, y = 0.0;
        // A pair sets x and y and keeps the current z: [2, 3] on a scale of (1, 1, 5) gives (2, 3,
        // 5). This differs from the single number, which sets z to 1.
        if (js.is_array() && js.size() == 2) {
            if (codec::ReadAuthored(js[0], x, ctx) && codec::ReadAuthored(js[1], y, ctx)) {
                t->SetLocalScale({static_cast<float>(x), static_cast<float>(y), s.z});
            } else {
                ok = false;
            }
        } else if (ReadVector(js, s, ctx, true)) {
            t->SetLocalScale(s);
        } else {
            ok = false;
        }
    }
    ctx.field.clear();
    return ok;
}

// With patchExisting, which is set for prefab entries, an entry changes the component already on
// the clone. Without it, each entry adds a component, Transform excepted.
bool ApplyComponents(GameObject& go, const nlohmann::json& list, LoadContext& ctx, bool patchExisting) {
    if (!list.is_array()) {
        ctx.component.clear();
        ctx.field = "components";
        ctx.Error("expected a list of components");
        ctx.field.clear();
        return false;
    }
    bool ok = true;
    for (const auto& entry : list) {
        // Cleared on each pass, otherwise an entry without a usable type would be reported under
        // the previous component's name.
        ctx.component.clear();
        ctx.field = "components";
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
            ok = ctx.Error("each component needs a \"type\"");
            continue;
        }
        std::string typeName = entry["type"].get<std::string>();
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (!type || !type->isComponent) {
            ctx.field.clear();
            ctx.component = typeName;
            ok = ctx.Error("unknown component type");
            continue;
        }
        ctx.field.clear();
        ctx.component = typeName;
        Component* component = nullptr;
        // The object already has its transform, so a Transform entry edits that one and never adds
        // a second.
        if (type->typeIndex == std::type_index(typeid(Transform))) {
            component = go.transform();
        } else if (patchExisting) {
            component = go.GetComponent(type);
        }
        // Also reached when patching, if the prefab has no component of this type, so an entry can
        // extend a prefab.
        if (!component) component = go.AddComponent(*type);
        if (!component) {
            ok = ctx.Error("cannot be created");
            continue;
        }
        if (entry.contains("enabled")) {
            ctx.field = "enabled";
            if (!entry["enabled"].is_boolean()) {
                ok = ctx.Error("expected true or false");
            } else if (auto* b = dynamic_cast<Behaviour*>(component)) {
                b->SetEnabled(entry["enabled"].get<bool>());
            } else {
                ok = ctx.Error("this component cannot be switched off");
            }
            ctx.field.clear();
        }
        // The last argument names the two keys already handled in this loop, which are not fields
        // of the component.
        if (!ReadFields(*type, static_cast<Object*>(component), entry, ctx, {"type", "enabled"})) ok = false;
    }
    ctx.component.clear();
    return ok;
}

std::unique_ptr<GameObject> BuildEntry(const nlohmann::json& entry, LoadContext& ctx, const std::string& parentPath,
                                       int depth);

// Children listed here are built and adopted as new objects; they are not matched by name with
// children a prefab clone already has. A failed child doesn't stop its siblings, so their errors
// are collected too.
bool BuildChildren(GameObject& go, const nlohmann::json& entry, LoadContext& ctx, const std::string& path, int depth) {
    if (!entry.contains("children")) return true;
    const auto& children = entry["children"];
    if (!children.is_array()) {
        ctx.objectPath = path;
        ctx.field = "children";
        ctx.Error("expected a list of objects");
        ctx.field.clear();
        return false;
    }
    bool ok = true;
    for (const auto& c : children) {
        auto child = BuildEntry(c, ctx, path, depth + 1);
        if (!child) {
            ok = false;
            continue;
        }
        go.AdoptDetachedChild(std::move(child));
    }
    return ok;
}

// Returns a detached object, or null if anything in the entry or its subtree failed. A malformed
// entry returns at once, while errors in keys, components and children are gathered first.
std::unique_ptr<GameObject> BuildEntry(const nlohmann::json& entry, LoadContext& ctx, const std::string& parentPath,
                                       int depth) {
    // The entry's own name is not known yet, so early errors are placed at the parent's path.
    ctx.objectPath = parentPath;
    ctx.component.clear();
    ctx.field.clear();
    if (depth > kMaxDepth) {
        ctx.Error("objects are nested too deeply");
        return nullptr;
    }
    if (!entry.is_object()) {
        ctx.Error("expected an object entry");
        return nullptr;
    }
    std::unique_ptr<GameObject> go;
    std::string name;
    if (entry.contains("name")) {
        if (!entry["name"].is_string()) {
            ctx.field = "name";
            ctx.Error("expected a string");
            return nullptr;
        }
        name = entry["name"].get<std::string>();
    }
    static const std::vector<std::string> known = {"name",  "tag",   "layer",      "active",   "position",
                                                   "rotation", "scale", "components", "children", "prefab"};
    // Unknown keys are errors, so a misspelling such as "postion" fails the load and isn't
    // silently ignored. A new entry key must also be added to the list above.
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        if (std::find(known.begin(), known.end(), it.key()) == known.end()) {
            ctx.objectPath = parentPath.empty() ? name : parentPath + "/" + name;
            ctx.field = it.key();
            ctx.Error("unknown key of an object entry");
            ctx.field.clear();
            return nullptr;
        }
    }
    if (entry.contains("prefab")) {
        ctx.field = "prefab";
        if (!entry["prefab"].is_string()) {
            ctx.Error("expected a prefab path");
            return nullptr;
        }
        std::string error;
        auto prefab = AssetDatabase::Load<Prefab>(entry["prefab"].get<std::string>(), &error);
        if (!prefab || !prefab->root()) {
            ctx.Error(error.empty() ? "cannot load the prefab" : error);
            return nullptr;
        }
        // Works on a clone, so the overrides below don't change the loaded prefab.
        go = Runtime::Get().CloneDetached(*prefab->root());
        // The entry's name wins, then the prefab root's name. An empty string counts as no name.
        if (name.empty()) name = go->name();
        ctx.field.clear();
    } else {
        if (name.empty()) name = "GameObject";
        go = std::make_unique<GameObject>(name);
    }
    go->SetName(name);
    std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    ctx.objectPath = path;
    bool ok = ApplyObjectKeys(*go, entry, ctx);
    if (entry.contains("components")) {
        ctx.objectPath = path;
        if (!ApplyComponents(*go, entry["components"], ctx, entry.contains("prefab"))) ok = false;
    }
    if (!BuildChildren(*go, entry, ctx, path, depth)) ok = false;
    ctx.objectPath = path;
    // Dropping go here also destroys the children it has already adopted.
    if (!ok) return nullptr;
    return go;
}

// Splits at the first slash: "Level/Door/Handle" looks for a root "Level" and then "Door/Handle"
// below it. If roots share a name, the search moves on to the next when the rest of the path isn't
// found. The returned pointer is owned by roots.
GameObject* FindInRoots(const std::vector<std::unique_ptr<GameObject>>& roots, const std::string& path) {
    size_t slash = path.find('/');
    std::string head = path.substr(0, slash);
    for (auto& r : roots) {
        if (r->name() != head) continue;
        if (slash == std::string::npos) return r.get();
        if (Transform* t = r->transform()->Find(path.substr(slash + 1))) return t->gameObject();
    }
    return nullptr;
}

// Runs after all roots are built because a reference may point to an object further down the file.
// Messages use the location stored in the fixup, since the context has moved on by then. An empty
// string from apply means success.
bool ResolveFixups(const std::vector<std::unique_ptr<GameObject>>& roots, LoadContext& ctx) {
    bool ok = true;
    for (auto& fix : ctx.fixups) {
        GameObject* target = FindInRoots(roots, fix.path);
        if (!target) {
            ctx.errors.push_back(fix.where + ": no object \"" + fix.path + "\" in this file");
            ok = false;
            continue;
        }
        std::string error = fix.apply(target, fix.component);
        if (!error.empty()) {
            ctx.errors.push_back(fix.where + ": " + fix.path + ": " + error);
            ok = false;
        }
    }
    ctx.fixups.clear();
    return ok;
}

}  // namespace

// On success the new roots are appended to those already in the list. On failure roots is
// untouched and errors is overwritten, not extended.
bool SceneLoader::BuildRoots(const nlohmann::json& entries, const std::string& file,
                             std::vector<std::unique_ptr<GameObject>>& roots, std::vector<std::string>& errors) {
    LoadContext ctx;
    ctx.file = file;
    if (!entries.is_array()) {
        ctx.Error("expected \"objects\": a list of object entries");
        errors = ctx.errors;
        return false;
    }
    std::vector<std::unique_ptr<GameObject>> built;
    try {
        for (const auto& e : entries) {
            auto go = BuildEntry(e, ctx, "", 0);
            if (go) built.push_back(std::move(go));
        }
    } catch (const nlohmann::json::exception& e) {
        // A component's own reader that trusted a JSON type: still the file, object and field, never a crash.
        ctx.Error(std::string("a value has the wrong type (") + e.what() + ")");
    }
    // After an error some entries are already gone, and paths leading to them would add misleading
    // "no object" messages.
    if (ctx.ok()) ResolveFixups(built, ctx);
    if (!ctx.ok()) {
        errors = ctx.errors;
        return false;
    }
    for (auto& b : built) roots.push_back(std::move(b));
    return true;
}

namespace {
std::optional<nlohmann::json> ParseFile(const std::string& contentPath, std::vector<std::string>& errors) {
    std::string full = AssetDatabase::FullPath(contentPath);
    auto text = ReadWholeFile(full);
    if (!text) {
        errors.push_back(contentPath + ": the file is missing or cannot be read");
        return std::nullopt;
    }
    // The last argument turns off parse exceptions, so bad JSON comes back as a discarded value.
    nlohmann::json json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded()) {
        errors.push_back(contentPath + ": not valid JSON");
        return std::nullopt;
    }
    return json;
}
}  // namespace

bool SceneLoader::LoadSceneFile(const std::string& contentPath, std::vector<std::unique_ptr<GameObject>>& roots,
                                std::vector<std::string>& errors) {
    auto json = ParseFile(contentPath, errors);
    if (!json) return false;
    if (!json->is_object() || !json->contains("objects")) {
        errors.push_back(contentPath + ": a scene file is an object with \"objects\": [ … ]");
        return false;
    }
    return BuildRoots((*json)["objects"], contentPath, roots, errors);
}

// Wraps the single entry in a list to reuse BuildRoots. References therefore resolve only within
// this prefab, by paths that start with its root's name.
std::unique_ptr<GameObject> SceneLoader::LoadPrefabFile(const std::string& contentPath,
                                                        std::vector<std::string>& errors) {
    auto json = ParseFile(contentPath, errors);
    if (!json) return nullptr;
    std::vector<std::unique_ptr<GameObject>> roots;
    if (!BuildRoots(nlohmann::json::array({*json}), contentPath, roots, errors) || roots.size() != 1) return nullptr;
    return std::move(roots[0]);
}

}  // namespace engine
