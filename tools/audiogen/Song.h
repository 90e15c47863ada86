#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "AudioBuffer.h"
#include "Instrument.h"

namespace audiogen {

// A chord as pitch classes: the root, the bass (differs for slash chords) and the intervals above the root.
struct Chord {
    int root = 0;
    int bass = 0;
    std::vector<int> intervals{0, 4, 7};
};
// "C", "F#m", "Bb7", "Dmaj7", "Em7", "Gsus4", "Bdim", "C/E" ...
Chord ParseChord(const std::string& symbol);
// "C4" = 60, "F#3", "Bb5".
int ParseNoteName(const std::string& name);

struct TrackSettings {
    Instrument instrument;
    double gain = 0.5;
    double pan = 0.0;     // -1 left .. 1 right
    double reverb = 0.2;  // send levels
    double delay = 0.0;
    double haasMs = 0.0;  // right side delayed by this much, for width
};

struct DrumLine {
    int midi;
    // One character per sixteenth: 'X' accent, 'x' hit, 'o' ghost, '.' nothing. Repeats to fill the bars.
    std::string steps;
};

struct MixSettings {
    double reverbRoom = 0.6;
    double reverbDamp = 0.45;
    double reverbReturn = 0.35;
    double delayBeats = 0.75;
    double delayFeedback = 0.35;
    double delayReturn = 0.3;
};

// A small sequencer: 4/4 bars on a sixteenth grid, a chord per bar (or two), tracks of notes written as
// patterns. Rendered as one seamless loop of all its bars.
//
// Pattern syntax, tokens separated by spaces, each with an optional ":steps" length (default 2 = an eighth):
//   melody:   "E5:3 D5:1 C5:2 -:2 ..."  note names or "-" for a rest; "|" between bars (checked to fill 16).
//   degrees:  "1:2 5:2 8:2 l5:2"         chord tones of the bar's chord: 1 3 5 7 8 10 12, l5 (fifth below),
//                                        2 4 6 b7 9 (scale steps above the root); "-" rest.
//   rhythm:   "x:3 -:1 x:4 ..."          hits of the whole chord voicing.
class Song {
public:
    Song(double bpm, int bars, double swing = 0.5);

    // Space-separated chord symbols from `firstBar` on, one per bar; "F,G" splits a bar in halves.
    void SetChords(int firstBar, const std::string& symbols);
    int AddTrack(const TrackSettings& settings);

    void Melody(int track, int bar, const std::string& pattern, int transpose = 0, double velocity = 0.8);
    // The same line moved `steps` degrees along `scale` (pitch classes), e.g. -2 for thirds below.
    void Harmony(int track, int bar, const std::string& pattern, const std::vector<int>& scale, int steps,
                 double velocity = 0.6);
    void Degrees(int track, int firstBar, int bars, const std::string& pattern, int lowMidi, double velocity = 0.8);
    void Comp(int track, int firstBar, int bars, const std::string& rhythm, int centreMidi, double velocity = 0.6);
    void Drums(int track, int firstBar, int bars, const std::vector<DrumLine>& lines, double velocity = 0.9);

    double LoopSeconds() const;
    size_t LoopFrames() const;
    // Renders the loop (stereo) with what rings past its end folded back onto its start.
    AudioBuffer Render(uint64_t seed, const MixSettings& mix) const;

private:
    struct Note {
        double beat;
        double length;
        int midi;
        double velocity;
    };
    struct Track {
        TrackSettings settings;
        std::vector<Note> notes;
        std::vector<int> lastVoicing;
    };
    struct Token {
        std::string text;
        int steps;
    };
    static std::vector<Token> Tokenize(const std::string& pattern, bool checkBars);
    const Chord& ChordAt(double beat) const;
    double Warp(double beat) const;

    double bpm_;
    int bars_;
    double swing_;
    std::vector<Chord> halfBarChords_;
    std::vector<Track> tracks_;
};

}  // namespace audiogen
