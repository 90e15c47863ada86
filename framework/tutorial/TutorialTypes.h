#pragma once

namespace OrvandiLib {

// The tutorial hints: TutorialText and the trigger it builds.
void RegisterTutorialTypes();

}  // namespace OrvandiLib
