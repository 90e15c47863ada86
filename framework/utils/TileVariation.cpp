/*
 * Binds an alternative picture and its percentage to the content keys "sprite" and "chance".
 */
#include "framework/utils/TileVariation.h"

#include "engine/reflect/Reflect.h"

namespace OrvandiLib::Utils {

void TileVariation::Reflect(engine::TypeBuilder<TileVariation>& t) {
    t.Field("sprite", &TileVariation::sprite).Field("chance", &TileVariation::chance);
}

}  // namespace OrvandiLib::Utils
