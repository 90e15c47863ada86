#pragma once
#include <string>

#include "AudioBuffer.h"

namespace audiogen {

// Encodes a buffer as an Ogg Vorbis stream (VBR at `quality`, -0.1..1) and returns its bytes. The stream
// serial number is derived from the title, so the same input always gives the same bytes.
std::string EncodeOggVorbis(const AudioBuffer& buffer, float quality, const std::string& title);

// Decodes a stream and returns its highest absolute sample: lossy coding can overshoot the input's peak.
double DecodedPeak(const std::string& bytes);

// Writes to a temporary file beside `path`, then renames it over `path`.
void WriteFile(const std::string& path, const std::string& bytes);

}  // namespace audiogen
