#pragma once
#include <memory>

#include "engine/reflect/ReflectFwd.h"
#include "engine/render/Sprite.h"

namespace OrvandiLib::Utils {

// An alternative picture for a shape, shown with `chance` percent (accumulated in list order).
struct TileVariation {
    std::shared_ptr<engine::Sprite> sprite;
    float chance = 30.0f;

    static void Reflect(engine::TypeBuilder<TileVariation>& t);
};

}  // namespace OrvandiLib::Utils
