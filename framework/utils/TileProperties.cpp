/*
 * Binds a shape's fields to content keys spelled like the members; the keys are plain strings, so
 * renaming one here leaves content that uses the old key unmatched.
 */
#include "framework/utils/TileProperties.h"

#include "engine/reflect/Reflect.h"

namespace OrvandiLib::Utils {

void TileProperties::Reflect(engine::TypeBuilder<TileProperties>& t) {
    t.Field("sprite", &TileProperties::sprite)
        .Field("distortion", &TileProperties::distortion)
        .Field("transform", &TileProperties::transform)
        .Field("collider", &TileProperties::collider)
        .Field("variations", &TileProperties::variations)
        .Field("fallback", &TileProperties::fallback)
        .Field("variationsExpanded", &TileProperties::variationsExpanded);
}

}  // namespace OrvandiLib::Utils
