/*
 * Holds a shader name and a list of named values, and resolves the name to an Effect when one is
 * asked for. Setters go through Put, which finds or adds the slot and raises version_; getters go
 * through Find and return the fallback when the name is absent or the kind does not fit. LoadFile
 * builds a material from JSON with those same setters. The resolved effect is cached until the
 * shader or the effect registry changes.
 */
#include "engine/render/Material.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/render/Effect.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/storage/SafeFile.h"

namespace engine {

namespace detail {
uint64_t EffectRegistryGeneration();
const Effect& DefaultEffect();
}  // namespace detail

Material::Material(std::string shaderName) : shader_(std::move(shaderName)) {}

// The cached effect is not copied, so the copy looks up its own. Textures are shared with the
// original, not duplicated.
Material::Material(const Material& other) : Asset(), shader_(other.shader_), properties_(other.properties_) {
    SetName(other.name());
}

std::shared_ptr<Material> Material::Create(const std::string& shaderName) {
    return std::make_shared<Material>(shaderName);
}

void Material::SetShader(const std::string& shaderName) {
    shader_ = shaderName;
    effect_ = nullptr;
    ++version_;
}

const Effect& Material::effect() const {
    // Registering an effect can replace and destroy the one cached here, so the generation is
    // compared before the pointer is used.
    if (effect_ && effectGeneration_ == detail::EffectRegistryGeneration()) return *effect_;
    effect_ = EffectRegistry::Find(shader_);
    effectGeneration_ = detail::EffectRegistryGeneration();
    if (!effect_) {
        static std::set<std::string> reported;
        // Logged once per shader name, however many materials use it. A failed lookup is not
        // cached, so an effect registered later is picked up by the next call.
        if (reported.insert(shader_).second) {
            Log::Error("Unknown shader \"" + shader_ + "\"" + (name().empty() ? "" : " in material " + name()) +
                       "; drawing with Sprites/Default");
        }
        return detail::DefaultEffect();
    }
    return *effect_;
}

Material::Property* Material::Find(const std::string& name) {
    for (auto& p : properties_) {
        if (p.name == name) return &p;
    }
    return nullptr;
}
const Material::Property* Material::Find(const std::string& name) const {
    for (auto& p : properties_) {
        if (p.name == name) return &p;
    }
    return nullptr;
}
// Reuses the slot of an existing name, even when its kind changes, so names stay unique. The
// returned reference holds only until another property is added, as the vector may move its
// elements; the setters write through it at once.
Material::Property& Material::Put(const std::string& name, Kind kind) {
    ++version_;
    if (Property* p = Find(name)) {
        p->kind = kind;
        return *p;
    }
    properties_.push_back({name, kind, {}, nullptr});
    return properties_.back();
}

// The unused components become 0, so a float of 2 read back with GetVector is (2, 0, 0, 0).
void Material::SetFloat(const std::string& name, float value) { Put(name, Kind::Float).value = {value, 0, 0, 0}; }
float Material::GetFloat(const std::string& name, float fallback) const {
    const Property* p = Find(name);
    // Floats, vectors and colours share one value and can be read as each other; a texture
    // property gives the fallback.
    return p && p->kind != Kind::Texture ? p->value.x : fallback;
}
void Material::SetVector(const std::string& name, Vector4 value) { Put(name, Kind::Vector).value = value; }
Vector4 Material::GetVector(const std::string& name, Vector4 fallback) const {
    const Property* p = Find(name);
    return p && p->kind != Kind::Texture ? p->value : fallback;
}
void Material::SetColor(const std::string& name, Color c) { Put(name, Kind::Color).value = {c.r, c.g, c.b, c.a}; }
Color Material::GetColor(const std::string& name, Color fallback) const {
    const Property* p = Find(name);
    return p && p->kind != Kind::Texture ? Color{p->value.x, p->value.y, p->value.z, p->value.w} : fallback;
}
void Material::SetTexture(const std::string& name, std::shared_ptr<Texture> texture) {
    Put(name, Kind::Texture).texture = std::move(texture);
}
std::shared_ptr<Texture> Material::GetTexture(const std::string& name) const {
    const Property* p = Find(name);
    return p && p->kind == Kind::Texture ? p->texture : nullptr;
}
bool Material::HasProperty(const std::string& name) const { return Find(name) != nullptr; }

namespace {
// Elements past the end of a short array keep what the caller put in out: [3, 4] read as a vector
// gives (3, 4, 0, 0). On false, out may be partly written.
bool ReadNumbers(const nlohmann::json& j, float* out, size_t minCount, size_t maxCount) {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount) return false;
    for (size_t i = 0; i < j.size(); ++i) {
        // Written as a negated <= so that NaN, which fails every comparison, is rejected too.
        if (!j[i].is_number() || !(std::fabs(j[i].get<double>()) <= sane::kMaxMagnitude)) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}
}  // namespace

// Only a file that cannot be read or is not a JSON object fails the load. A bad entry further in
// is logged and skipped, and the rest of the material still loads.
std::shared_ptr<Asset> Material::LoadFile(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& m) -> std::shared_ptr<Asset> {
        if (error) *error = path + ": " + m;
        return nullptr;
    };
    auto text = ReadWholeFile(AssetDatabase::FullPath(path));
    if (!text) return fail("the file is missing or cannot be read");
    // With exceptions turned off, a syntax error comes back as a discarded value, tested on the
    // next line.
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("not valid JSON");
    std::string shader = "Sprites/Default";
    if (j.contains("shader")) {
        if (j["shader"].is_string()) shader = j["shader"].get<std::string>();
        else Log::Error(path + ": \"shader\" must be a shader name; drawing with Sprites/Default");
    }
    auto m = std::make_shared<Material>(shader);
    // Null both for an absent section and for one of the wrong type, but only the latter is
    // logged. The pointer refers into j, which outlives its uses.
    auto section = [&](const char* key) -> const nlohmann::json* {
        if (!j.contains(key)) return nullptr;
        if (!j[key].is_object()) {
            Log::Error(path + ": \"" + key + "\" must be an object of named values");
            return nullptr;
        }
        return &j[key];
    };
    if (auto* s = section("floats")) {
        for (auto& [k, v] : s->items()) {
            if (v.is_number() && std::fabs(v.get<double>()) <= sane::kMaxMagnitude) m->SetFloat(k, v.get<float>());
            else Log::Error(path + ": floats." + k + " must be a number within ±" + codec::ShortNumber(sane::kMaxMagnitude));
        }
    }
    if (auto* s = section("vectors")) {
        for (auto& [k, v] : s->items()) {
            float f[4] = {0, 0, 0, 0};
            if (ReadNumbers(v, f, 2, 4)) m->SetVector(k, {f[0], f[1], f[2], f[3]});
            else Log::Error(path + ": vectors." + k + " must be 2 to 4 numbers");
        }
    }
    if (auto* s = section("colors")) {
        for (auto& [k, v] : s->items()) {
            // Alpha starts at 1, so [1, 0, 0] loads as opaque red.
            float f[4] = {1, 1, 1, 1};
            Color c;
            // A string that is not a valid colour falls through to ReadNumbers, which refuses
            // anything but an array, and so ends in the error below.
            if (v.is_string() && codec::ReadHexColour(v.get<std::string>(), c)) m->SetColor(k, c);
            else if (ReadNumbers(v, f, 3, 4)) m->SetColor(k, {f[0], f[1], f[2], f[3]});
            else Log::Error(path + ": colors." + k + " must be [r, g, b, a] or \"#rrggbb\"");
        }
    }
    if (auto* s = section("textures")) {
        for (auto& [k, v] : s->items()) {
            if (!v.is_string()) {
                Log::Error(path + ": textures." + k + " must be an image path");
                continue;
            }
            std::string err;
            // Images are loaded as sprites, and the material keeps just the sprite's texture.
            auto sprite = AssetDatabase::Load<Sprite>(v.get<std::string>(), &err);
            if (sprite) m->SetTexture(k, sprite->texture());
            else Log::Error(path + ": textures." + k + ": " + (err.empty() ? "not an image" : err));
        }
    }
    m->effect();  // an unknown shader is reported when the material loads, not at its first draw
    return m;
}

}  // namespace engine
