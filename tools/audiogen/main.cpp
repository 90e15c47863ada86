// audiogen: makes the game's sound effects and songs from code and writes them as Ogg Vorbis, plus the
// list the settings asset is built from. Same program, same files: every random source is seeded.
//
//   audiogen [--content DIR] [--only NAME]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "Dsp.h"
#include "OggVorbis.h"
#include "SoundEffects.h"
#include "Songs.h"

#ifndef AUDIOGEN_CONTENT_DIR
#define AUDIOGEN_CONTENT_DIR "content"
#endif

namespace {

using namespace audiogen;

// Peak levels of the written files, measured on the decoded stream.
constexpr double kEffectPeakDb = -3.0;
constexpr double kSongPeakDb = -6.0;
// Songs are brought to about the same loudness by limiting their peaks, by no more than this.
constexpr double kSongRmsDb = -17.5;
constexpr double kSongMaxDrive = 7.0;
constexpr float kQuality = 0.4f;

double ToDb(double v) { return v > 0.0 ? 20.0 * std::log10(v) : -120.0; }

void Finish(AudioBuffer& audio, double peakDb, double drive, bool loops, const std::filesystem::path& path,
            const std::string& title)
{
    if (drive < 0.0) {
        // Songs: as much drive as brings the song to the common loudness, within a limit.
        audio.NormalizePeak(peakDb);
        drive = std::clamp(kSongRmsDb - ToDb(audio.Rms()), 0.0, kSongMaxDrive);
    }
    audio.NormalizePeak(peakDb + drive);
    if (drive > 0.0) audio.Limit(peakDb, 0.002, 0.08, loops);
    if (!loops) audio.TrimSilence(-66.0);
    // Lossy coding overshoots the input's peak a little, more on dense low sounds: encode, measure the
    // decoded peak and turn the input down until the file meets its level.
    std::string bytes = EncodeOggVorbis(audio, kQuality, title);
    double decodedDb = ToDb(DecodedPeak(bytes));
    for (int attempt = 0; attempt < 6 && decodedDb > peakDb + 0.05; ++attempt) {
        audio.Scale(DbToGain(peakDb - decodedDb - 0.05));
        bytes = EncodeOggVorbis(audio, kQuality, title);
        decodedDb = ToDb(DecodedPeak(bytes));
    }
    WriteFile(path.string(), bytes);
    std::printf("%-24s %6.2f s  peak %6.1f dBFS  rms %6.1f dBFS  limited %4.1f dB  %6zu bytes\n",
                path.filename().string().c_str(), static_cast<double>(audio.frames()) / kSampleRate, decodedDb,
                ToDb(audio.Rms()), drive, bytes.size());
}

int Run(int argc, char** argv)
{
    std::filesystem::path content = AUDIOGEN_CONTENT_DIR;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--content" && i + 1 < argc) content = argv[++i];
        else if (arg == "--only" && i + 1 < argc) only = argv[++i];
        else {
            std::fprintf(stderr, "usage: audiogen [--content DIR] [--only NAME]\n");
            return 2;
        }
    }
    const std::filesystem::path audioDir = content / "audio";
    std::filesystem::create_directories(audioDir / "sfx");
    std::filesystem::create_directories(audioDir / "music");

    nlohmann::ordered_json list;
    list["sounds"] = nlohmann::ordered_json::array();
    list["menuSongs"] = nlohmann::ordered_json::array();
    list["gameplaySongs"] = nlohmann::ordered_json::array();

    for (const EffectRecipe& effect : EffectRecipes()) {
        const std::string clip = "audio/sfx/" + effect.name + ".ogg";
        list["sounds"].push_back({{"name", effect.name}, {"clip", clip}, {"volume", effect.volume}});
        if (!only.empty() && only != effect.name) continue;
        AudioBuffer audio = effect.make();
        Finish(audio, kEffectPeakDb, effect.drive, effect.loops, content / clip, effect.name);
    }
    for (const SongRecipe& song : SongRecipes()) {
        const std::string clip = "audio/music/" + song.name + ".ogg";
        list[song.menu ? "menuSongs" : "gameplaySongs"].push_back(clip);
        if (!only.empty() && only != song.name) continue;
        AudioBuffer audio = song.make();
        Finish(audio, kSongPeakDb, -1.0, true, content / clip, song.name);
    }

    std::ofstream json(audioDir / "sounds.json", std::ios::binary | std::ios::trunc);
    json << list.dump(2) << "\n";
    if (!json) throw std::runtime_error("cannot write sounds.json");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "audiogen: %s\n", e.what());
        return 1;
    }
}
