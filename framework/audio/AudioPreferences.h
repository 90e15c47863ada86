#pragma once

namespace OrvandiLib::Audio {

// The player's four audio choices in the preference store, written by the settings popup and read by the
// sound effect service and the music player. A mute key mutes only when it holds exactly 1.
struct AudioPreferences {
    static constexpr const char* kSFXVolume = "SFXVolume";
    static constexpr const char* kSFXMute = "SFXMute";
    static constexpr const char* kBGMVolume = "BGMVolume";
    static constexpr const char* kBGMMute = "BGMMute";

    static float SFXVolume();
    static bool SFXMuted();
    static float BGMVolume();
    static bool BGMMuted();
};

}  // namespace OrvandiLib::Audio
