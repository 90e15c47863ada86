#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {

class Effect;
class Texture;

// A shader name and named properties (floats, vectors, colours, textures) read by the effect of that name.
// Authored as "*.mat.json": {"shader": "Sprites/Parallax", "floats": {"_Factor": 0.2},
// "vectors": {"_Direction": [1, 0, 0, 0]}, "colors": {"_Color": "#ffffff"}, "textures": {"_MainTex": "sprites/x.png"}}.
class Material : public Asset {
public:
    explicit Material(std::string shaderName = "Sprites/Default");
    // A copy with the same shader and property values (renderers copy their shared material this way).
    Material(const Material& other);
    Material& operator=(const Material&) = delete;
    static std::shared_ptr<Material> Create(const std::string& shaderName = "Sprites/Default");

    const std::string& shaderName() const { return shader_; }
    void SetShader(const std::string& shaderName);
    // The effect named by the shader; an unknown name logs once and draws with the default effect.
    const Effect& effect() const;

    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name, float fallback = 0.0f) const;
    void SetVector(const std::string& name, Vector4 value);
    Vector4 GetVector(const std::string& name, Vector4 fallback = {}) const;
    void SetColor(const std::string& name, Color value);
    Color GetColor(const std::string& name, Color fallback = Color::white()) const;
    void SetTexture(const std::string& name, std::shared_ptr<Texture> texture);
    std::shared_ptr<Texture> GetTexture(const std::string& name) const;
    bool HasProperty(const std::string& name) const;

    // "_Color" and "_MainTex".
    Color color() const { return GetColor("_Color"); }
    void SetColor(Color value) { SetColor("_Color", value); }
    std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }

    // Changes with every property write; caches of effect results compare it.
    uint64_t version() const { return version_; }

    // The "*.mat.json" loader.
    static std::shared_ptr<Asset> LoadFile(const std::string& path, std::string* error);

private:
    enum class Kind { Float, Vector, Color, Texture };
    struct Property {
        std::string name;
        Kind kind;
        Vector4 value;
        std::shared_ptr<Texture> texture;
    };
    Property* Find(const std::string& name);
    const Property* Find(const std::string& name) const;
    Property& Put(const std::string& name, Kind kind);

    std::string shader_;
    std::vector<Property> properties_;
    uint64_t version_ = 1;
    mutable const Effect* effect_ = nullptr;
    mutable uint64_t effectGeneration_ = 0;
};

}  // namespace engine
