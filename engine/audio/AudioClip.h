#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

class VorbisStream;

// A sound as the game knows it: a name, a length, a sample count, a frequency and a channel count. Short
// clips are decoded whole into memory, the first time they are used (loading reads only the file's headers,
// so a scene that lists many sounds starts fast); long Ogg Vorbis clips (songs) stay in their file and every
// voice that plays one opens and decodes it as it goes. A clip that is missing or cannot be read is a silent clip of no length,
// reported once when it is loaded. Clips never change after loading, so voices share them freely.
// Asset fields of clip type load ".ogg" and ".wav" files through the asset database (see RegisterLoaders).
class AudioClip : public Asset {
public:
    // Ogg Vorbis clips longer than this stream from their file.
    static constexpr double kStreamAboveSeconds = 10.0;

    enum class LoadMode { Auto, Decode, Stream };

    // Lets the asset database load ".ogg" and ".wav" files as clips. Called by AudioDevice::Open and by
    // registering the AudioSource component; calling it again does nothing.
    static void RegisterLoaders();

    // A clip by content path (relative to Application::contentPath(), or absolute), loaded once and shared.
    static std::shared_ptr<AudioClip> Load(const std::string& path);
    // Loads a file afresh, without the cache. Stream applies to Ogg Vorbis only.
    static std::shared_ptr<AudioClip> LoadFile(const std::string& file, LoadMode mode = LoadMode::Auto);
    // WAV or Ogg Vorbis bytes, decoded whole.
    static std::shared_ptr<AudioClip> FromMemory(const std::string& name, std::string_view bytes);
    // Interleaved samples made by code.
    static std::shared_ptr<AudioClip> FromSamples(const std::string& name, int frequency, int channels,
        std::vector<float> samples);
    // Forgets clips loaded by absolute path (content clips are cached by the asset database).
    static void ClearCache();

    float length() const { return frequency_ > 0 ? static_cast<float>(static_cast<double>(samples_) / frequency_) : 0; }
    int samples() const { return static_cast<int>(samples_); }
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    bool isStreamed() const { return streamed_; }
    // False for the silent stand-in of a clip that could not be loaded.
    bool loaded() const { return loaded_; }

    // For the mixer: decoded clips hold their frames interleaved at mixChannels() (1 or 2; further channels
    // of the file are dropped), samples() of them, decoded on the first call (safe from any thread; the mixer
    // asks on the game thread when a clip is set or played); streamed clips hand out a decoder positioned at
    // the start, or null when the file has gone away since loading.
    int mixChannels() const { return mixChannels_; }
    const float* frames() const;
    std::unique_ptr<VorbisStream> OpenStream() const;

private:
    AudioClip() = default;
    static std::shared_ptr<AudioClip> Silent(const std::string& name);
    void TakeSamples(int channels, std::vector<float> interleaved);

    void DecodeDeferred() const;

    std::string file_;  // streamed clips read from here; short Ogg clips are decoded from here on first use
    int64_t samples_ = 0;
    int frequency_ = 48000;
    int channels_ = 1;
    int mixChannels_ = 1;
    bool streamed_ = false;
    bool loaded_ = true;
    bool deferred_ = false;  // data_ still to be decoded from file_
    mutable std::once_flag decoded_;
    mutable std::vector<float> data_;
};

}  // namespace engine
