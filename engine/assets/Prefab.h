#pragma once
#include <memory>

#include "engine/assets/Asset.h"
#include "engine/object/GameObject.h"

namespace engine {

// A template hierarchy loaded from a .prefab.json file. Its objects are in no scene and never wake; they
// are copied by Instantiate.
class Prefab : public Asset {
public:
    explicit Prefab(std::unique_ptr<GameObject> root = nullptr) : root_(std::move(root)) {}
    GameObject* root() const { return root_.get(); }

private:
    std::unique_ptr<GameObject> root_;
};

}  // namespace engine
