// Replay files: as given, and with their checksum made right, so the fuzzer gets past it into the body.
// Whatever reads back must write and read again the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/replay/Replay.h"

namespace {

uint32_t Checksum(const std::string& bytes) {
    uint32_t h = 2166136261u;
    for (unsigned char c : bytes) h = (h ^ c) * 16777619u;
    return h;
}

void Check(const std::string& bytes) {
    Replay r;
    std::string error;
    if (!Replay::Decode(bytes, &r, &error)) {
        if (error.empty()) std::abort();  // every refusal says why
        return;
    }
    Replay again;
    if (!Replay::Decode(r.Encode(), &again, &error)) std::abort();
    if (again.steps != r.steps || again.events != r.events || again.poses.size() != r.poses.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    Check(bytes);
    if (size >= 4) {
        std::string body = bytes.substr(0, size - 4);
        const uint32_t sum = Checksum(body);
        for (int i = 0; i < 4; ++i) body.push_back(static_cast<char>(sum >> (8 * i)));
        Check(body);
    }
    return 0;
}
