/*
 * Checks how AudioClip turns WAV and Ogg Vorbis data into interleaved float frames for the mixer,
 * and what remains when that data is bad, missing or cut short. WAV input is built in memory by
 * MakeWav; valid Ogg input is a tone file plus the game's own audio content. Clips come in through
 * FromMemory, LoadFile or Load, and the Load test also swaps the global content path and clears
 * the shared asset cache around its work. LogCapture counts messages, so the point where it is
 * created decides which step has to have logged them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSourceState.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/audio/VorbisStream.h"
#include "engine/audio/WavBytes.h"

using namespace engine;
using testaudio::MakeWav;
using testaudio::WavEncoding;

namespace {
const std::string kTone = std::string(BRAMBLIX_SOURCE_DIR) + "/tests/engine/audio/data/tone.ogg";

// A scratch directory named after the running test, removed with its contents when the object
// goes. It must be created inside a test body, since current_test_info() is null outside one.
class TempDir {
public:
    TempDir() {
        path_ = std::filesystem::temp_directory_path() /
                ("bramblix-audio-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::string file = (path_ / name).string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before its path is returned.
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

struct WavCase {
    WavEncoding encoding;
    bool extensible;
    float tolerance;  // what the encoding can hold
};

class WavFormats : public ::testing::TestWithParam<WavCase> {};
}  // namespace

TEST_P(WavFormats, DecodeToTheSamplesWritten) {
    const WavCase& c = GetParam();
    // Stereo, left and right different, with both extremes.
    const std::vector<float> samples = {0.0f, 0.5f, -0.5f, 0.25f, 0.99f, -0.99f, 0.125f, -0.75f};
    auto clip = AudioClip::FromMemory("beep", MakeWav(samples, 2, 22050, c.encoding, c.extensible));
    ASSERT_TRUE(clip->loaded());
    EXPECT_EQ(clip->name(), "beep");
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 22050);
    // samples() counts frames, not single values: 8 floats over 2 channels make 4.
    EXPECT_EQ(clip->samples(), 4);
    EXPECT_FLOAT_EQ(clip->length(), 4.0f / 22050.0f);
    // Fatal on a mismatch, because the loop below indexes frames() on the assumption of 4 frames
    // times 2 channels.
    ASSERT_EQ(clip->mixChannels(), 2);
    for (size_t i = 0; i < samples.size(); ++i) EXPECT_NEAR(clip->frames()[i], samples[i], c.tolerance) << i;
}

// Each tolerance is a little over one step of its encoding: 8 bits step by 1/128, 16 bits by
// 1/32768, 24 bits by about 1.2e-7. Float32 and Float64 both hold a float exactly, so their
// tolerance is 0 and the values must be equal.
INSTANTIATE_TEST_SUITE_P(AudioClip, WavFormats,
    ::testing::Values(WavCase{WavEncoding::Pcm8, false, 1.0f / 100}, WavCase{WavEncoding::Pcm16, false, 1.0f / 30000},
        WavCase{WavEncoding::Pcm24, false, 1e-6f}, WavCase{WavEncoding::Pcm32, false, 1e-6f},
        WavCase{WavEncoding::Float32, false, 0.0f}, WavCase{WavEncoding::Float64, false, 0.0f},
        WavCase{WavEncoding::Pcm16, true, 1.0f / 30000}, WavCase{WavEncoding::Float32, true, 0.0f}));

TEST(AudioClip, MoreThanTwoChannelsKeepTheFrontPair) {
    // Four channels: the mixer gets the first two of every frame.
    const std::vector<float> samples = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
    auto clip = AudioClip::FromMemory("quad", MakeWav(samples, 4, 48000, WavEncoding::Float32));
    // channels() still reports the file's own count, while mixChannels() is the width of the data
    // behind frames(). Frame 0 gives 0.1 and 0.2, frame 1 gives 0.5 and 0.6.
    EXPECT_EQ(clip->channels(), 4);
    EXPECT_EQ(clip->samples(), 2);
    ASSERT_EQ(clip->mixChannels(), 2);
    EXPECT_EQ(std::vector<float>(clip->frames(), clip->frames() + 4), (std::vector<float>{0.1f, 0.2f, 0.5f, 0.6f}));
}

TEST(AudioClip, BadBytesAreSilenceWithOneMessage) {
    const std::string good = MakeWav({0.5f, 0.5f, 0.5f, 0.5f}, 1, 48000);
    std::string badBits = good;
    // The fmt body starts at byte 32: 12 bytes of RIFF header, a 12-byte chunk ahead of fmt, and 8
    // bytes of fmt's own chunk header. Bits per sample lie 14 bytes into the body and the channel
    // count 2 bytes in. A change to MakeWav's chunk layout would move both offsets.
    badBits[12 + 8 + 4 + 8 + 14] = 12;  // bits per sample of the fmt chunk
    std::string noData = good.substr(0, good.find("data"));
    std::string zeroChannels = good;
    zeroChannels[12 + 12 + 8 + 2] = 0;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"text", "this is not a sound"},
        {"riff header only", good.substr(0, 12)},
        {"unsupported bits", badBits},
        {"no data chunk", noData},
        {"zero channels", zeroChannels},
        {"ogg magic and garbage", std::string("OggS") + std::string(200, '\x7f')},
    };
    for (const auto& [label, bytes] : cases) {
        // A fresh capture for each case, so the count of one below belongs to this input alone.
        LogCapture log;
        // Bad input still yields a clip object, one that is not loaded and has zero length, so
        // callers need no null check here.
        auto clip = AudioClip::FromMemory("broken", bytes);
        EXPECT_FALSE(clip->loaded()) << label;
        EXPECT_EQ(clip->samples(), 0) << label;
        EXPECT_EQ(clip->length(), 0.0f) << label;
        ASSERT_EQ(log.Lines().size(), 1u) << label;
        EXPECT_TRUE(log.Contains("Audio clip could not be read: broken")) << label << ": " << log.Lines()[0].text;
    }
}

TEST(AudioClip, TruncatedDataChunkKeepsWhatIsThere) {
    std::string bytes = MakeWav({0.25f, -0.25f, 0.5f, -0.5f, 0.75f}, 1, 48000, WavEncoding::Pcm16);
    // Five 16-bit samples are 10 bytes of data, of which 7 stay. That is 3 whole samples and one
    // odd byte, which must not become a fourth.
    bytes.resize(bytes.size() - 3);  // cuts the last sample and half of the one before
    auto clip = AudioClip::FromMemory("cut", bytes);
    ASSERT_TRUE(clip->loaded());
    EXPECT_EQ(clip->samples(), 3);
}

TEST(AudioClip, LoadCachesByPathAndReportsAMissingFileOnce) {
    TempDir dir;
    dir.Write("beep.wav", MakeWav({0.1f, 0.2f, 0.3f}, 1, 44100));
    const std::string oldContent = Application::contentPath();
    Application::SetContentPath(dir.path());
    // Cleared after the path is switched, so that no clip cached under the old content folder can
    // answer the loads below.
    AssetDatabase::ClearCache();
    LogCapture log;

    auto a = AudioClip::Load("beep.wav");
    // A different spelling of the same path has to reach the same cache entry, so the comparison
    // is by pointer.
    auto b = AudioClip::Load("./beep.wav");
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a->name(), "beep");
    EXPECT_EQ(a->samples(), 3);

    auto missing = AudioClip::Load("sfx/nothing.ogg");
    // The failed load is cached as well: the second request returns the same unloaded clip and
    // adds no message, which keeps the log at one line.
    auto again = AudioClip::Load("sfx/nothing.ogg");
    EXPECT_EQ(missing.get(), again.get());
    EXPECT_FALSE(missing->loaded());
    EXPECT_EQ(missing->name(), "nothing");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("Audio clip not found: "));
    EXPECT_TRUE(log.Contains("sfx/nothing.ogg"));

    // Drops the clips cached from the temporary folder, so later tests do not meet them.
    AssetDatabase::ClearCache();
    Application::SetContentPath(oldContent);
}

TEST(AudioClip, CorruptFileOnDiskPlaysAsSilence) {
    TempDir dir;
    std::string file = dir.Write("crash.ogg", std::string("OggS") + std::string(5000, '\x01'));
    LogCapture log;
    auto clip = AudioClip::LoadFile(file);
    EXPECT_FALSE(clip->loaded());
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("Audio clip could not be read: " + file));

    Mixer mixer;
    AudioSourceState source(mixer);
    source.SetClip(clip);
    // Looping over a clip of length zero is the awkward case: there is no end to wrap at, yet
    // Render must return and the position must stay at 0.
    source.SetLoop(true);
    source.Play();
    source.PlayOneShot(clip);
    // Filled with ones, so the zeros expected below prove that Render wrote silence and did not
    // just leave the buffer alone.
    std::vector<float> out(512 * 2, 1.0f);
    mixer.Render(out.data(), 512);
    for (float s : out) ASSERT_EQ(s, 0.0f);
    EXPECT_EQ(source.timeSamples(), 0);
}

TEST(AudioClip, OggVorbisStatesItsShapeDecodedOrStreamed) {
    auto decoded = AudioClip::LoadFile(kTone, AudioClip::LoadMode::Decode);
    auto streamed = AudioClip::LoadFile(kTone, AudioClip::LoadMode::Stream);
    auto automatic = AudioClip::LoadFile(kTone);
    // The load mode may change how samples are delivered but not the reported shape: 33075 frames
    // at 22050 Hz are 1.5 seconds in all three.
    for (const auto& clip : {decoded, streamed, automatic}) {
        EXPECT_TRUE(clip->loaded());
        EXPECT_EQ(clip->name(), "tone");
        EXPECT_EQ(clip->frequency(), 22050);
        EXPECT_EQ(clip->channels(), 2);
        EXPECT_EQ(clip->samples(), 33075);
        EXPECT_FLOAT_EQ(clip->length(), 1.5f);
    }
    EXPECT_FALSE(decoded->isStreamed());
    EXPECT_TRUE(streamed->isStreamed());
    EXPECT_FALSE(automatic->isStreamed());  // short clips are decoded whole
}

// Loading reads only the Ogg headers; what they say must be what the decoder finds, and the clip decoded on first
// use must be the clip decoded at once, sample for sample. Every Ogg file of the game's content is checked.
TEST(AudioClip, HeadersAloneGiveTheDecodersShapeAndTheDeferredDecodeTheSameSamples) {
    std::vector<std::string> files = {kTone};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(BRAMBLIX_SOURCE_DIR) +
                                                                           "/content/audio")) {
        if (entry.path().extension() == ".ogg") files.push_back(entry.path().string());
    }
    // The tone alone would satisfy the loop, so this demands at least five more files and fails if
    // the content folder yields too few.
    ASSERT_GT(files.size(), 5u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        VorbisStream::Info info;
        ASSERT_TRUE(VorbisStream::Probe(file, info));
        auto stream = VorbisStream::OpenFile(file);
        ASSERT_TRUE(stream);
        EXPECT_EQ(info.channels, stream->channels());
        EXPECT_EQ(info.frequency, stream->frequency());
        EXPECT_EQ(info.lengthFrames, stream->lengthFrames());

        auto now = AudioClip::LoadFile(file, AudioClip::LoadMode::Decode);
        // The default mode picks for itself: long files come back streamed and are compared as
        // streams, the others are compared sample by sample with the clip decoded at once.
        auto later = AudioClip::LoadFile(file);
        if (later->isStreamed()) {
            // A song's stream takes its length from the clip instead of walking to the last page; it must
            // read as the stream that walked there and came back, from the start and after a seek.
            auto song = later->OpenStream();
            ASSERT_TRUE(song);
            EXPECT_EQ(song->lengthFrames(), stream->lengthFrames());
            // -1 means no seek, so the first pass reads both streams from where they opened. The
            // second pass jumps both to a third of the length.
            for (int64_t at : {int64_t{-1}, stream->lengthFrames() / 3}) {
                if (at >= 0) {
                    ASSERT_TRUE(song->Seek(at));
                    ASSERT_TRUE(stream->Seek(at));
                }
                // Both buffers start zeroed, so after a short read the unwritten tails are equal
                // and the whole vectors can be compared.
                std::vector<float> a(4096 * 2), b(4096 * 2);
                ASSERT_EQ(song->Read(a.data(), 4096, 2), stream->Read(b.data(), 4096, 2));
                EXPECT_EQ(a, b) << "from frame " << at;
            }
            continue;
        }
        ASSERT_EQ(later->samples(), now->samples());
        ASSERT_EQ(later->mixChannels(), now->mixChannels());
        const size_t n = static_cast<size_t>(now->samples()) * static_cast<size_t>(now->mixChannels());
        // samples() was already known from the headers; asking for later->frames() is what sets
        // off the deferred decode.
        EXPECT_TRUE(std::equal(now->frames(), now->frames() + n, later->frames()));
    }
}

// A file cut short between loading and the first play (a broken install, an editor saving): the clip keeps the
// length it promised, silent where the file ends, so the mixer never reads past its samples.
TEST(AudioClip, AFileCutShortAfterLoadingPlaysItsPromisedLength) {
    TempDir dir;
    std::ifstream in(kTone, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A copy is cut, never the shared tone file that other tests read.
    const std::string file = dir.Write("cut.ogg", bytes);
    auto clip = AudioClip::LoadFile(file);
    ASSERT_FALSE(clip->isStreamed());
    ASSERT_EQ(clip->samples(), 33075);
    std::filesystem::resize_file(file, 200);  // the headers' first page and little else
    // Capturing starts after the load, so the message expected below must come from the decode
    // that frames() triggers.
    LogCapture log;
    const float* frames = clip->frames();
    EXPECT_TRUE(log.Contains("Audio clip could not be read: " + file));
    // Walks the full promised length, 33075 frames times the mix channels, so the buffer has to be
    // that large even though almost nothing could be decoded.
    for (int i = 0; i < clip->samples() * clip->mixChannels(); ++i) ASSERT_EQ(frames[i], 0.0f);
}
