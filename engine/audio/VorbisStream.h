#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct stb_vorbis;

namespace engine {

// One Ogg Vorbis decoder, reading either from a file (songs stream this way, one decoder per playing voice)
// or from bytes in memory. Not thread-safe: a decoder belongs to one voice at a time.
class VorbisStream {
public:
    ~VorbisStream();
    VorbisStream(const VorbisStream&) = delete;
    VorbisStream& operator=(const VorbisStream&) = delete;

    // What the file's first and last Ogg pages say, read without setting up a decoder: the channel count and
    // frequency from the identification header, the length from the last page's granule position (as the
    // decoder itself finds it). False when the file does not look like Ogg Vorbis or does not state its length.
    struct Info {
        int channels = 0;
        int frequency = 0;
        int64_t lengthFrames = 0;
    };
    static bool Probe(const std::string& path, Info& info);

    // Null when the file cannot be opened or is not Ogg Vorbis; error (when given) then says which. A length
    // known already (from Probe) spares the walk to the last page that finding it takes.
    static std::unique_ptr<VorbisStream> OpenFile(const std::string& path, std::string* error = nullptr,
                                                  int64_t knownLengthFrames = -1);
    // The bytes must outlive the stream.
    static std::unique_ptr<VorbisStream> OpenMemory(std::string_view bytes, std::string* error = nullptr);

    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // Frames (samples per channel) in the whole stream; 0 when the stream does not say.
    int64_t lengthFrames() const { return lengthFrames_; }

    // Decodes up to `frames` frames interleaved at outChannels (1 or 2; extra source channels are dropped,
    // a mono source is copied to both sides). Returns the frames written; 0 at the end or on damage.
    int Read(float* out, int frames, int outChannels);
    // Moves to a frame; the next Read starts exactly there. False when the stream cannot seek there.
    bool Seek(int64_t frame);

private:
    VorbisStream(stb_vorbis* decoder, int64_t knownLengthFrames);
    stb_vorbis* decoder_ = nullptr;
    int channels_ = 0;
    int frequency_ = 0;
    int64_t lengthFrames_ = 0;
};

}  // namespace engine
