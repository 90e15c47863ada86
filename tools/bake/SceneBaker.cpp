#include "tools/bake/SceneBaker.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/runtime/EditMode.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneLoader.h"
#include "game/world/CollectableGenerator.h"

using nlohmann::json;

namespace bake {
namespace {

// A step into a JSON document: a key of an object or an index of an array.
struct Step {
    std::string key;
    int index = -1;
};

// Byte offsets of JSON values in a text, for splicing without re-formatting the rest of the file. The text
// has already been parsed once, so it is known to be valid JSON.
class Spans {
public:
    explicit Spans(const std::string& text) : t_(text) {}

    size_t SkipSpace(size_t p) const {
        while (p < t_.size() && (t_[p] == ' ' || t_[p] == '\n' || t_[p] == '\r' || t_[p] == '\t')) ++p;
        return p;
    }
    // One past the end of the value that starts at p.
    size_t End(size_t p) const {
        p = SkipSpace(p);
        const char c = t_[p];
        if (c == '"') return StringEnd(p);
        if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            p = SkipSpace(p + 1);
            if (t_[p] == close) return p + 1;
            for (;;) {
                if (c == '{') p = SkipSpace(StringEnd(SkipSpace(p))) + 1;  // the key and its colon
                p = SkipSpace(End(p));
                if (t_[p] == close) return p + 1;
                p = p + 1;  // comma
            }
        }
        while (p < t_.size() && std::string_view(",]} \n\r\t").find(t_[p]) == std::string_view::npos) ++p;
        return p;
    }
    // Start of the member value with this key in the object at p; npos when absent. keyAt gets the key's start.
    size_t Member(size_t p, const std::string& key, size_t* keyAt = nullptr) const {
        p = SkipSpace(p);
        p = SkipSpace(p + 1);
        if (t_[p] == '}') return std::string::npos;
        for (;;) {
            const size_t k = p;
            const size_t kEnd = StringEnd(k);
            const std::string name = json::parse(t_.substr(k, kEnd - k)).get<std::string>();
            p = SkipSpace(SkipSpace(kEnd) + 1);
            if (name == key) {
                if (keyAt) *keyAt = k;
                return p;
            }
            p = SkipSpace(End(p));
            if (t_[p] == '}') return std::string::npos;
            p = SkipSpace(p + 1);
        }
    }
    size_t Element(size_t p, int index) const {
        p = SkipSpace(SkipSpace(p) + 1);
        for (int i = 0; i < index; ++i) p = SkipSpace(SkipSpace(End(p)) + 1);
        return p;
    }
    size_t Follow(const std::vector<Step>& path) const {
        size_t p = SkipSpace(0);
        for (const Step& s : path) p = s.index >= 0 ? Element(p, s.index) : Member(p, s.key);
        return p;
    }
    // Spaces before the first non-space character of the line holding p.
    std::string IndentOf(size_t p) const {
        size_t line = t_.rfind('\n', p);
        line = line == std::string::npos ? 0 : line + 1;
        size_t q = line;
        while (q < p && t_[q] == ' ') ++q;
        return std::string(q - line, ' ');
    }

private:
    size_t StringEnd(size_t p) const {
        for (++p; p < t_.size(); ++p) {
            if (t_[p] == '\\') {
                ++p;
            } else if (t_[p] == '"') {
                return p + 1;
            }
        }
        return p;
    }
    const std::string& t_;
};

// A layout object found in the file: where its entry is, and the path of names that finds it once loaded.
struct Site {
    std::vector<Step> jsonPath;  // from the document root to the entry
    std::vector<int> objectPath;  // root index, then child indices
    std::string where;
    bool insidePrefab = false;
};

bool HasGenerator(const json& entry) {
    if (!entry.contains("components") || !entry["components"].is_array()) return false;
    return std::any_of(entry["components"].begin(), entry["components"].end(), [](const json& c) {
        return c.is_object() && c.value("type", std::string()) == "CollectableGenerator";
    });
}

void FindSites(const json& entries, std::vector<Step> jsonPath, std::vector<int> objectPath, const std::string& where,
               bool insidePrefab, std::vector<Site>& out) {
    if (!entries.is_array()) return;
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        const json& e = entries[static_cast<size_t>(i)];
        if (!e.is_object()) continue;
        std::vector<Step> jp = jsonPath;
        jp.push_back({"", i});
        std::vector<int> op = objectPath;
        op.push_back(i);
        const std::string name = e.value("name", e.value("prefab", std::string("GameObject")));
        const std::string here = where.empty() ? name : where + "/" + name;
        const bool prefab = insidePrefab || e.contains("prefab");
        if (HasGenerator(e)) out.push_back({jp, op, here, prefab});
        if (e.contains("children")) {
            std::vector<Step> cp = jp;
            cp.push_back({"children", -1});
            FindSites(e["children"], cp, op, here, prefab, out);
        }
    }
}

engine::GameObject* Resolve(engine::Scene& scene, const std::vector<int>& path) {
    const auto& roots = scene.roots();
    if (path.empty() || path[0] >= static_cast<int>(roots.size())) return nullptr;
    engine::GameObject* go = roots[static_cast<size_t>(path[0])].get();
    for (size_t k = 1; k < path.size() && go; ++k) {
        const auto& children = go->children();
        go = path[k] < static_cast<int>(children.size()) ? children[static_cast<size_t>(path[k])].get() : nullptr;
    }
    return go;
}

// Millimetre steps keep the file stable from bake to bake and whole numbers read as whole numbers.
json Number(float v) {
    const double r = std::round(static_cast<double>(v) * 1000.0) / 1000.0;
    if (r == std::floor(r) && std::fabs(r) < 1e9) return static_cast<long long>(r);
    return r;
}

json CopyEntry(const engine::GameObject& child, const std::string& prefabPath) {
    json e = json::object();
    e["name"] = child.name();
    e["prefab"] = prefabPath;
    const engine::Vector3 p = child.transform()->localPosition();
    json pos = json::array({Number(p.x), Number(p.y)});
    if (Number(p.z) != json(0)) pos.push_back(Number(p.z));
    e["position"] = pos;
    const float z = child.transform()->localEulerAngles().z;
    const json angle = Number(std::remainder(z, 360.0f));
    if (angle != json(0)) e["rotation"] = angle;
    return e;
}

// The file's own indent step: the spaces before its second line ("{" then the first member).
int IndentStep(const std::string& text) {
    const size_t line = text.find('\n');
    if (line == std::string::npos) return 2;
    size_t n = 0;
    while (line + 1 + n < text.size() && text[line + 1 + n] == ' ') ++n;
    return n == 0 ? 2 : static_cast<int>(n);
}

// Written as the content formatter writes (tools/contentfmt): one key a line, number-only lists on one line, so
// that a baked scene is also a formatted one. Baked lists are positions and angles, always short.
void RenderInto(const json& value, const std::string& indent, int step, std::string& out) {
    const std::string inner = indent + std::string(static_cast<size_t>(step), ' ');
    if (value.is_object() && !value.empty()) {
        out += "{\n";
        size_t i = 0;
        for (auto it = value.begin(); it != value.end(); ++it, ++i) {
            out += inner + json(it.key()).dump() + ": ";
            RenderInto(it.value(), inner, step, out);
            out += i + 1 < value.size() ? ",\n" : "\n";
        }
        out += indent + "}";
    } else if (value.is_array() && !value.empty()) {
        const bool numbers = std::all_of(value.begin(), value.end(), [](const json& v) { return v.is_number(); });
        if (numbers) {
            out += "[";
            for (size_t i = 0; i < value.size(); ++i) out += (i ? ", " : "") + value[i].dump();
            out += "]";
            return;
        }
        out += "[\n";
        for (size_t i = 0; i < value.size(); ++i) {
            out += inner;
            RenderInto(value[i], inner, step, out);
            out += i + 1 < value.size() ? ",\n" : "\n";
        }
        out += indent + "]";
    } else {
        out += value.dump();
    }
}

std::string Render(const json& value, const std::string& indent, int step) {
    std::string out;
    RenderInto(value, indent, step, out);
    return out;
}

}  // namespace

BakeResult BakeScene(const std::string& scenePath, const std::string& original) {
    BakeResult result;
    result.text = original;
    json doc = json::parse(original, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("objects")) {
        result.errors.push_back(scenePath + ": not a scene file ({\"objects\": [ … ]})");
        return result;
    }
    std::vector<Site> sites;
    FindSites(doc["objects"], {{"objects", -1}}, {}, "", false, sites);
    result.generators = static_cast<int>(sites.size());
    for (const Site& s : sites) {
        if (s.insidePrefab) {
            result.errors.push_back(scenePath + ": " + s.where +
                                    ": a CollectableGenerator inside a prefab instance cannot be baked into the scene; "
                                    "put it on an object of the scene itself");
        }
    }
    if (!result.errors.empty()) return result;
    if (sites.empty()) {
        result.ok = true;
        return result;
    }

    engine::Runtime& runtime = engine::Runtime::Get();
    runtime.Reset();
    engine::EditMode::Scope editTime;
    std::vector<std::unique_ptr<engine::GameObject>> roots;
    if (!engine::SceneLoader::BuildRoots(doc["objects"], scenePath, roots, result.errors)) return result;
    engine::Scene* scene = runtime.ActivateScene(scenePath, scenePath, std::move(roots));
    // The first frame starts the layout components and lays out; the second finds nothing left to do.
    runtime.RunFrame(1.0f / 60.0f);
    runtime.RunFrame(1.0f / 60.0f);

    struct Splice {
        size_t begin, end;
        std::string text;
    };
    std::vector<Splice> splices;
    Spans spans(original);
    const int step = IndentStep(original);
    for (const Site& s : sites) {
        engine::GameObject* go = Resolve(*scene, s.objectPath);
        auto* generator = go ? go->GetComponent<CollectableGenerator>() : nullptr;
        if (!generator) {
            result.errors.push_back(scenePath + ": " + s.where + ": the loaded scene has no such object");
            continue;
        }
        if (!generator->collectableTemplate || generator->collectableTemplate->assetPath().empty()) {
            result.errors.push_back(scenePath + ": " + s.where +
                                    ": collectableTemplate is not set to a prefab file; nothing to bake");
            continue;
        }
        json children = json::array();
        for (const auto& child : go->children()) {
            children.push_back(CopyEntry(*child, generator->collectableTemplate->assetPath()));
        }
        const size_t entry = spans.Follow(s.jsonPath);
        size_t keyAt = 0;
        const size_t value = spans.Member(entry, "children", &keyAt);
        if (value != std::string::npos) {
            splices.push_back({value, spans.End(value), Render(children, spans.IndentOf(keyAt), step)});
        } else if (!children.empty()) {
            // No list yet: a new last member, indented like the entry's other members.
            size_t firstKey = spans.SkipSpace(spans.SkipSpace(entry) + 1);
            const std::string indent = spans.IndentOf(firstKey);
            const size_t close = spans.End(entry) - 1;
            size_t last = close;
            while (last > entry && std::string_view(" \n\r\t").find(original[last - 1]) != std::string_view::npos) --last;
            splices.push_back({last, last, ",\n" + indent + "\"children\": " + Render(children, indent, step)});
        }
    }
    runtime.Reset();
    if (!result.errors.empty()) return result;

    std::sort(splices.begin(), splices.end(), [](const Splice& a, const Splice& b) { return a.begin > b.begin; });
    std::string text = original;
    for (const Splice& s : splices) text.replace(s.begin, s.end - s.begin, s.text);
    result.ok = true;
    result.changed = text != original;
    result.text = std::move(text);
    return result;
}

}  // namespace bake
