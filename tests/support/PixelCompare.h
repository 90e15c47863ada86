#pragma once
#include <algorithm>
#include <cstdlib>

#include "engine/render/PixelBuffer.h"

namespace testsupport {

// The largest difference of one channel between two pictures of the same size (0: the same to the bit).
inline int LargestDifference(const engine::PixelBuffer& a, const engine::PixelBuffer& b) {
    int worst = 0;
    for (int i = 0; i < a.width() * a.height(); ++i) {
        for (int shift = 0; shift < 32; shift += 8) {
            worst = std::max(worst, std::abs(static_cast<int>((a.data()[i] >> shift) & 255u) -
                                             static_cast<int>((b.data()[i] >> shift) & 255u)));
        }
    }
    return worst;
}

}  // namespace testsupport
