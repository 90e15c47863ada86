#include "framework/utils/CollisionEventForwarder.h"

#include "engine/reflect/Reflect.h"

namespace OrvandiLib::Utils {

// The subscriber lists are wired in code at run time; nothing of the forwarder is authored.
void CollisionEventForwarder::Reflect(engine::TypeBuilder<CollisionEventForwarder>& t) { (void)t; }

}  // namespace OrvandiLib::Utils
