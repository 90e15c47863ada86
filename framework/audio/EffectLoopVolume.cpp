/*
 * Scales a looping source's own volume by the player's effect volume: 0.5 authored with a
 * preference of 0.8 gives 0.4, and the source is touched only when the result differs.
 */
#include "framework/audio/EffectLoopVolume.h"

#include "engine/audio/AudioSource.h"
#include "framework/audio/AudioPreferences.h"

namespace OrvandiLib::Audio {

EffectLoopVolume::EffectLoopVolume(engine::AudioSource* source)
    : source_(source), authored_(source ? source->volume() : 1.0f) {}

void EffectLoopVolume::Follow() const {
    if (!source_) return;
    const float level = AudioPreferences::SFXMuted() ? 0.0f : AudioPreferences::SFXVolume();
    const float volume = authored_ * level;
    if (source_->volume() != volume) source_->SetVolume(volume);
}

}  // namespace OrvandiLib::Audio
