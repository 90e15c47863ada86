/*
 * Reads, replaces and renames whole files through POSIX calls. WriteFileAtomically fills a
 * temporary made by CreateTemporary and renames it over the target as its last step that can fail,
 * while MoveAside looks for a free name to rename to. Failures come back as return values with an
 * optional reason; the two that give a text build it from errno, so errno must survive any
 * clean-up before that.
 */
#include "engine/storage/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace engine {

std::optional<std::string> ReadWholeFile(const std::string& path, ReadFailure* why) {
    auto fail = [&](ReadFailure reason) -> std::optional<std::string> {
        if (why) *why = reason;
        return std::nullopt;
    };
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer for ever.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return fail(ReadFailure::kMissing);
        if (errno == EACCES || errno == EPERM) return fail(ReadFailure::kNoPermission);
        return fail(ReadFailure::kFailed);
    }
    struct stat st {};
    // Asks about the open descriptor, not the path, so the file checked is the file read even if
    // the name changes hands.
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return fail(ReadFailure::kFailed);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(ReadFailure::kNotAFile);
    }
    std::string out;
    // The size is only a hint for the buffer; the loop reads until end of file, so a file that
    // grows meanwhile is still read on.
    if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
    char buffer[64 * 1024];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            // A signal interrupted the read before any data arrived; try again.
            if (errno == EINTR) continue;
            ::close(fd);
            return fail(ReadFailure::kFailed);
        }
        if (n == 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

namespace {

// Creates the temporary exclusively, never through a link. A leftover one is unlinked (a symbolic link is
// removed, not followed) and the creation tried once more; a folder there cannot be unlinked and fails.
int CreateTemporary(const std::string& tmp) {
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(tmp.c_str(), flags, 0644);
    if (fd < 0 && errno == EEXIST) {
        struct stat st {};
        // lstat looks at the entry itself, so a link to a folder counts as a link and is unlinked.
        if (::lstat(tmp.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            // Set by hand because the caller's message is made from errno.
            errno = EISDIR;
            return -1;
        }
        if (::unlink(tmp.c_str()) != 0) return -1;
        fd = ::open(tmp.c_str(), flags, 0644);
    }
    return fd;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view data, std::string* error) {
    auto fail = [&](const std::string& what, const std::string& tmp) {
        // The message is built before the unlink, which could change errno. An empty tmp means
        // there is nothing to remove.
        if (error) *error = what + ": " + std::strerror(errno);
        if (!tmp.empty()) ::unlink(tmp.c_str());
        return false;
    };
    std::string tmp = path + ".tmp";
    int fd = CreateTemporary(tmp);
    if (fd < 0) return fail("cannot create " + tmp, "");
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        // write may take less than asked: of 100 bytes it may accept 60, and the next pass sends
        // the other 40.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            // close may overwrite errno, so the write's error is kept for the message.
            int saved = errno;
            ::close(fd);
            errno = saved;
            return fail("cannot write " + tmp, tmp);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // Must come before the rename; otherwise a crash could leave the new name pointing at data
    // that never reached the device.
    if (::fsync(fd) != 0) {
        int saved = errno;
        ::close(fd);
        errno = saved;
        return fail("cannot flush " + tmp, tmp);
    }
    // Some file systems report a failed write only at close.
    if (::close(fd) != 0) return fail("cannot close " + tmp, tmp);
    if (std::rename(tmp.c_str(), path.c_str()) != 0) return fail("cannot replace " + path, tmp);
    // Make the rename itself durable.
    std::string dir = std::filesystem::path(path).parent_path().string();
    // A bare "prefs.json" has no parent part and lives in the current directory.
    if (dir.empty()) dir = ".";
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    // The new file is already in place, so trouble syncing the directory does not count as
    // failure.
    return true;
}

std::string MoveAside(const std::string& path, const std::string& suffix, std::string* error) {
    for (int n = 0; n < 1000; ++n) {
        // For "a.json" and ".bad" this tries a.json.bad, a.json.bad.1 and so on up to
        // a.json.bad.999.
        std::string kept = path + suffix + (n == 0 ? "" : "." + std::to_string(n));
        // Never over an earlier copy: the rename itself refuses a taken name where the file system can.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) == 0) return kept;
        if (errno == EEXIST) continue;
        // These two mean that the no-replace rename is not supported, so a lookup and a plain
        // rename take over. Other errors would not be cured by another name.
        if (errno != EINVAL && errno != ENOSYS) break;
        struct stat st {};
        if (::lstat(kept.c_str(), &st) == 0) continue;
        if (std::rename(path.c_str(), kept.c_str()) == 0) return kept;
        break;
    }
    if (error) *error = std::string("cannot move ") + path + " aside: " + std::strerror(errno);
    return {};
}

}  // namespace engine
