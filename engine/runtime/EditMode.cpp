/*
 * Runs frames with the application marked as not playing; Scope puts back the earlier flag, so
 * nested scopes unwind correctly.
 */
#include "engine/runtime/EditMode.h"

#include "engine/core/Application.h"
#include "engine/runtime/Runtime.h"

namespace engine {

EditMode::Scope::Scope() : wasPlaying_(Application::isPlaying()) { Application::SetPlaying(false); }

EditMode::Scope::~Scope() { Application::SetPlaying(wasPlaying_); }

void EditMode::RunFrames(int count, float dt) {
    Scope scope;
    for (int i = 0; i < count; ++i) Runtime::Get().RunFrame(dt);
}

}  // namespace engine
