/*
 * Builds a whole RIFF WAVE file in memory from float samples, so that a reader can be given exact
 * bytes in several encodings. The samples are encoded first, then the format chunk is made from
 * the same bit width, and the chunks are joined with Put writing the numbers. The overall size is
 * filled in last, once the length is known.
 */
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testaudio {

enum class WavEncoding { Pcm8, Pcm16, Pcm24, Pcm32, Float32, Float64 };

inline int BitsOf(WavEncoding e) {
    switch (e) {
        case WavEncoding::Pcm8: return 8;
        case WavEncoding::Pcm16: return 16;
        case WavEncoding::Pcm24: return 24;
        case WavEncoding::Pcm32:
        case WavEncoding::Float32: return 32;
        case WavEncoding::Float64: return 64;
    }
    // Reached only when e holds none of the enumerators.
    return 16;
}

// Appends the low bytes of value, least significant first whatever the host's order: 0x1234 in two
// bytes is 34 12. Higher bits are dropped, so a negative code cast to uint64_t comes out in two's
// complement, -2 as FE FF.
inline void Put(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// RIFF WAVE bytes for interleaved samples in [-1, 1]; `extensible` writes the long format header.
inline std::string MakeWav(const std::vector<float>& samples, int channels, int frequency,
    WavEncoding encoding = WavEncoding::Pcm16, bool extensible = false) {
    const int bits = BitsOf(encoding);
    const bool isFloat = encoding == WavEncoding::Float32 || encoding == WavEncoding::Float64;
    // Format tags of the WAVE standard: 3 is IEEE float, 1 is integer PCM.
    const uint16_t tag = isFloat ? 3 : 1;
    std::string data;
    // Full scale is 2^(bits-1), as readers divide by it; the top code is one less.
    auto quantize = [](float s, double scale) {
        // A sample of 1.0 scales to 32768 in 16 bits, which would wrap to the lowest code; the
        // clamp makes it 32767. -1.0 keeps -32768.
        return static_cast<int64_t>(std::clamp(std::llround(s * scale), static_cast<long long>(-scale),
            static_cast<long long>(scale) - 1));
    };
    for (float s : samples) {
        switch (encoding) {
            // 8-bit WAV is unsigned with silence at 128, so -1 is stored as 0 and 1 as 255.
            case WavEncoding::Pcm8: Put(data, static_cast<uint64_t>(quantize(s, 128.0) + 128), 1); break;
            case WavEncoding::Pcm16: Put(data, static_cast<uint64_t>(quantize(s, 32768.0)), 2); break;
            case WavEncoding::Pcm24: Put(data, static_cast<uint64_t>(quantize(s, 8388608.0)), 3); break;
            case WavEncoding::Pcm32: Put(data, static_cast<uint64_t>(quantize(s, 2147483648.0)), 4); break;
            case WavEncoding::Float32: {
                uint32_t raw;
                std::memcpy(&raw, &s, 4);
                Put(data, raw, 4);
                break;
            }
            case WavEncoding::Float64: {
                double d = s;
                uint64_t raw;
                std::memcpy(&raw, &d, 8);
                Put(data, raw, 8);
                break;
            }
        }
    }
    std::string fmt;
    Put(fmt, extensible ? 0xFFFE : tag, 2);
    Put(fmt, static_cast<uint64_t>(channels), 2);
    Put(fmt, static_cast<uint64_t>(frequency), 4);
    // Bytes per second, then bytes per frame: 16-bit stereo at 48000 Hz gives 192000 and 4.
    Put(fmt, static_cast<uint64_t>(frequency * channels * bits / 8), 4);
    Put(fmt, static_cast<uint64_t>(channels * bits / 8), 2);
    Put(fmt, static_cast<uint64_t>(bits), 2);
    if (extensible) {
        // The extension is 22 bytes: 2 for the valid bits, 4 for the speaker mask and 16 for the
        // sub-format, which opens with the real tag.
        Put(fmt, 22, 2);
        Put(fmt, static_cast<uint64_t>(bits), 2);
        Put(fmt, 0, 4);
        Put(fmt, tag, 2);
        // The length is given because the bytes contain zeros, at which a plain C string would
        // end.
        fmt += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    }
    std::string out = "RIFF....WAVE";
    // An unknown chunk first, as editors write them, to be skipped.
    out += "LIST";
    // The size says 3 but four bytes follow: chunks of odd size are padded to an even length, and
    // the pad is not counted.
    Put(out, 3, 4);
    out += std::string("abc\0", 4);
    out += "fmt ";
    Put(out, fmt.size(), 4);
    out += fmt;
    out += "data";
    Put(out, data.size(), 4);
    out += data;
    if (data.size() & 1) out.push_back('\0');
    std::string size;
    // The RIFF size leaves out its own first 8 bytes. It replaces the four dots, so nothing may be
    // appended after this.
    Put(size, out.size() - 8, 4);
    out.replace(4, 4, size);
    return out;
}

}  // namespace testaudio
