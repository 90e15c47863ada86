#pragma once
#include <memory>
#include <vector>

#include "engine/reflect/ReflectFwd.h"
#include "engine/render/Sprite.h"
#include "engine/tilemap/Matrix4x4.h"
#include "framework/utils/OmniTerrainEnums.h"
#include "framework/utils/TileVariation.h"

namespace OrvandiLib::Utils {

// One shape of an auto-tile: its picture, how it is placed, its collider and its random alternatives.
// A shape without a picture is replaced through its fallback chain.
struct TileProperties {
    std::shared_ptr<engine::Sprite> sprite;
    TileDistortion distortion = TileDistortion::None;  // editor data; `transform` is what is used
    engine::Matrix4x4 transform;
    ColliderType collider = ColliderType::Standard;
    std::vector<TileVariation> variations;  // empty when the shape has none
    int fallback = 0;  // the next shape when the priority is Custom
    bool variationsExpanded = false;

    static void Reflect(engine::TypeBuilder<TileProperties>& t);
};

}  // namespace OrvandiLib::Utils
