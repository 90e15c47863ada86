#pragma once
#include <memory>
#include <string>
#include <typeindex>

#include "engine/object/Object.h"

namespace engine {

// Base of every loadable asset: data assets (JSON with a "type"), prefabs, textures, sprites, clips.
// Each path is loaded once and shared.
class Asset : public Object {
public:
    const std::string& assetPath() const { return assetPath_; }
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    void SetAssetPath(std::string path) { assetPath_ = std::move(path); }

    // Data assets get this after their fields are read (build lookup maps and the like).
    virtual void OnLoaded() {}

private:
    std::string assetPath_;
    std::string name_;
};

// Loads (or finds in the cache) the asset at a content-relative path, checking that it is of the wanted
// type; null with an error text otherwise.
std::shared_ptr<Asset> LoadAssetChecked(const std::string& path, std::type_index wanted, std::string* error);

}  // namespace engine
