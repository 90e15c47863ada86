#include "engine/audio/VorbisStream.h"

#include <algorithm>
#include <climits>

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

VorbisStream::VorbisStream(stb_vorbis* decoder) : decoder_(decoder) {
    stb_vorbis_info info = stb_vorbis_get_info(decoder);
    channels_ = info.channels;
    frequency_ = static_cast<int>(info.sample_rate);
    lengthFrames_ = stb_vorbis_stream_length_in_samples(decoder);
    // Finding the length walks to the last page; come back to the start for reading.
    stb_vorbis_seek_start(decoder);
}

VorbisStream::~VorbisStream() {
    if (decoder_) stb_vorbis_close(decoder_);
}

std::unique_ptr<VorbisStream> VorbisStream::OpenFile(const std::string& path, std::string* error) {
    int code = 0;
    stb_vorbis* decoder = stb_vorbis_open_filename(path.c_str(), &code, nullptr);
    if (!decoder) {
        if (error) *error = ErrorText(code);
        return nullptr;
    }
    return std::unique_ptr<VorbisStream>(new VorbisStream(decoder));
}

std::unique_ptr<VorbisStream> VorbisStream::OpenMemory(std::string_view bytes, std::string* error) {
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
    return std::unique_ptr<VorbisStream>(new VorbisStream(decoder));
}

int VorbisStream::Read(float* out, int frames, int outChannels) {
    if (frames <= 0) return 0;
    int got = stb_vorbis_get_samples_float_interleaved(decoder_, outChannels, out, frames * outChannels);
    if (got > 0 && channels_ == 1 && outChannels == 2) {
        // The decoder leaves the second channel silent for mono sources.
        for (int i = 0; i < got; ++i) out[i * 2 + 1] = out[i * 2];
    }
    return std::max(got, 0);
}

bool VorbisStream::Seek(int64_t frame) {
    if (frame < 0 || frame > UINT_MAX) return false;
    if (frame == 0) return stb_vorbis_seek_start(decoder_) != 0;
    return stb_vorbis_seek(decoder_, static_cast<unsigned int>(frame)) != 0;
}

}  // namespace engine
