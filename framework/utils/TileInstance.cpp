/*
 * Registers the tile number under the content key "id".
 */
#include "framework/utils/TileInstance.h"

#include "engine/reflect/Reflect.h"

namespace OrvandiLib::Utils {

void TileInstance::Reflect(engine::TypeBuilder<TileInstance>& t) { t.Field("id", &TileInstance::id); }

}  // namespace OrvandiLib::Utils
