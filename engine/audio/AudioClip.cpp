/*
 * Turns sound files, byte buffers and arrays of samples into clips, and hands their audio to the
 * mixer either as decoded frames or as a decoder. Load chooses between the asset database for
 * relative paths and a local cache for absolute ones, and both lead to LoadFile, which picks the
 * format from the first four bytes. An Ogg clip then streams from its file, waits for the first
 * frames() call to be decoded, or is decoded at once; WAV data is decoded while loading. Failures
 * on the way end in a logged warning and a silent clip rather than a null pointer.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "engine/assets/AssetDatabase.h"
#include "engine/audio/VorbisStream.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/storage/SafeFile.h"

namespace engine {
namespace {
// Clips loaded by absolute path; content clips live in the asset database's cache.
std::map<std::string, std::shared_ptr<AudioClip>>& Cache() {
    static std::map<std::string, std::shared_ptr<AudioClip>> cache;
    return cache;
}

void ReportUnreadable(const std::string& what, const std::string& reason) {
    Log::Warning("Audio clip could not be read: " + what + " (" + reason + "); it plays as silence");
}

std::string StemOf(const std::string& file) { return std::filesystem::path(file).stem().string(); }

// Decodes what is left of a stream; used for short clips and for streams that do not state their length.
std::vector<float> DecodeRest(VorbisStream& stream, int outChannels) {
    // Read counts in frames, while the vectors count in floats: 1000 stereo frames append 2000
    // values. A length of zero or less only skips the reserve, and the loop still runs until Read
    // returns nothing more.
    std::vector<float> all;
    if (stream.lengthFrames() > 0) all.reserve(static_cast<size_t>(stream.lengthFrames()) * outChannels);
    std::vector<float> chunk(4096 * static_cast<size_t>(outChannels));
    for (;;) {
        int got = stream.Read(chunk.data(), 4096, outChannels);
        if (got <= 0) break;
        all.insert(all.end(), chunk.begin(), chunk.begin() + static_cast<ptrdiff_t>(got) * outChannels);
    }
    return all;
}
}  // namespace

// The clip keeps its defaults of zero samples, 48000 Hz and one channel, so length() is 0 and
// callers need no null check; loaded() is what tells it from a real clip.
std::shared_ptr<AudioClip> AudioClip::Silent(const std::string& name) {
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->SetName(name);
    clip->loaded_ = false;
    return clip;
}

// Keeps the first two channels of each frame and drops an incomplete last frame. With 6 channels
// and 12 values there are 2 frames: values 0, 1, 6 and 7 move to places 0 to 3, and the resize
// cuts the rest. Packing in place works because the write position i * 2 never passes the read
// position i * channels_. Sets channels_ to the count it is given, which matters to callers that
// decoded fewer channels than the file has.
void AudioClip::TakeSamples(int channels, std::vector<float> interleaved) {
    channels_ = std::max(channels, 1);
    mixChannels_ = std::min(channels_, 2);
    samples_ = static_cast<int64_t>(interleaved.size() / static_cast<size_t>(channels_));
    if (channels_ > 2) {
        for (int64_t i = 0; i < samples_; ++i) {
            interleaved[i * 2] = interleaved[i * channels_];
            interleaved[i * 2 + 1] = interleaved[i * channels_ + 1];
        }
    }
    interleaved.resize(static_cast<size_t>(samples_ * mixChannels_));
    data_ = std::move(interleaved);
}

void AudioClip::RegisterLoaders() {
    static bool done = false;
    if (done) return;
    done = true;
    auto loader = [](const std::string& path, std::string*) -> std::shared_ptr<Asset> {
        // A clip that cannot be read is still a clip: it plays as silence, reported once by LoadFile.
        return LoadFile(AssetDatabase::FullPath(path));
    };
    for (const char* suffix : {".ogg", ".wav", ".OGG", ".WAV"}) AssetDatabase::RegisterLoader(suffix, loader);
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path) {
    std::filesystem::path file(path);
    if (file.is_relative()) {
        // The loaders have to be known before the database is asked for a clip, as this may be the
        // first use of audio.
        RegisterLoaders();
        std::string error;
        auto clip = AssetDatabase::Load<AudioClip>(file.lexically_normal().generic_string(), &error);
        if (clip) return clip;
        // Not a clip file by its name, or outside content/.
        ReportUnreadable(path, error.empty() ? "not an audio clip" : error);
        return Silent(StemOf(path));
    }
    // Normalised, so that two spellings of a path, such as /a/./b.ogg and /a/b.ogg, share one
    // clip.
    std::string key = file.lexically_normal().string();
    auto& cache = Cache();
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    auto clip = LoadFile(key);
    // Silent clips are cached too: a missing file is reported once, and is not looked for again
    // until ClearCache.
    cache.emplace(key, clip);
    return clip;
}

// Clips still held elsewhere live on, but the next Load of the same path makes a separate clip.
void AudioClip::ClearCache() { Cache().clear(); }

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::string& file, LoadMode mode) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        Log::Warning("Audio clip not found: " + file + "; it plays as silence");
        return Silent(StemOf(file));
    }
    // A file shorter than four bytes leaves this zeroed, matches neither format and ends as a
    // silent clip.
    char magic[4] = {};
    if (FILE* f = std::fopen(file.c_str(), "rb")) {
        size_t got = std::fread(magic, 1, sizeof magic, f);
        std::fclose(f);
        if (got != sizeof magic) std::memset(magic, 0, sizeof magic);
    }
    if (std::memcmp(magic, "OggS", 4) == 0) {
        VorbisStream::Info info;
        // When the probe fails, the full open below still gets its chance and supplies the reason
        // for the warning.
        if (mode != LoadMode::Decode && VorbisStream::Probe(file, info)) {
            // The headers are enough to know the clip; the decoder is set up when it plays.
            std::shared_ptr<AudioClip> clip(new AudioClip());
            clip->SetName(StemOf(file));
            clip->frequency_ = info.frequency;
            clip->file_ = file;
            clip->samples_ = info.lengthFrames;
            clip->channels_ = info.channels;
            clip->mixChannels_ = std::min(info.channels, 2);
            // At 48000 Hz the limit is 480000 frames; a clip of exactly that length is not
            // streamed.
            const bool longClip = static_cast<double>(info.lengthFrames) > kStreamAboveSeconds * info.frequency;
            if (mode == LoadMode::Stream || longClip) {
                clip->streamed_ = true;
            } else {
                clip->deferred_ = true;
            }
            return clip;
        }
        std::string error;
        auto stream = VorbisStream::OpenFile(file, &error);
        if (!stream || stream->channels() < 1 || stream->frequency() < 1) {
            ReportUnreadable(file, stream ? "no audio in it" : error);
            return Silent(StemOf(file));
        }
        std::shared_ptr<AudioClip> clip(new AudioClip());
        clip->SetName(StemOf(file));
        clip->frequency_ = stream->frequency();
        const int64_t frames = stream->lengthFrames();
        const bool longClip = static_cast<double>(frames) > kStreamAboveSeconds * stream->frequency();
        // A stream without a stated length is decoded whole even in Stream mode, since a streamed
        // clip must know its sample count up front.
        if (frames > 0 && (mode == LoadMode::Stream || (mode == LoadMode::Auto && longClip))) {
            clip->streamed_ = true;
            clip->file_ = file;
            clip->samples_ = frames;
            clip->channels_ = stream->channels();
            clip->mixChannels_ = std::min(stream->channels(), 2);
            return clip;
        }
        const int outChannels = std::min(stream->channels(), 2);
        clip->TakeSamples(outChannels, DecodeRest(*stream, outChannels));
        // TakeSamples saw only the reduced count, so the file's own is put back: a 6-channel file
        // reports 6 channels and mixes 2.
        clip->channels_ = stream->channels();
        return clip;
    }
    if (std::memcmp(magic, "RIFF", 4) != 0) {
        ReportUnreadable(file, "not a WAV or Ogg Vorbis file");
        return Silent(StemOf(file));
    }
    auto bytes = ReadWholeFile(file);
    if (!bytes) {
        ReportUnreadable(file, "cannot be opened");
        return Silent(StemOf(file));
    }
    WavData wav;
    std::string error;
    if (!DecodeWav(*bytes, wav, error)) {
        ReportUnreadable(file, error);
        return Silent(StemOf(file));
    }
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->SetName(StemOf(file));
    clip->frequency_ = wav.frequency;
    clip->TakeSamples(wav.channels, std::move(wav.samples));
    return clip;
}

// Decodes at once whatever the length, because there is no file to return to later. Bytes that do
// not start with OggS are left to the WAV decoder to accept or refuse.
std::shared_ptr<AudioClip> AudioClip::FromMemory(const std::string& name, std::string_view bytes) {
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->SetName(name);
    std::string error;
    if (bytes.size() >= 4 && bytes.substr(0, 4) == "OggS") {
        auto stream = VorbisStream::OpenMemory(bytes, &error);
        if (!stream || stream->channels() < 1 || stream->frequency() < 1) {
            ReportUnreadable(name, stream ? "no audio in it" : error);
            return Silent(name);
        }
        const int outChannels = std::min(stream->channels(), 2);
        clip->frequency_ = stream->frequency();
        clip->TakeSamples(outChannels, DecodeRest(*stream, outChannels));
        clip->channels_ = stream->channels();
        return clip;
    }
    WavData wav;
    if (!DecodeWav(bytes, wav, error)) {
        ReportUnreadable(name, error);
        return Silent(name);
    }
    clip->frequency_ = wav.frequency;
    clip->TakeSamples(wav.channels, std::move(wav.samples));
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(const std::string& name, int frequency, int channels,
    std::vector<float> samples) {
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->SetName(name);
    // Keeps the divisor in length() positive; TakeSamples likewise raises a channel count below 1
    // to 1.
    clip->frequency_ = std::max(frequency, 1);
    clip->TakeSamples(channels, std::move(samples));
    return clip;
}

const float* AudioClip::frames() const {
    // deferred_ stays set after decoding; call_once makes later calls pass straight through and
    // concurrent first calls wait, so data_ is complete before its pointer is handed out.
    if (deferred_) std::call_once(decoded_, [this] { DecodeDeferred(); });
    return data_.data();
}

// If the file can no longer be opened, all stays empty and the resize fills the whole promised
// length with silence.
void AudioClip::DecodeDeferred() const {
    std::vector<float> all;
    std::string error;
    if (auto stream = VorbisStream::OpenFile(file_, &error)) {
        all = DecodeRest(*stream, mixChannels_);
    } else {
        ReportUnreadable(file_, error);
    }
    // The length was promised at load from the file's last page; hold to it (silence where the file ends early),
    // so that the mixer never reads past what is here.
    all.resize(static_cast<size_t>(samples_) * static_cast<size_t>(mixChannels_), 0.0f);
    data_ = std::move(all);
}

std::unique_ptr<VorbisStream> AudioClip::OpenStream() const {
    // Each call opens a decoder of its own, so voices playing the same clip keep separate
    // positions.
    if (!streamed_) return nullptr;
    // The length is the clip's, found when it was loaded.
    return VorbisStream::OpenFile(file_, nullptr, samples_);
}

}  // namespace engine
