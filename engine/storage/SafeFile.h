#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Reads a whole file; nullopt when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Writes data so that a crash, power loss or full disk never leaves a half-written file: the bytes go to a
// temporary file in the same directory, are flushed to the device, and the temporary is renamed over path.
// On failure the old file is untouched, the temporary is removed, and error (when given) says why.
bool WriteFileAtomically(const std::string& path, std::string_view data, std::string* error = nullptr);

}  // namespace engine
