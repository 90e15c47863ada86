#pragma once

namespace engine {

// Registers the audio component and asset types and the clip loaders.
void RegisterAudioTypes();

}  // namespace engine
