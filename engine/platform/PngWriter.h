#pragma once
#include <cstdint>
#include <string>

namespace engine {

// Writes 8-bit RGB PNG files quickly, straight from the renderer's frame: the "sub" row filter and run-length
// deflate at the fastest level, bands of rows filtered and compressed in parallel on the render workers and
// written one after the other as the one stream the format wants (each band's checksums are joined, no band is
// copied). Game frames (flat colours, gradients) still shrink to about a third, and a 1280x720 frame is written
// many times faster than with a thorough single-threaded compressor.
// pixels: rows from the top, one 0xAARRGGBB word a pixel, `stride` words apart; the alpha byte is dropped
// (screenshots are opaque). Null pixels write a black picture of the size. Returns false (and why in `error`) when
// the file cannot be written; a file cut short by a full disk is removed.
bool WritePngRgb(const std::string& path, const uint32_t* pixels, int width, int height, int stride,
                 std::string* error);

}  // namespace engine
