#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Samples of a whole WAV file, as floats in [-1, 1], interleaved.
struct WavData {
    int frequency = 0;
    int channels = 0;  // as in the file
    std::vector<float> samples;
};

// Reads RIFF WAVE bytes: integer PCM of 8, 16, 24 or 32 bits and float of 32 or 64 bits, plain or
// extensible headers. Returns false on anything else or on damage, with error set to a short reason.
// A data chunk cut short by a truncated file is read as far as it goes.
bool DecodeWav(std::string_view bytes, WavData& out, std::string& error);

}  // namespace engine
