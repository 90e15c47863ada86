#include <app/Runner.h>
#include "framework/ui/Ok.h"
