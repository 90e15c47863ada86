#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/render/Sprite.h"

namespace engine {

// Named sprites cut from one image, authored as "*.sheet.json":
// {"texture": "sprites/fx/sparks.png", "pixelsPerUnit": 100,
//  "sprites": [{"name": "spark_0", "rect": [x, y, w, h], "pivot": [0.5, 0.5], "border": [l, b, r, t]}, …]}
// with rects in pixels from the image's bottom left; pivot and border are optional per sprite.
class SpriteSheet : public Asset {
public:
    const std::vector<std::shared_ptr<Sprite>>& sprites() const { return sprites_; }
    // Null when the sheet has no sprite of that name.
    std::shared_ptr<Sprite> Find(const std::string& name) const;

    static std::shared_ptr<Asset> LoadFile(const std::string& path, std::string* error);

private:
    std::vector<std::shared_ptr<Sprite>> sprites_;
};

}  // namespace engine
