/*
 * Reads the audio choices from the preference store on each call and keeps no copy here; a missing
 * volume key counts as full volume, a missing mute key as not muted.
 */
#include "framework/audio/AudioPreferences.h"

#include "engine/storage/PlayerPrefs.h"

namespace OrvandiLib::Audio {

float AudioPreferences::SFXVolume() { return engine::PlayerPrefs::GetFloat(kSFXVolume, 1.0f); }
bool AudioPreferences::SFXMuted() { return engine::PlayerPrefs::GetInt(kSFXMute, 0) == 1; }
float AudioPreferences::BGMVolume() { return engine::PlayerPrefs::GetFloat(kBGMVolume, 1.0f); }
bool AudioPreferences::BGMMuted() { return engine::PlayerPrefs::GetInt(kBGMMute, 0) == 1; }

}  // namespace OrvandiLib::Audio
