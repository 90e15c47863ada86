/*
 * Builds a song from text patterns and mixes it to a stereo loop. The pattern methods parse their
 * text at once and append notes, timed in straight beats, to a track; Render later applies swing,
 * converts beats to seconds, plays the instruments and adds the shared effects. A track must exist
 * before notes are written to it. Chords must be set before the chord-based methods run, because
 * these look chords up while adding notes and later chord changes do not reach those notes.
 */
#include "Song.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>

#include "Reverb.h"

namespace audiogen {
namespace {

// The two constants belong together: 16 steps of 0.25 beat make the 4 beats per bar that the code
// below writes as 4.0.
constexpr int kStepsPerBar = 16;
constexpr double kBeatsPerStep = 0.25;

// Leaves pos just after the letter and its accidentals, so the caller can go on with the rest:
// "Bb7" gives 11 - 1 = 10 and stops at the 7. Adding 12 before the modulo turns Cb, which is -1,
// into 11.
int PitchClass(const std::string& s, size_t& pos)
{
    static const std::map<char, int> letters{{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
    if (pos >= s.size() || !letters.count(s[pos])) throw std::runtime_error("bad note or chord: " + s);
    int pc = letters.at(s[pos++]);
    while (pos < s.size() && (s[pos] == '#' || s[pos] == 'b')) pc += s[pos++] == '#' ? 1 : -1;
    return (pc + 12) % 12;
}

}  // namespace

int ParseNoteName(const std::string& name)
{
    // The position of a letter in this string is its semitone above C, for example F at 5 and A at
    // 9. The blanks stand for the black keys, which is why a space has to be rejected separately.
    static const std::string letters = "C D EF G A B";
    const size_t letter = name.empty() ? std::string::npos : letters.find(name[0]);
    if (letter == std::string::npos || name[0] == ' ') throw std::runtime_error("bad note: " + name);
    int midi = static_cast<int>(letter);
    size_t pos = 1;
    // Accidentals cross octaves as written: "B#3" is C4, "Cb4" is B3.
    while (pos < name.size() && (name[pos] == '#' || name[pos] == 'b')) midi += name[pos++] == '#' ? 1 : -1;
    if (pos >= name.size() || (name[pos] != '-' && !std::isdigit(static_cast<unsigned char>(name[pos]))))
        throw std::runtime_error("note without octave: " + name);
    // Octave -1 starts at MIDI 0, hence the added 1: "F#3" is 6 + 12 * 4 = 54.
    return midi + 12 * (std::atoi(name.c_str() + pos) + 1);
}

// Splits the symbol into root, quality and optional bass: "Em7/D" gives root 4, quality "m7" and
// bass 2. The quality must match a table entry exactly, otherwise it throws. Each entry has at
// least three intervals with the third (or its suspended substitute) at index 1 and the fifth at
// index 2; Degrees relies on that.
Chord ParseChord(const std::string& symbol)
{
    Chord chord;
    size_t pos = 0;
    chord.root = PitchClass(symbol, pos);
    const size_t slash = symbol.find('/');
    std::string quality = symbol.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    static const std::map<std::string, std::vector<int>> qualities{
        {"", {0, 4, 7}}, {"m", {0, 3, 7}}, {"7", {0, 4, 7, 10}}, {"maj7", {0, 4, 7, 11}}, {"m7", {0, 3, 7, 10}},
        {"sus4", {0, 5, 7}}, {"sus2", {0, 2, 7}}, {"dim", {0, 3, 6}}, {"6", {0, 4, 7, 9}}, {"add9", {0, 4, 7, 14}}};
    const auto it = qualities.find(quality);
    if (it == qualities.end()) throw std::runtime_error("unknown chord quality: " + symbol);
    chord.intervals = it->second;
    chord.bass = chord.root;
    if (slash != std::string::npos) {
        size_t bassPos = slash + 1;
        chord.bass = PitchClass(symbol, bassPos);
    }
    return chord;
}

// Two chord slots per bar, holding C major until SetChords fills them. Swing is the point within
// the beat where the off-beat eighth falls: 0.5 is straight, about 0.667 a triplet feel.
Song::Song(double bpm, int bars, double swing)
    : bpm_(bpm), bars_(bars), swing_(swing), halfBarChords_(static_cast<size_t>(bars) * 2)
{
}

void Song::SetChords(int firstBar, const std::string& symbols)
{
    std::istringstream in(symbols);
    std::string token;
    int bar = firstBar;
    while (in >> token) {
        if (bar >= bars_) throw std::runtime_error("chords past the last bar: " + symbols);
        const size_t comma = token.find(',');
        // Without a comma the whole token is parsed and fills both halves of the bar; with "F,G",
        // F covers beats 0 and 1 and G covers beats 2 and 3.
        const Chord first = ParseChord(token.substr(0, comma));
        const Chord second = comma == std::string::npos ? first : ParseChord(token.substr(comma + 1));
        halfBarChords_[static_cast<size_t>(bar) * 2] = first;
        halfBarChords_[static_cast<size_t>(bar) * 2 + 1] = second;
        ++bar;
    }
}

// The returned index is the track number the pattern methods expect. It stays valid because tracks
// are only ever appended.
int Song::AddTrack(const TrackSettings& settings)
{
    tracks_.push_back({settings, {}, {}});
    return static_cast<int>(tracks_.size()) - 1;
}

std::vector<Song::Token> Song::Tokenize(const std::string& pattern, bool checkBars)
{
    std::vector<Token> tokens;
    std::string spaced;
    // Bar lines get spaces around them, so "C4:8|D4:8" splits the same way as the spaced form.
    for (char c : pattern) {
        if (c == '|') spaced += " | ";
        else spaced += c;
    }
    std::istringstream in(spaced);
    std::string word;
    int barSteps = 0;
    // With checking on, a bar must total exactly 16 steps. An empty pattern or a bar line at
    // either end counts as a bar of 0 steps and throws, so a checked pattern has a positive
    // length; the repeat loops in Degrees and Comp need that to advance.
    auto closeBar = [&] {
        if (checkBars && barSteps != kStepsPerBar)
            throw std::runtime_error("bar of " + std::to_string(barSteps) + " steps in: " + pattern);
        barSteps = 0;
    };
    while (in >> word) {
        if (word == "|") {
            closeBar();
            continue;
        }
        const size_t colon = word.find(':');
        // atoi returns 0 for text that is not a number, so the test below also catches a malformed
        // length.
        const int steps = colon == std::string::npos ? 2 : std::atoi(word.c_str() + colon + 1);
        if (steps <= 0) throw std::runtime_error("bad length in: " + word);
        tokens.push_back({word.substr(0, colon), steps});
        barSteps += steps;
    }
    if (checkBars) closeBar();
    return tokens;
}

const Chord& Song::ChordAt(double beat) const
{
    // Each slot spans two beats: beat 5.5 gives 2.75 and so slot 2, the first half of the second
    // bar. The small addition absorbs rounding just under a boundary, and beats outside the song
    // are held to the first or last slot.
    const size_t half = std::min(halfBarChords_.size() - 1, static_cast<size_t>(std::max(0.0, beat) / 2.0 + 1e-9));
    return halfBarChords_[half];
}

double Song::Warp(double beat) const
{
    // Swing moves each off-beat eighth later and squeezes the rest of the beat to make room.
    const double whole = std::floor(beat);
    // With swing 0.6, 0.25 becomes 0.3, 0.5 becomes 0.6 and 0.75 becomes 0.8. Both formulas meet
    // at 0.5 and whole beats stay put, so for a swing between 0 and 1 the order of notes is kept.
    const double frac = beat - whole;
    const double warped = frac <= 0.5 ? frac * (swing_ / 0.5) : swing_ + (frac - 0.5) * ((1.0 - swing_) / 0.5);
    return whole + warped;
}

// A pattern may run over several bars. Rests add no note but still move the beat on; transpose is
// in semitones.
void Song::Melody(int track, int bar, const std::string& pattern, int transpose, double velocity)
{
    double beat = bar * 4.0;
    for (const Token& t : Tokenize(pattern, true)) {
        const double len = t.steps * kBeatsPerStep;
        if (t.text != "-") tracks_.at(static_cast<size_t>(track)).notes.push_back({beat, len, ParseNoteName(t.text) + transpose, velocity});
        beat += len;
    }
}

void Song::Harmony(int track, int bar, const std::string& pattern, const std::vector<int>& scale, int steps, double velocity)
{
    // The scale as rising semitones from its first note, so steps across the octave line count right.
    std::vector<int> rising(scale);
    // G major, given as 7 9 11 0 2 4 6, becomes 7 9 11 12 14 16 18.
    for (size_t k = 1; k < rising.size(); ++k)
        while (rising[k] <= rising[k - 1]) rising[k] += 12;
    double beat = bar * 4.0;
    for (const Token& t : Tokenize(pattern, true)) {
        const double len = t.steps * kBeatsPerStep;
        if (t.text != "-") {
            const int midi = ParseNoteName(t.text);
            // The search uses the scale as given, whose entries must be 0..11 to match; its index
            // is equally valid in the rising copy.
            const auto it = std::find(scale.begin(), scale.end(), midi % 12);
            int moved;
            if (it == scale.end()) {
                moved = midi + (steps < 0 ? -3 : 3);  // a note outside the scale: plain minor third
            } else {
                const int n = static_cast<int>(scale.size());
                const int idx = static_cast<int>(it - scale.begin());
                int target = idx + steps;
                // Floor, unlike integer division, rounds negative targets down, so steps below the
                // first degree land in the octave beneath. In G major with -2 steps, G4 (67) has
                // index 0 and target -2, which becomes octave -1 and index 5; the difference is 16
                // - 7 - 12 = -3, giving E4 (64).
                const int octave = static_cast<int>(std::floor(static_cast<double>(target) / n));
                target -= octave * n;
                const int diff = rising[static_cast<size_t>(target)] - rising[static_cast<size_t>(idx)] + octave * 12;
                moved = midi + diff;
            }
            tracks_.at(static_cast<size_t>(track)).notes.push_back({beat, len, moved, velocity});
        }
        beat += len;
    }
}

void Song::Degrees(int track, int firstBar, int bars, const std::string& pattern, int lowMidi, double velocity)
{
    const std::vector<Token> tokens = Tokenize(pattern, true);
    double patternBeats = 0.0;
    for (const Token& t : tokens) patternBeats += t.steps * kBeatsPerStep;
    const double endBeat = (firstBar + bars) * 4.0;
    // The pattern repeats until the range is full and its last pass is cut short: a two-bar
    // pattern over three bars plays its first bar again at the end. Notes starting before the end
    // keep their full length.
    for (double start = firstBar * 4.0; start < endBeat - 1e-9; start += patternBeats) {
        double beat = start;
        for (const Token& t : tokens) {
            const double len = t.steps * kBeatsPerStep;
            if (beat >= endBeat - 1e-9) break;
            if (t.text != "-") {
                const Chord& c = ChordAt(beat);
                const auto& iv = c.intervals;
                // These are fixed semitones above the root whatever the chord, so "6" is 9 even
                // over a minor chord. Degrees 3, 5, 7, 10, 12 and l5 take their size from the
                // chord itself; "7" falls back to the octave when the chord has three notes.
                static const std::map<std::string, int> fixed{{"2", 2}, {"4", 5}, {"6", 9}, {"b7", 10}, {"8", 12}, {"9", 14}};
                int offset;
                int base = c.root;
                // Only "1" follows a slash chord's bass. Over C/E it plays E, while "5" is still
                // G, measured from C.
                if (t.text == "1") {
                    offset = 0;
                    base = c.bass;
                } else if (t.text == "3") offset = iv[1];
                else if (t.text == "5") offset = iv[2];
                else if (t.text == "7") offset = iv.size() > 3 ? iv[3] : 12;
                else if (t.text == "10") offset = iv[1] + 12;
                else if (t.text == "12") offset = iv[2] + 12;
                else if (t.text == "l5") offset = iv[2] - 12;
                else if (fixed.count(t.text)) offset = fixed.at(t.text);
                else throw std::runtime_error("unknown degree: " + t.text);
                // Finds the first note at or above lowMidi with the wanted pitch class, so it lies
                // within lowMidi..lowMidi + 11. From 40, a C root becomes 48 and "l5" then gives
                // 43, so that degree can drop under lowMidi.
                int root = lowMidi;
                while ((root % 12) != base) ++root;
                tracks_.at(static_cast<size_t>(track)).notes.push_back({beat, len, root + offset, velocity});
            }
            beat += len;
        }
    }
}

void Song::Comp(int track, int firstBar, int bars, const std::string& rhythm, int centreMidi, double velocity)
{
    // The last voicing is stored on the track, so it carries over between calls, and the order of
    // calls affects which inversions are chosen.
    Track& tr = tracks_.at(static_cast<size_t>(track));
    const std::vector<Token> tokens = Tokenize(rhythm, true);
    double patternBeats = 0.0;
    for (const Token& t : tokens) patternBeats += t.steps * kBeatsPerStep;
    const double endBeat = (firstBar + bars) * 4.0;
    for (double start = firstBar * 4.0; start < endBeat - 1e-9; start += patternBeats) {
        double beat = start;
        for (const Token& t : tokens) {
            const double len = t.steps * kBeatsPerStep;
            if (beat >= endBeat - 1e-9) break;
            if (t.text == "x") {
                // Pick the inversion nearest the previous voicing, so chords move smoothly.
                const Chord& c = ChordAt(beat);
                std::vector<int> best;
                double bestScore = 1e9;
                const int n = static_cast<int>(c.intervals.size());
                for (int inv = 0; inv < n; ++inv) {
                    for (int octave = -1; octave <= 1; ++octave) {
                        std::vector<int> v;
                        int prev = -100;
                        // Starts the chord at interval inv and lifts later notes by octaves until
                        // they rise: C major with inv 1 gives 4, 7, 12.
                        for (int k = 0; k < n; ++k) {
                            int note = c.root + c.intervals[static_cast<size_t>((k + inv) % n)];
                            while (note <= prev) note += 12;
                            v.push_back(note);
                            prev = note;
                        }
                        // Moves the voicing by whole octaves so that its lowest note is at or less
                        // than an octave below the centre, then tries one octave either side. For
                        // centre 60, the 4, 7, 12 above becomes 52, 55, 60 at octave 0.
                        int shift = centreMidi - v[0];
                        shift = static_cast<int>(std::floor(shift / 12.0)) * 12 + octave * 12;
                        for (int& note : v) note += shift;
                        double score = 0.0;
                        // Movement is compared note by note, which needs equal sizes. The first
                        // chord, or one with a different number of notes, is judged by register
                        // alone.
                        if (tr.lastVoicing.size() == v.size()) {
                            for (size_t k = 0; k < v.size(); ++k) score += std::abs(v[k] - tr.lastVoicing[k]);
                        }
                        double mean = 0.0;
                        for (int note : v) mean += note;
                        mean /= n;
                        // Pulls the average pitch towards five semitones above the centre, so a
                        // chain of small moves cannot drift away. A first C major at centre 60
                        // picks 60, 64, 67: its mean of 63.67 is 1.33 off and scores 0.67, the
                        // lowest of the nine candidates.
                        score += 0.5 * std::fabs(mean - (centreMidi + 5));
                        if (score < bestScore) {
                            bestScore = score;
                            best = v;
                        }
                    }
                }
                tr.lastVoicing = best;
                for (int note : best) tr.notes.push_back({beat, len, note, velocity});
            } else if (t.text != "-") {
                throw std::runtime_error("rhythm token must be x or -: " + t.text);
            }
            beat += len;
        }
    }
}

void Song::Drums(int track, int firstBar, int bars, const std::vector<DrumLine>& lines, double velocity)
{
    for (const DrumLine& line : lines) {
        const int total = bars * kStepsPerBar;
        for (int step = 0; step < total; ++step) {
            // Each line repeats at its own length, so "x..." hits on each beat. The text must not
            // be empty, as its size is the divisor. Any character other than X, x or o is silent
            // but still uses up a step, including spaces and bar lines.
            const char c = line.steps[static_cast<size_t>(step) % line.steps.size()];
            double v;
            if (c == 'X') v = 1.0;
            else if (c == 'x') v = 0.8;
            else if (c == 'o') v = 0.45;
            else continue;
            tracks_.at(static_cast<size_t>(track)).notes.push_back({firstBar * 4.0 + step * kBeatsPerStep, kBeatsPerStep, line.midi, v * velocity});
        }
    }
}

// Eight bars at 120 bpm last 8 * 4 * 60 / 120 = 16 seconds. Swing does not change this, because
// whole beats are not moved.
double Song::LoopSeconds() const { return bars_ * 4.0 * 60.0 / bpm_; }
size_t Song::LoopFrames() const { return SecondsToFrames(LoopSeconds()); }

AudioBuffer Song::Render(uint64_t seed, const MixSettings& mix) const
{
    const double secondsPerBeat = 60.0 / bpm_;
    const size_t loopFrames = LoopFrames();
    const size_t total = loopFrames + SecondsToFrames(6.0);  // long enough for every release and echo
    AudioBuffer out(2, total);
    std::vector<float> reverbSend(total, 0.0f), delaySend(total, 0.0f);
    // One generator runs through all tracks in order, so the same song and seed repeat exactly,
    // but adding a hat to one track changes the random values that later notes receive.
    Rng rng(seed);
    for (const Track& tr : tracks_) {
        const TrackSettings& s = tr.settings;
        std::vector<float> mono(total, 0.0f);
        for (const Note& n : tr.notes) {
            // Both ends are warped, so a note that touches the next one still does after swing,
            // and its sounding length changes accordingly.
            const double start = Warp(n.beat) * secondsPerBeat;
            const double end = Warp(n.beat + n.length) * secondsPerBeat;
            // Hats and shakers vary a little from hit to hit, like a played part.
            double velocity = n.velocity;
            if (s.instrument.voice == Voice::Drums && (n.midi == drum::kClosedHat || n.midi == drum::kShaker))
                velocity *= 0.88 + 0.12 * rng.Uniform();
            const std::vector<float> note = s.instrument.Render(n.midi, velocity, end - start, rng);
            const size_t offset = SecondsToFrames(start);
            for (size_t i = 0; i < note.size() && offset + i < total; ++i) mono[offset + i] += note[i];
        }
        // Prints levels to stderr when the variable is set, without changing the mix. The tiny
        // constant avoids the logarithm of zero: a silent track shows -120 dB rms and -240 dB
        // peak.
        if (std::getenv("AUDIOGEN_VERBOSE")) {
            double sum = 0.0, peak = 0.0;
            for (float v : mono) {
                sum += static_cast<double>(v) * v * s.gain * s.gain;
                peak = std::max(peak, std::fabs(v * s.gain));
            }
            std::fprintf(stderr, "  track %d: rms %.1f dB peak %.1f dB\n", static_cast<int>(&tr - tracks_.data()),
                         10.0 * std::log10(sum / static_cast<double>(loopFrames) + 1e-12), 20.0 * std::log10(peak + 1e-12));
        }
        // Equal-power panning, scaled so that the centre is neutral: pan 0 gives an angle of 45
        // degrees and 0.707 * 1.414 = 1 on both sides, while hard right gives 0 and 1.414.
        const double angle = (s.pan + 1.0) * kPi * 0.25;
        const float left = static_cast<float>(s.gain * std::cos(angle) * std::sqrt(2.0));
        const float right = static_cast<float>(s.gain * std::sin(angle) * std::sqrt(2.0));
        // The right side gets zero gain here because the loop below adds it from the copy that may
        // be delayed.
        out.AddMono(mono, 0, left, 0.0f);
        std::vector<float> shifted(mono);
        const size_t haas = SecondsToFrames(s.haasMs / 1000.0);
        if (haas > 0) {
            shifted.assign(total, 0.0f);
            for (size_t i = haas; i < total; ++i) shifted[i] = mono[i - haas];
        }
        for (size_t i = 0; i < total; ++i) out.channel(1)[i] += shifted[i] * right;
        for (size_t i = 0; i < total; ++i) {
            // Sends are taken after the gain but before pan and the right-side delay, so the
            // effects receive a centred mono signal.
            reverbSend[i] += static_cast<float>(mono[i] * s.gain * s.reverb);
            delaySend[i] += static_cast<float>(mono[i] * s.gain * s.delay);
        }
    }
    // All tracks share one reverb and one delay, which is why these run after the track loop has
    // summed the sends.
    Reverb reverb(mix.reverbRoom, mix.reverbDamp);
    const AudioBuffer wet = reverb.Process(reverbSend);
    // The echo time is given in beats so that it follows the tempo: 0.75 beats at 120 bpm is 0.375
    // seconds.
    PingPongDelay delay(mix.delayBeats * secondsPerBeat, mix.delayFeedback, 3500.0);
    const AudioBuffer echo = delay.Process(delaySend);
    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < total; ++i)
            out.channel(c)[i] += static_cast<float>(wet.channel(c)[i] * mix.reverbReturn + echo.channel(c)[i] * mix.delayReturn);
    // Has to come after the effects are mixed in, so that their tails wrap onto the start of the
    // loop along with the note releases.
    out.FoldTail(loopFrames);
    return out;
}

}  // namespace audiogen
