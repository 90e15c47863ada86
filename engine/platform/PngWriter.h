#pragma once
#include <cstdint>
#include <string>

namespace engine {

// Writes 8-bit RGB PNG files quickly: the "sub" row filter and run-length deflate at the fastest level, bands of
// rows compressed in parallel on the render workers and joined into the one stream the format wants. Game
// frames (flat colours, gradients) still shrink to about a third, and a 1280x720 frame is written many times
// faster than with a thorough single-threaded compressor.
// rgba: rows from the top, 4 bytes a pixel; the alpha byte is dropped (screenshots are opaque).
bool WritePngRgb(const std::string& path, const uint8_t* rgba, int width, int height, std::string* error);

}  // namespace engine
