#include "engine/assets/PictureCache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace engine {
namespace {

std::string& Folder() {
    static std::string folder;
    return folder;
}

// The fixed part of an entry; the picture's path follows, zeros up to the next multiple of kAlign bytes, then
// width * height pixels.
struct Header {
    char magic[8];
    uint32_t byteOrder;  // kByteOrder as this machine writes it: an entry from another machine never matches
    uint32_t width;
    uint32_t height;
    uint32_t pathBytes;
    uint32_t level;  // 0 for the picture itself, n for its mip level n
    uint32_t unused;
    uint64_t sourceSize;
    int64_t sourceMtimeNs;
    uint64_t checksum;  // over this header (with the checksum zero), the path and the pixels
};
static_assert(sizeof(Header) == 56, "the header has no padding");
constexpr char kMagic[8] = {'B', 'X', 'P', 'I', 'X', 'E', 'L', '4'};
constexpr uint32_t kByteOrder = 0x0A0B0C0Du;
constexpr uint32_t kMaxSide = 16384;
constexpr size_t kAlign = 64;

size_t PixelsAt(size_t pathBytes) { return (sizeof(Header) + pathBytes + kAlign - 1) / kAlign * kAlign; }

inline uint64_t Rotl(uint64_t v, int r) { return (v << r) | (v >> (64 - r)); }
inline uint64_t Round(uint64_t lane, uint64_t word) {
    return Rotl(lane ^ (word * 0x9E3779B97F4A7C15ull), 31) * 0xBF58476D1CE4E5B9ull;
}

// A fast checksum, not a cryptographic one: it is there to notice a damaged entry, and it runs over every byte
// read back (20 MB for the main menu), so the bulk is two running sums in the manner of Fletcher's, eight 32-bit
// lanes wide: the first adds the words, the second adds the first after each block, which makes the sum depend
// on where each word is. The lanes and the tail are then mixed into 64 bits.
uint64_t Checksum(const void* data, size_t n, uint64_t seed) {
    const auto* p = static_cast<const uint8_t*>(data);
    uint32_t sum[8] = {static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32), 1, 2, 3, 4, 5, 6};
    uint32_t sumOfSums[8] = {};
    size_t i = 0;
#if defined(__SSE2__)
    __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sum));
    __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sum + 4));
    __m128i b0 = _mm_setzero_si128(), b1 = _mm_setzero_si128();
    for (; i + 32 <= n; i += 32) {
        a0 = _mm_add_epi32(a0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
        a1 = _mm_add_epi32(a1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16)));
        b0 = _mm_add_epi32(b0, a0);
        b1 = _mm_add_epi32(b1, a1);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sum), a0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sum + 4), a1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sumOfSums), b0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sumOfSums + 4), b1);
#else
    for (; i + 32 <= n; i += 32) {
        uint32_t w[8];
        std::memcpy(w, p + i, 32);
        for (int k = 0; k < 8; ++k) {
            sum[k] += w[k];
            sumOfSums[k] += sum[k];
        }
    }
#endif
    uint64_t h = seed ^ static_cast<uint64_t>(n);
    for (int k = 0; k < 8; ++k) h = Round(h, (static_cast<uint64_t>(sumOfSums[k]) << 32) | sum[k]);
    for (; i < n; ++i) h = Round(h, p[i]);
    return h ^ (h >> 29);
}

uint64_t EntryChecksum(Header header, const std::string& path, const uint32_t* pixels, size_t pixelBytes) {
    header.checksum = 0;
    uint64_t h = Checksum(&header, sizeof header, 0);
    h = Checksum(path.data(), path.size(), h);
    return Checksum(pixels, pixelBytes, h);
}

bool WriteFully(int fd, const void* from, size_t n) {
    const auto* p = static_cast<const char*>(from);
    while (n > 0) {
        const ssize_t put = ::write(fd, p, n);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        p += put;
        n -= static_cast<size_t>(put);
    }
    return true;
}

// Closes the descriptor however the read or write ends.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

void PictureCache::SetFolder(const std::string& folder) {
    std::string f = folder;
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    Folder() = f;
}

const std::string& PictureCache::folder() { return Folder(); }

std::string PictureCache::DefaultFolder() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/bramblix/pictures";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.cache/bramblix/pictures";
    return {};
}

std::string PictureCache::EntryPath(const std::string& picturePath, int level) {
    std::error_code ec;
    std::string path = std::filesystem::absolute(picturePath, ec).string();
    if (ec) path = picturePath;
    uint64_t h = 0xCBF29CE484222325ull;  // FNV-1a: short, spread enough for a file name
    for (unsigned char c : path) h = (h ^ c) * 0x100000001B3ull;
    char name[48];
    if (level > 0) {
        std::snprintf(name, sizeof name, "/%016llx.mip%d.pixels", static_cast<unsigned long long>(h), level);
    } else {
        std::snprintf(name, sizeof name, "/%016llx.pixels", static_cast<unsigned long long>(h));
    }
    return Folder() + name;
}

PictureCache::Source PictureCache::Describe(const std::string& picturePath) {
    Source s;
    if (Folder().empty()) return s;
    struct stat st {};
    if (::stat(picturePath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return s;
    std::error_code ec;
    s.path = std::filesystem::absolute(picturePath, ec).string();
    if (ec) return s;
    s.size = static_cast<uint64_t>(st.st_size);
    s.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    s.known = true;
    return s;
}

bool PictureCache::Read(const Source& source, PixelBuffer& out, int level) {
    if (!source.known || Folder().empty()) return false;
    // Never through a link, and without blocking on something that is not a file.
    Fd f(::open(EntryPath(source.path, level).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (f.fd < 0) return false;
    struct stat st {};
    if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < static_cast<off_t>(sizeof(Header))) {
        return false;
    }
    // The entry is mapped, not read: its pixels are the page cache's own pages until something writes one (a
    // private mapping copies just that page), which is many times cheaper than filling fresh memory. Entries are
    // only ever replaced by a rename, never changed in place, so the mapped file stays whole.
    const size_t length = static_cast<size_t>(st.st_size);
    void* base = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE, f.fd, 0);
    if (base == MAP_FAILED) return false;
    const char* bytes = static_cast<const char*>(base);
    Header h{};
    std::memcpy(&h, bytes, sizeof h);
    const size_t at = PixelsAt(h.pathBytes);
    const size_t count = static_cast<size_t>(h.width) * h.height;
    const bool whole = std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 && h.byteOrder == kByteOrder &&
                       h.width > 0 && h.height > 0 && h.width <= kMaxSide && h.height <= kMaxSide &&
                       h.pathBytes == source.path.size() && h.level == static_cast<uint32_t>(level) &&
                       h.sourceSize == source.size &&
                       h.sourceMtimeNs == source.mtimeNs && length == at + count * 4 &&
                       std::memcmp(bytes + sizeof h, source.path.data(), source.path.size()) == 0;
    auto* pixels = whole ? reinterpret_cast<uint32_t*>(static_cast<char*>(base) + at) : nullptr;
    if (!whole || EntryChecksum(h, source.path, pixels, count * 4) != h.checksum) {
        ::munmap(base, length);
        return false;
    }
    std::shared_ptr<uint32_t> mapped(pixels, [base, length](uint32_t*) { ::munmap(base, length); });
    out = PixelBuffer::AdoptMapped(static_cast<int>(h.width), static_cast<int>(h.height), std::move(mapped));
    return true;
}

void PictureCache::Write(const Source& source, const PixelBuffer& pixels, int level) {
    if (!source.known || Folder().empty() || pixels.empty()) return;
    if (static_cast<int64_t>(pixels.width()) * pixels.height() < kMinPixels) return;
    std::error_code ec;
    std::filesystem::create_directories(Folder(), ec);
    const std::string entry = EntryPath(source.path, level);
    // A name of its own for every writer, so two games starting at once never write into one file.
    static std::atomic<unsigned> serial{0};
    const std::string temp = entry + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(serial++);
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.byteOrder = kByteOrder;
    h.width = static_cast<uint32_t>(pixels.width());
    h.height = static_cast<uint32_t>(pixels.height());
    h.pathBytes = static_cast<uint32_t>(source.path.size());
    h.level = static_cast<uint32_t>(level);
    h.sourceSize = source.size;
    h.sourceMtimeNs = source.mtimeNs;
    const size_t bytes = static_cast<size_t>(h.width) * h.height * 4;
    h.checksum = EntryChecksum(h, source.path, pixels.data(), bytes);
    bool ok = false;
    {
        Fd f(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (f.fd < 0) return;
        const char zeros[kAlign] = {};
        const size_t padding = PixelsAt(source.path.size()) - sizeof h - source.path.size();
        ok = WriteFully(f.fd, &h, sizeof h) && WriteFully(f.fd, source.path.data(), source.path.size()) &&
             WriteFully(f.fd, zeros, padding) && WriteFully(f.fd, pixels.data(), bytes);
        ok = ::close(f.fd) == 0 && ok;
        f.fd = -1;
    }
    if (!ok || ::rename(temp.c_str(), entry.c_str()) != 0) ::unlink(temp.c_str());
}

namespace {

bool IsHex16(std::string_view s) {
    if (s.size() != 16) return false;
    for (char c : s) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}
bool IsDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// The names EntryPath and Write give: "<16 hex>[.mip<n>].pixels", and that followed by ".tmp<pid>.<serial>".
// level: the mip level an entry's name gives.
enum class Name { Other, Entry, Temporary };
Name KindOf(std::string_view name, uint32_t& level) {
    const size_t dot = name.find('.');
    if (dot == std::string_view::npos || !IsHex16(name.substr(0, dot))) return Name::Other;
    std::string_view rest = name.substr(dot);
    level = 0;
    if (rest.rfind(".mip", 0) == 0) {
        const size_t end = rest.find('.', 1);
        if (end == std::string_view::npos || end > 8 || !IsDigits(rest.substr(4, end - 4))) return Name::Other;
        level = static_cast<uint32_t>(std::atoi(std::string(rest.substr(4, end - 4)).c_str()));
        rest = rest.substr(end);
    }
    if (rest == ".pixels") return Name::Entry;
    if (rest.rfind(".pixels.tmp", 0) != 0) return Name::Other;
    rest = rest.substr(11);
    const size_t point = rest.find('.');
    if (point == std::string_view::npos || !IsDigits(rest.substr(0, point)) || !IsDigits(rest.substr(point + 1))) {
        return Name::Other;
    }
    return Name::Temporary;
}

// Whether the entry file can still be used by some start: whole as far as its header tells, of the level its
// name gives, and made from the picture its header names as that picture is now.
bool StillUsable(const std::string& file, uint32_t level) {
    Fd f(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (f.fd < 0) return true;  // not ours to judge (gone already, or unreadable)
    struct stat st {};
    if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) return true;
    Header h{};
    if (::pread(f.fd, &h, sizeof h, 0) != static_cast<ssize_t>(sizeof h)) return false;
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.byteOrder != kByteOrder || h.pathBytes == 0 ||
        h.pathBytes > 4096 || h.level != level || h.width == 0 || h.height == 0 || h.width > kMaxSide ||
        h.height > kMaxSide) {
        return false;
    }
    const size_t length = PixelsAt(h.pathBytes) + static_cast<size_t>(h.width) * h.height * 4;
    if (static_cast<size_t>(st.st_size) != length) return false;
    std::string path(h.pathBytes, '\0');
    if (::pread(f.fd, path.data(), path.size(), sizeof h) != static_cast<ssize_t>(path.size())) return false;
    struct stat source {};
    if (::stat(path.c_str(), &source) != 0 || !S_ISREG(source.st_mode)) return false;
    const int64_t mtimeNs = static_cast<int64_t>(source.st_mtim.tv_sec) * 1000000000LL + source.st_mtim.tv_nsec;
    return static_cast<uint64_t>(source.st_size) == h.sourceSize && mtimeNs == h.sourceMtimeNs;
}

constexpr const char* kPruneMark = "/pruned";

}  // namespace

int PictureCache::Prune(const std::string& folder) {
    if (folder.empty()) return 0;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    int removed = 0;
    const auto now = fs::file_time_type::clock::now();
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code e;
        if (!it->is_regular_file(e) || it->is_symlink(e)) continue;
        const std::string name = it->path().filename().string();
        uint32_t level = 0;
        const Name kind = KindOf(name, level);
        bool remove = false;
        if (kind == Name::Entry) {
            remove = !StillUsable(it->path().string(), level);
        } else if (kind == Name::Temporary) {
            const auto written = fs::last_write_time(it->path(), e);
            remove = !e && now - written > std::chrono::hours(1);
        }
        if (remove && fs::remove(it->path(), e)) ++removed;
    }
    return removed;
}

bool PictureCache::ClaimPrune(const std::string& folder) {
    if (folder.empty()) return false;
    const std::string mark = folder + kPruneMark;
    struct stat st {};
    if (::lstat(mark.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode) || ::time(nullptr) - st.st_mtim.tv_sec < 24 * 60 * 60) return false;
    } else if (errno != ENOENT) {
        return false;
    }
    // Marked before the prune starts: another game starting now sees a fresh mark and leaves it.
    Fd f(::open(mark.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644));
    return f.fd >= 0 && ::futimens(f.fd, nullptr) == 0;
}

void PictureCache::PruneInBackgroundIfDue() {
    const std::string folder = Folder();
    if (!ClaimPrune(folder)) return;
    // Detached: it holds nothing but its own copy of the folder name, and a prune cut short by the game ending
    // leaves every file whole (each one is removed or not).
    std::thread([folder] { Prune(folder); }).detach();
}

}  // namespace engine
