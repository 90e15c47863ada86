/*
 * Turns an audio buffer into an Ogg Vorbis byte string, measures the peak of such a string by
 * decoding it, and writes byte strings to disk. In the encoder, samples go through libvorbis
 * analysis into packets, libogg gathers the packets into pages, and the pages are appended to the
 * result. Encoding and decoding work in memory; disk access happens in the writer alone. Failures
 * are reported as std::runtime_error.
 */
#include "OggVorbis.h"

#include <vorbis/vorbisenc.h>
#define OV_EXCLUDE_STATIC_CALLBACKS  // we read from memory, not through stdio
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "Dsp.h"

namespace audiogen {
namespace {

// 32-bit FNV-1a. The multiplication wraps modulo 2^32, and reading bytes as unsigned char gives
// the same hash whether or not plain char is signed.
uint32_t Fnv1a(const std::string& text)
{
    uint32_t h = 2166136261u;
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// unique_ptr skips its deleter for a null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// A page points into memory owned by the ogg stream and is valid until the next call on it, so it
// must be copied at once.
void AppendPage(std::string& out, const ogg_page& page)
{
    out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
}

// Reading a stream held in memory.
struct MemoryStream {
    // Not owned: the string must outlive the decoder that reads from it.
    const std::string* bytes;
    size_t pos;
};

// Follows fread's contract, with 0 meaning end of data. Capping n at the bytes left keeps pos from
// passing the end, so the subtraction cannot wrap: with 10 bytes and pos 8, a request for 4 copies
// 2.
size_t MemoryRead(void* dst, size_t size, size_t count, void* source)
{
    auto* s = static_cast<MemoryStream*>(source);
    const size_t n = std::min(size * count, s->bytes->size() - s->pos);
    std::memcpy(dst, s->bytes->data() + s->pos, n);
    s->pos += n;
    return size ? n / size : 0;
}

}  // namespace

std::string EncodeOggVorbis(const AudioBuffer& buffer, float quality, const std::string& title)
{
    std::string out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, buffer.channels(), kSampleRate, quality) != 0) {
        vorbis_info_clear(&info);
        throw std::runtime_error("vorbis encoder refused the settings");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", title.c_str());

    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // The mask clears the sign bit, so the hash fits a non-negative int.
    ogg_stream_init(&stream, static_cast<int>(Fnv1a(title) & 0x7fffffff));

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    // Vorbis requires its three header packets first and in this order: identification, comment,
    // setup.
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // Flushing forces out partly filled pages, because the first audio packet has to begin on a
    // fresh page.
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);

    const size_t total = buffer.frames();
    const size_t chunk = 1024;
    size_t pos = 0;
    bool endOfStream = false;
    // Runs until the page marked end-of-stream has been stored, not merely until the input is used
    // up, since the encoder still holds overlapping blocks then. 2500 frames go in as 1024, 1024,
    // 452 and then 0.
    while (!endOfStream) {
        const size_t n = std::min(chunk, total - pos);
        if (n == 0) {
            // Submitting zero samples tells the encoder that the input is over, which makes it
            // flag its last packet.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** in = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (int c = 0; c < buffer.channels(); ++c) {
                const auto& src = buffer.channel(c);
                for (size_t i = 0; i < n; ++i) in[c][i] = std::clamp(src[pos + i], -1.0f, 1.0f);
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            pos += n;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            // The packet argument is null because packets are fetched through the bitrate calls
            // below.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    AppendPage(out, page);
                    if (ogg_page_eos(&page)) endOfStream = true;
                }
            }
        }
    }

    // The block and the DSP state refer to the info structure, so that is released last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// Samples are read as floats, which are not clipped, so the result can be above 1.0.
double DecodedPeak(const std::string& bytes)
{
    MemoryStream source{&bytes, 0};
    OggVorbis_File vf;
    // Without a seek callback the stream is read straight through as unseekable; without a close
    // callback the memory stays with the caller.
    const ov_callbacks callbacks{MemoryRead, nullptr, nullptr, nullptr};
    if (ov_open_callbacks(&source, &vf, nullptr, 0, callbacks) != 0) throw std::runtime_error("cannot decode own stream");
    double peak = 0.0;
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        const long n = ov_read_float(&vf, &pcm, 4096, &section);
        // Negative means an error or a gap in the data, zero the end. The decoder state has no
        // destructor, so it is cleared before throwing.
        if (n < 0) {
            ov_clear(&vf);
            throw std::runtime_error("decode error in own stream");
        }
        if (n == 0) break;
        const int channels = ov_info(&vf, -1)->channels;
        for (int c = 0; c < channels; ++c)
            for (long i = 0; i < n; ++i) peak = std::max(peak, static_cast<double>(std::fabs(pcm[c][i])));
    }
    ov_clear(&vf);
    return peak;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    const std::string tmpPath = path + ".tmp";
    {
        // The inner scope closes the file before the rename. The flush brings out buffered write
        // errors while they can still stop it, leaving the old target in place.
        std::unique_ptr<std::FILE, FileCloser> file(std::fopen(tmpPath.c_str(), "wb"));
        if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() || std::fflush(file.get()) != 0)
            throw std::runtime_error("cannot write " + tmpPath);
    }
    if (std::rename(tmpPath.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot rename to " + path);
}

}  // namespace audiogen
