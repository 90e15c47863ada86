#pragma once
#include "engine/reflect/ReflectFwd.h"

namespace OrvandiLib::Utils {

// Kept for content that names tiles by number; nothing reads it while playing.
struct TileInstance {
    int id = 0;

    static void Reflect(engine::TypeBuilder<TileInstance>& t);
};

}  // namespace OrvandiLib::Utils
