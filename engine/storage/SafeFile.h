#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Why a file could not be read.
enum class ReadFailure {
    kMissing,       // nothing by that name
    kNotAFile,      // a FIFO, socket, device or folder: never opened for reading, so it cannot block
    kNoPermission,  // the file is there but may not be read; it is not damaged and must not be replaced
    kFailed,        // any other error while opening or reading
};

// Reads a whole regular file; nullopt when it cannot be opened or read, with why (when given) set. The file is
// opened without blocking and its type checked on the open descriptor, so a FIFO planted under the name
// never stalls the caller.
std::optional<std::string> ReadWholeFile(const std::string& path, ReadFailure* why = nullptr);

// Writes data so that a crash, power loss or full disk never leaves a half-written file: the bytes go to a
// temporary file (path + ".tmp") in the same directory, are flushed to the device, and the temporary is renamed
// over path. The temporary is created exclusively and never through a link: a leftover one (from a crash, or a
// symbolic link planted there) is removed first, never followed, so whatever a link points to is untouched;
// a folder in its place fails the write. On failure the old file is untouched, the temporary is removed, and
// error (when given) says why.
bool WriteFileAtomically(const std::string& path, std::string_view data, std::string* error = nullptr);

// Renames path aside to path + suffix, or path + suffix + ".1", ".2", … when that is taken, never replacing an
// earlier copy. Returns the name it now has; empty (error set when given) when it could not be moved.
std::string MoveAside(const std::string& path, const std::string& suffix, std::string* error = nullptr);

}  // namespace engine
