#include "engine/core/Log.h"
#include "framework/ui/Ok.h"
