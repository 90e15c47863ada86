/*
 * Turns the bytes of a WAV file into interleaved floats. DecodeWav walks the RIFF chunks in file
 * order, keeps the fields of the format chunk, and converts samples through ReadSample once it
 * meets the data chunk, so the format must come first. It returns at that data chunk, leaving
 * later chunks unread. The output is written only after the checks have passed, so a failed call
 * leaves it as it was.
 */
#include "engine/audio/WavFile.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace engine {
namespace {
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Expects a format and bit depth that DecodeWav has already accepted: the float branch takes
// anything but 32 bits as 64, and the integer branch takes any depth not listed as 32. p needs no
// alignment, since values are built from bytes.
float ReadSample(const unsigned char* p, uint16_t format, int bits) {
    if (format == kFormatFloat) {
        if (bits == 32) {
            uint32_t raw = U32(p);
            float value;
            std::memcpy(&value, &raw, sizeof value);
            // NaN and infinity become silence, so they cannot spread through later arithmetic on
            // the samples.
            return std::isfinite(value) ? value : 0.0f;
        }
        uint64_t raw = U32(p) | (static_cast<uint64_t>(U32(p + 4)) << 32);
        double value;
        std::memcpy(&value, &raw, sizeof value);
        return std::isfinite(value) ? static_cast<float>(value) : 0.0f;
    }
    switch (bits) {
        // 8-bit WAV samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255
        // gives about 0.992.
        case 8: return (static_cast<int>(p[0]) - 128) / 128.0f;
        case 16: return static_cast<int16_t>(U16(p)) / 32768.0f;
        case 24: {
            // The three bytes go into the top of the word, so that the shift back down copies the
            // sign: FF FF FF becomes 0xFFFFFF00, then -1.
            int32_t v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                             static_cast<uint32_t>(p[2]) << 24) >> 8;
            return static_cast<float>(v) / 8388608.0f;
        }
        default: return static_cast<float>(static_cast<double>(static_cast<int32_t>(U32(p))) / 2147483648.0);
    }
}
}  // namespace

bool DecodeWav(std::string_view bytes, WavData& out, std::string& error) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        error = "not a WAV file";
        return false;
    }
    bool haveFormat = false;
    uint16_t format = 0;
    int channels = 0;
    int bits = 0;
    uint32_t frequency = 0;
    size_t blockAlign = 0;
    size_t pos = 12;
    // pos never passes size, so the subtractions from size in this loop cannot wrap.
    while (pos + 8 <= size) {
        const unsigned char* chunk = data + pos;
        const size_t chunkSize = U32(chunk + 4);
        const size_t bodyStart = pos + 8;
        const size_t available = size - bodyStart;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // Unlike the data chunk, a format chunk must be present in full. The 16 bytes cover
            // the fields read below.
            if (chunkSize < 16 || chunkSize > available) {
                error = "damaged format chunk";
                return false;
            }
            const unsigned char* fmt = data + bodyStart;
            format = U16(fmt);
            channels = U16(fmt + 2);
            frequency = U32(fmt + 4);
            blockAlign = U16(fmt + 12);
            bits = U16(fmt + 14);
            if (format == kFormatExtensible) {
                // The sub-format GUID occupies bytes 24 to 39, hence 40.
                if (chunkSize < 40) {
                    error = "damaged format chunk";
                    return false;
                }
                format = U16(fmt + 24);  // the first two bytes of the sub-format GUID
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                error = "data before format";
                return false;
            }
            // The format is judged here rather than when its chunk is read, so a file with an
            // unsupported format and no data chunk reports the missing data.
            const bool pcmOk = format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            const bool floatOk = format == kFormatFloat && (bits == 32 || bits == 64);
            if (!pcmOk && !floatOk) {
                error = "unsupported sample format";
                return false;
            }
            const size_t bytesPerSample = static_cast<size_t>(bits) / 8;
            // Requiring an exact block size rules out padded frames and also keeps the division
            // below from dividing by zero. Stereo at 16 bits must give 2 * 2 = 4.
            if (channels < 1 || channels > 32 || frequency < 1000 || frequency > 384000 ||
                blockAlign != bytesPerSample * static_cast<size_t>(channels)) {
                error = "damaged format chunk";
                return false;
            }
            const size_t dataBytes = chunkSize < available ? chunkSize : available;
            // Rounds down, so a trailing partial frame is dropped: 1003 bytes at 4 per frame give
            // 250 frames.
            const size_t frames = dataBytes / blockAlign;
            out.frequency = static_cast<int>(frequency);
            out.channels = channels;
            out.samples.resize(frames * static_cast<size_t>(channels));
            const unsigned char* p = data + bodyStart;
            for (size_t i = 0; i < out.samples.size(); ++i, p += bytesPerSample) {
                out.samples[i] = ReadSample(p, format, bits);
            }
            return true;
        }
        // Chunks are padded to an even size.
        const size_t step = 8 + chunkSize + (chunkSize & 1);
        // Compares with what is left before moving, so a chunk that claims more than the file
        // holds ends the walk.
        if (step > size - pos) break;
        pos += step;
    }
    error = haveFormat ? "no data chunk" : "no format chunk";
    return false;
}

}  // namespace engine
