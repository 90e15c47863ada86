/*
 * Gives pull-style access to an Ogg Vorbis decoder, plus a cheaper path that reads a clip's format
 * and length from raw file bytes. Both open functions create an stb_vorbis decoder and hand it to
 * the constructor, which owns it from then on; the destructor closes it. A length found by Probe
 * can be passed to OpenFile, so that opening skips the search for the end. Read and Seek share the
 * decoder's position, so each Read continues where the last Read or Seek left off.
 */
#include "engine/audio/VorbisStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace engine {
namespace {
std::string ErrorText(int code) {
    switch (code) {
        case VORBIS_file_open_failure: return "cannot be opened";
        case VORBIS_outofmem: return "out of memory";
        case VORBIS_unexpected_eof: return "truncated";
        case VORBIS_missing_capture_pattern:
        case VORBIS_invalid_first_page: return "not an Ogg stream";
        case VORBIS_invalid_stream:
        case VORBIS_invalid_setup:
        case VORBIS_invalid_stream_structure_version:
        case VORBIS_incorrect_stream_serial_number: return "damaged Ogg Vorbis stream";
        default: return "unreadable Ogg Vorbis stream";
    }
}
}  // namespace

VorbisStream::VorbisStream(stb_vorbis* decoder, int64_t knownLengthFrames) : decoder_(decoder) {
    stb_vorbis_info info = stb_vorbis_get_info(decoder);
    channels_ = info.channels;
    frequency_ = static_cast<int>(info.sample_rate);
    // Zero counts as a known length; a negative value, such as the default -1, asks the decoder.
    // The early return needs no rewind, because nothing has moved the freshly opened decoder.
    if (knownLengthFrames >= 0) {
        lengthFrames_ = knownLengthFrames;
        return;
    }
    lengthFrames_ = stb_vorbis_stream_length_in_samples(decoder);
    // Finding the length walks to the last page; come back to the start for reading.
    stb_vorbis_seek_start(decoder);
}

VorbisStream::~VorbisStream() {
    if (decoder_) stb_vorbis_close(decoder_);
}

// Checks the first page, then searches backwards from the end of the file for the last one. info
// is written just before the final length check, so a zero-length stream returns false with info
// already filled.
bool VorbisStream::Probe(const std::string& path, Info& info) {
    // Plain reads at known offsets: every clip of the game is probed at start-up.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    // Closes the descriptor on each of the returns below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // pread may deliver less than asked, so this loops until n bytes, end of file or an error, and
    // returns the count reached. A signal interruption is simply retried.
    auto readAt = [fd](unsigned char* to, size_t n, off_t at) {
        size_t got = 0;
        while (got < n) {
            const ssize_t r = ::pread(fd, to + got, n - got, at + static_cast<off_t>(got));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            got += static_cast<size_t>(r);
        }
        return got;
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // The first page holds one packet, the identification header: 0x01 "vorbis", version, channels, rate.
    unsigned char head[27 + 255 + 30];
    const size_t got = readAt(head, sizeof head, 0);
    if (got < 28 || std::memcmp(head, "OggS", 4) != 0) return false;
    // Byte 26 counts the segment table entries, and the packet starts right after that table: with
    // one entry it starts at 28.
    const size_t packet = 27 + head[26];
    // The 16 bytes are the type byte, "vorbis", and the nine bytes of version, channels and rate
    // read below.
    if (got < packet + 16 || head[packet] != 1 || std::memcmp(head + packet + 1, "vorbis", 6) != 0) return false;
    const unsigned char* id = head + packet + 7;
    // Little-endian. The top byte is widened first, since 128 or more shifted by 24 does not fit
    // an int.
    const uint32_t version = id[0] | (id[1] << 8) | (id[2] << 16) | (static_cast<uint32_t>(id[3]) << 24);
    const int channels = id[4];
    const uint32_t rate = id[5] | (id[6] << 8) | (id[7] << 16) | (static_cast<uint32_t>(id[8]) << 24);
    if (version != 0 || channels < 1 || rate < 1 || rate > 768000) return false;

    // The last page's granule position is the stream's length in frames. Last pages are short: the final 8 KiB
    // nearly always hold one; otherwise the final 64 KiB are searched (a page is at most 65,307 bytes).
    const long size = static_cast<long>(st.st_size);
    for (const long window : {8192L, 65536L}) {
        const long tail = std::min<long>(size, window);
        if (tail < 27) return false;
        std::vector<unsigned char> end(static_cast<size_t>(tail));
        if (readAt(end.data(), end.size(), size - tail) != end.size()) return false;
        // Counts down so that the match nearest the end wins. Starting 27 bytes before the end
        // keeps a whole page header inside the buffer: for 8192 bytes the first i is 8165.
        for (size_t i = end.size() - 27 + 1; i-- > 0;) {
            // Byte 4 is the Ogg version, which is 0; testing it also drops some chance matches of
            // "OggS" inside audio data.
            if (std::memcmp(&end[i], "OggS", 4) != 0 || end[i + 4] != 0) continue;
            uint64_t granule = 0;
            // The granule position is eight little-endian bytes at offset 6, gathered from the
            // highest down: 44 AC followed by zeros gives 0xAC44, or 44100 frames.
            for (int b = 7; b >= 0; --b) granule = (granule << 8) | end[i + 6 + static_cast<size_t>(b)];
            // All bits set means that no packet ends on this page, so it states no length.
            if (granule == ~uint64_t{0} || granule > static_cast<uint64_t>(INT64_MAX)) return false;
            info = {channels, static_cast<int>(rate), static_cast<int64_t>(granule)};
            return info.lengthFrames > 0;
        }
        // The whole file has been searched, so a larger window would read the same bytes again.
        if (tail == size) break;
    }
    return false;
}

std::unique_ptr<VorbisStream> VorbisStream::OpenFile(const std::string& path, std::string* error,
                                                     int64_t knownLengthFrames) {
    int code = 0;
    stb_vorbis* decoder = stb_vorbis_open_filename(path.c_str(), &code, nullptr);
    if (!decoder) {
        if (error) *error = ErrorText(code);
        return nullptr;
    }
    // std::make_unique cannot reach the private constructor.
    return std::unique_ptr<VorbisStream>(new VorbisStream(decoder, knownLengthFrames));
}

std::unique_ptr<VorbisStream> VorbisStream::OpenMemory(std::string_view bytes, std::string* error) {
    // stb_vorbis takes the length as an int, so a larger size would not survive the cast below.
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        if (error) *error = "too large";
        return nullptr;
    }
    int code = 0;
    stb_vorbis* decoder = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
        static_cast<int>(bytes.size()), &code, nullptr);
    if (!decoder) {
        if (error) *error = ErrorText(code);
        return nullptr;
    }
    return std::unique_ptr<VorbisStream>(new VorbisStream(decoder, -1));
}

int VorbisStream::Read(float* out, int frames, int outChannels) {
    if (frames <= 0) return 0;
    // The decoder wants the buffer size in floats but returns frames: 512 stereo frames are passed
    // as 1024.
    int got = stb_vorbis_get_samples_float_interleaved(decoder_, outChannels, out, frames * outChannels);
    if (got > 0 && channels_ == 1 && outChannels == 2) {
        // The decoder leaves the second channel silent for mono sources.
        for (int i = 0; i < got; ++i) out[i * 2 + 1] = out[i * 2];
    }
    return std::max(got, 0);
}

bool VorbisStream::Seek(int64_t frame) {
    // The decoder's seek takes an unsigned int, so a frame beyond that range is refused rather
    // than wrapped to a wrong place.
    if (frame < 0 || frame > UINT_MAX) return false;
    if (frame == 0) return stb_vorbis_seek_start(decoder_) != 0;
    return stb_vorbis_seek(decoder_, static_cast<unsigned int>(frame)) != 0;
}

}  // namespace engine
