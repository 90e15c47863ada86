#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/render/PixelBuffer.h"

namespace engine {

// Decodes the kind of PNG the game ships (8 bits a channel, RGB or RGBA, not interlaced, no palette and no
// transparent colour key) straight into premultiplied pixels: the whole stream is inflated at once with
// libdeflate, rows are unfiltered in place and converted in one more pass. It is several times faster than the
// general decoder, whose time goes mostly to inflating byte by byte and copying between three buffers.
// Returns false, leaving `out` alone, for anything else and for every file it finds damaged; the caller then
// hands the file to the general decoder, which reads every format and gives the reason a file cannot be read.
bool DecodeSimplePng(const uint8_t* data, size_t size, PixelBuffer& out);

}  // namespace engine
