/*
 * Builds five songs as audio, each in a function that writes its score as text patterns and
 * returns the rendered AudioBuffer. Small preset functions fill in an Instrument, and Track wraps
 * one with its gain, pan and effect amounts. Inside a song, AddTrack returns the int by which
 * later calls name the track, so tracks must be added before their parts are written, and Render
 * comes last because its result is what the function returns. The songs share no state.
 * SongRecipes hands out a table of function pointers, so nothing is rendered until a caller runs
 * an entry's make.
 */
#include "Songs.h"

#include "Song.h"

namespace audiogen {
namespace {

// ---- instrument presets ----

Instrument PluckArp(double brightness, double ring)
{
    // Each preset sets a few fields and leaves the rest as Instrument itself starts them, so a
    // change to those starting values can reach the presets in this file.
    Instrument i;
    i.voice = Voice::Pluck;
    i.brightness = brightness;
    i.ring = ring;
    i.env = {0.001, 0.1, 1.0, 0.12};
    return i;
}

// The first env value, 0.35 against 0.001 for the pluck, makes a slow swell. That is why the songs
// give pads a single x:16 stroke per bar: shorter strokes would end before the sound had opened
// up.
Instrument SoftPad(double brightness)
{
    Instrument i;
    i.voice = Voice::Pad;
    i.brightness = brightness;
    i.env = {0.35, 0.8, 0.85, 0.9};
    return i;
}

// vibratoDelay holds the wavering back so that quick notes stay straight. A one-step note at 88
// bpm lasts about 60 / 88 / 4 = 0.17 s, which is over before the 0.2 s delay has passed.
Instrument FluteLead()
{
    Instrument i;
    i.voice = Voice::Flute;
    i.env = {0.05, 0.3, 0.85, 0.18};
    i.vibrato = 0.18;
    i.vibratoRate = 5.0;
    i.vibratoDelay = 0.2;
    return i;
}

Instrument Bell(double ring)
{
    Instrument i;
    i.voice = Voice::Bell;
    i.env = {0.002, 0.5, 0.6, 0.4};
    i.ring = ring;
    return i;
}

Instrument EPiano()
{
    Instrument i;
    i.voice = Voice::EPiano;
    i.env = {0.003, 0.8, 0.5, 0.25};
    i.ring = 1.6;
    return i;
}

Instrument RoundBass(double brightness)
{
    Instrument i;
    i.voice = Voice::RoundBass;
    i.brightness = brightness;
    i.env = {0.004, 0.35, 0.55, 0.08};
    return i;
}

Instrument SynthBass(double brightness)
{
    Instrument i;
    i.voice = Voice::SynthBass;
    i.brightness = brightness;
    i.env = {0.003, 0.2, 0.7, 0.05};
    return i;
}

// vibratoRate is not set here, unlike in ChipLead, so this lead wavers at the rate Instrument
// starts with.
Instrument SquareLead(double duty, double brightness)
{
    Instrument i;
    i.voice = Voice::SquareLead;
    i.duty = duty;
    i.brightness = brightness;
    i.env = {0.004, 0.2, 0.7, 0.08};
    i.vibrato = 0.2;
    i.vibratoDelay = 0.22;
    return i;
}

Instrument ChipLead(double duty)
{
    Instrument i;
    i.voice = Voice::ChipLead;
    i.duty = duty;
    i.env = {0.002, 0.12, 0.65, 0.05};
    i.vibrato = 0.22;
    i.vibratoRate = 6.5;
    i.vibratoDelay = 0.14;
    return i;
}

Instrument Organ()
{
    Instrument i;
    i.voice = Voice::Organ;
    i.env = {0.01, 0.3, 0.85, 0.08};
    return i;
}

// No env or brightness is given: the kit selects the set of sounds, and the drum itself is named
// line by line in the patterns passed to Drums.
Instrument DrumKit(Kit kit)
{
    Instrument i;
    i.voice = Voice::Drums;
    i.kit = kit;
    return i;
}

// The numbers are positional, so order matters: gain, pan, reverb, then the two optional ones. A
// call that wants haasMs must also spell out delay, as the pads do with 0.0 before their last
// value.
TrackSettings Track(const Instrument& instrument, double gain, double pan, double reverb, double delay = 0.0,
                    double haasMs = 0.0)
{
    TrackSettings t;
    t.instrument = instrument;
    t.gain = gain;
    t.pan = pan;
    t.reverb = reverb;
    t.delay = delay;
    t.haasMs = haasMs;
    return t;
}

// ---- menu songs: unhurried, soft kit ----

AudioBuffer MenuMeadow()
{
    // F major, 88 bpm: a flute tune over a rolling plucked arpeggio.
    Song song(88.0, 16, 0.54);
    // Sixteen names for sixteen bars. The ninth, Bb, is where the second tune and the fuller drums
    // come in at bar 8, counting bars from 0.
    song.SetChords(0, "F C Dm Bb F C Bb C  Bb C Am Dm Gm C F C7");
    const int arp = song.AddTrack(Track(PluckArp(0.45, 1.3), 0.3, -0.35, 0.35, 0.15));
    const int pad = song.AddTrack(Track(SoftPad(0.25), 0.2, 0.0, 0.5, 0.0, 14.0));
    const int bass = song.AddTrack(Track(RoundBass(0.3), 0.5, 0.0, 0.05));
    const int flute = song.AddTrack(Track(FluteLead(), 0.42, 0.12, 0.35, 0.22));
    const int bell = song.AddTrack(Track(Bell(1.0), 0.26, 0.4, 0.4, 0.2));
    const int drums = song.AddTrack(Track(DrumKit(Kit::Soft), 0.4, 0.0, 0.12));

    // The numbers are scale degrees above the chord's root, not fixed pitches, so one pattern can
    // follow every chord change: 8 is the octave and 10 the third above it.
    song.Degrees(arp, 0, 16, "1 5 8 10 12 10 8 5", 53, 0.7);
    song.Comp(pad, 0, 16, "x:16", 57, 0.55);
    // After the colon comes a length in steps, sixteen to the bar: 6 + 2 + 4 + 2 + 2 = 16. Keep
    // that sum when editing, or the pattern drifts against the bar lines.
    song.Degrees(bass, 0, 16, "1:6 1:2 5:4 8:2 5:2", 36, 0.8);

    // Each token is a note name with its octave and a length in steps, "-" is a rest and "|" marks
    // a bar line. The first bar adds up to 3 + 1 + 2 + 2 + 4 + 4 = 16, and there are eight bars,
    // which is why the next tune starts at bar 8.
    const std::string a =
        "A4:3 G4:1 F4:2 A4:2 C5:4 A4:4 | G4:3 F4:1 E4:2 G4:2 C5:6 -:2 | F4:3 E4:1 D4:2 F4:2 A4:4 D5:4 |"
        "C5:2 Bb4:2 A4:2 G4:2 F4:4 D4:4 | A4:3 G4:1 F4:2 A4:2 C5:4 F5:4 | E5:3 D5:1 C5:2 E5:2 G5:4 E5:4 |"
        "F5:2 D5:2 Bb4:2 D5:2 C5:2 Bb4:2 A4:2 G4:2 | E4:4 G4:4 C5:6 -:2";
    const std::string b =
        "D5:6 C5:2 Bb4:4 F4:4 | E5:6 D5:2 C5:4 G4:4 | E5:3 D5:1 C5:2 A4:2 E5:4 C5:4 | F5:3 E5:1 D5:2 A4:2 F5:4 D5:4 |"
        "Bb4:2 D5:2 G5:4 F5:2 D5:2 Bb4:4 | C5:2 E5:2 G5:4 F5:2 E5:2 D5:4 | F5:4 C5:2 A4:2 F4:8 |"
        "G4:2 A4:2 Bb4:2 C5:2 E5:4 G4:4";
    song.Melody(flute, 0, a, 0, 0.75);
    song.Melody(flute, 8, b, 0, 0.8);
    // The bell doubles the flute's second tune 12 semitones, one octave, higher and at a lower
    // level, so the flute still leads.
    song.Melody(bell, 8, b, 12, 0.5);

    // One character per step, sixteen to the bar. The kick falls on the first and ninth
    // characters, beats 1 and 3, and the rim on the fifth and thirteenth, beats 2 and 4.
    const std::vector<DrumLine> light{{drum::kKick, "x.......x......."}, {drum::kRim, "....x.......x..."},
                                      {drum::kShaker, "..x...x...x...x."}};
    const std::vector<DrumLine> fuller{{drum::kKick, "x.......x.....x."}, {drum::kRim, "....x.......x..."},
                                       {drum::kShaker, "x.x.x.x.x.x.x.x."}, {drum::kClosedHat, "..o...o...o...o."}};
    song.Drums(drums, 0, 8, light, 0.8);
    song.Drums(drums, 8, 8, fuller, 0.85);

    MixSettings mix;
    mix.reverbRoom = 0.7;
    // Measured in beats so that the echoes stay in time if the tempo changes: 0.75 beat at 88 bpm
    // is about 0.51 s.
    mix.delayBeats = 0.75;
    return song.Render(1001, mix);
}

AudioBuffer MenuWorkshop()
{
    // D major, 100 bpm, swung: electric piano chords, bells and a flute answer.
    Song song(100.0, 24, 0.6);
    // Used for bars 0 to 7 and again for 16 to 23, because the tune of the first section returns
    // there. A change here alters both.
    const std::string aChords = "Dmaj7 Bm7 Em7 A7 Dmaj7 Bm7 Gmaj7 A7";
    song.SetChords(0, aChords);
    song.SetChords(8, "Gmaj7 F#m7 Em7 A7 Gmaj7 F#m7 Em7 A7");
    song.SetChords(16, aChords);
    const int keys = song.AddTrack(Track(EPiano(), 0.34, -0.2, 0.3, 0.0, 9.0));
    const int bass = song.AddTrack(Track(RoundBass(0.2), 0.5, 0.0, 0.05));
    const int vibes = song.AddTrack(Track(Bell(1.4), 0.45, 0.25, 0.4, 0.25));
    const int flute = song.AddTrack(Track(FluteLead(), 0.36, -0.1, 0.35, 0.2));
    const int pad = song.AddTrack(Track(SoftPad(0.2), 0.12, 0.0, 0.6, 0.0, 16.0));
    const int drums = song.AddTrack(Track(DrumKit(Kit::Soft), 0.42, 0.0, 0.15));

    song.Comp(keys, 0, 24, "x:4 -:2 x:2 -:4 x:2 -:2", 62, 0.55);
    // The pad plays in bars 8 to 15 only, which sets the middle section apart from the two around
    // it.
    song.Comp(pad, 8, 8, "x:16", 57, 0.5);
    song.Degrees(bass, 0, 24, "1:4 5:4 8:4 5:2 3:2", 38, 0.8);

    const std::string a =
        "F#4:2 A4:2 C#5:4 -:2 B4:2 A4:4 | D5:2 B4:2 F#4:4 -:4 A4:2 B4:2 | D5:3 B4:1 G4:4 -:2 E4:2 G4:2 B4:2 |"
        "C#5:4 E5:4 G4:2 A4:2 -:4 | F#5:2 E5:2 C#5:4 -:2 D5:2 A4:4 | B4:3 A4:1 F#4:4 -:2 D4:2 F#4:2 A4:2 |"
        "B4:4 D5:4 F#5:4 E5:2 D5:2 | C#5:6 -:2 E4:2 G4:2 A4:2 C#5:2";
    const std::string b =
        "D5:6 B4:2 G4:4 A4:2 B4:2 | C#5:6 A4:2 F#4:4 E4:2 F#4:2 | G4:2 B4:2 D5:4 E5:2 D5:2 B4:4 |"
        "C#5:4 -:2 A4:2 G4:4 E4:4 | B4:2 D5:2 F#5:6 E5:2 D5:4 | E5:2 C#5:2 A4:6 F#4:2 A4:4 |"
        "G4:3 A4:1 B4:4 D5:4 E5:4 | C#5:6 B4:2 A4:4 -:4";
    song.Melody(vibes, 0, a, 0, 0.7);
    song.Melody(flute, 8, b, 0, 0.75);
    // When the first tune comes back the roles change: the flute takes it at its written pitch,
    // while the bells move up an octave and drop from 0.7 to 0.45.
    song.Melody(vibes, 16, a, 12, 0.45);
    song.Melody(flute, 16, a, 0, 0.7);

    const std::vector<DrumLine> brushes{{drum::kKick, "x.....x.x......."}, {drum::kRim, "....x.......x..."},
                                        {drum::kShaker, "x.o.x.o.x.o.x.o."}};
    const std::vector<DrumLine> brushesHat{{drum::kKick, "x.....x.x.....x."}, {drum::kRim, "....x.......x..."},
                                           {drum::kShaker, "x.o.x.o.x.o.x.o."}, {drum::kClosedHat, "x.x.x.x.x.x.x.x."}};
    song.Drums(drums, 0, 8, brushes, 0.75);
    song.Drums(drums, 8, 16, brushesHat, 0.8);

    MixSettings mix;
    mix.reverbRoom = 0.65;
    // At 100 bpm one beat is 0.6 s, so the echo comes after 0.9 s.
    mix.delayBeats = 1.5;
    mix.delayFeedback = 0.3;
    return song.Render(1002, mix);
}

// ---- gameplay songs: brighter, faster, full kit ----

AudioBuffer DriveSunny()
{
    // G major, 138 bpm: square lead, bouncing bass, off-beat guitar chops.
    Song song(138.0, 32, 0.5);
    // Two eight-bar halves, played twice to fill the 32 bars. Chords, tunes and drums all change
    // on the same bars: 0, 8, 16 and 24.
    const std::string aChords = "G D Em C G D C D";
    const std::string bChords = "Am D G Em C D C D";
    song.SetChords(0, aChords);
    song.SetChords(8, bChords);
    song.SetChords(16, aChords);
    song.SetChords(24, bChords);
    const int lead = song.AddTrack(Track(SquareLead(0.5, 0.5), 0.36, 0.05, 0.2, 0.18));
    const int harmony = song.AddTrack(Track(SquareLead(0.25, 0.35), 0.22, -0.35, 0.25, 0.1));
    const int chops = song.AddTrack(Track(PluckArp(0.75, 0.25), 0.3, -0.3, 0.2, 0.0, 8.0));
    const int bass = song.AddTrack(Track(SynthBass(0.45), 0.36, 0.0, 0.03));
    const int arp = song.AddTrack(Track(Bell(0.4), 0.15, 0.45, 0.3, 0.15));
    const int pad = song.AddTrack(Track(SoftPad(0.35), 0.13, 0.0, 0.4, 0.0, 12.0));
    const int drums = song.AddTrack(Track(DrumKit(Kit::Pop), 0.34, 0.0, 0.1));

    // A rest comes before each stroke, so the chops land on steps 3, 7, 11 and 15, halfway between
    // the beats.
    song.Comp(chops, 0, 32, "-:2 x:2 -:2 x:2 -:2 x:2 -:2 x:2", 60, 0.7);
    song.Comp(pad, 8, 8, "x:16", 57, 0.5);
    song.Comp(pad, 24, 8, "x:16", 57, 0.5);
    song.Degrees(bass, 0, 32, "1:2 8:2 1:2 8:2 1:2 8:2 5:2 8:2", 33, 0.8);
    song.Degrees(arp, 16, 16, "1:1 5:1 8:1 5:1 10:1 8:1 5:1 8:1 1:1 5:1 8:1 5:1 10:1 8:1 12:1 8:1", 67, 0.6);

    const std::string a =
        "D5:2 D5:2 B4:2 D5:2 G5:4 F#5:2 E5:2 | F#5:2 E5:2 D5:2 A4:2 D5:4 -:4 | E5:2 E5:2 G5:2 E5:2 B4:4 D5:2 E5:2 |"
        "E5:4 D5:2 C5:2 G4:6 -:2 | D5:2 D5:2 B4:2 D5:2 G5:4 A5:2 B5:2 | A5:2 G5:2 F#5:2 D5:2 A5:4 F#5:4 |"
        "G5:2 E5:2 C5:2 E5:2 G5:2 A5:2 G5:2 E5:2 | F#5:4 E5:2 D5:2 A4:2 B4:2 C5:2 A4:2";
    const std::string b =
        "C5:3 B4:1 A4:2 C5:2 E5:4 A5:4 | F#5:3 E5:1 D5:2 F#5:2 A5:6 -:2 | B5:2 A5:2 G5:2 D5:2 B4:2 D5:2 G5:4 |"
        "E5:2 F#5:2 G5:2 F#5:2 E5:4 B4:4 | C5:2 E5:2 G5:2 C6:2 B5:2 G5:2 E5:4 | D5:2 F#5:2 A5:2 D6:2 C6:2 A5:2 F#5:4 |"
        "G5:3 G5:1 G5:2 E5:2 C5:4 E5:4 | D5:2 -:2 D5:2 -:2 D5:2 E5:2 F#5:2 A5:2";
    // The pitch classes of the scale with C as 0, listed from the tonic: G is 7, A is 9, B is 11,
    // then C wraps round to 0.
    const std::vector<int> gMajor{7, 9, 11, 0, 2, 4, 6};
    song.Melody(lead, 0, a);
    song.Melody(lead, 8, b);
    song.Melody(lead, 16, a);
    // Harmony is given the very text the lead plays, so the two keep the same rhythm, and an edit
    // to the tune carries over to its second voice.
    song.Harmony(harmony, 16, a, gMajor, -2);
    song.Melody(lead, 24, b);
    song.Harmony(harmony, 24, b, gMajor, -2);

    const std::vector<DrumLine> groove{{drum::kKick, "x.......x.x....."}, {drum::kSnare, "....x.......x..."},
                                       {drum::kClosedHat, "X.x.X.x.X.x.X.x."}};
    const std::vector<DrumLine> drive{{drum::kKick, "x...x...x...x..."}, {drum::kSnare, "....x.......x..."},
                                      {drum::kClap, "....x.......x..."}, {drum::kClosedHat, "x.x.x.x.x.x.x.x."},
                                      {drum::kOpenHat, "..x...x...x...x."}};
    const std::vector<DrumLine> fill{{drum::kKick, "x.......x......."}, {drum::kSnare, "....x...x.x.xxxx"},
                                     {drum::kClosedHat, "x.x.x.x........."}};
    // Each section is seven bars of beat and one of fill. Section 1 starts at bar 8, plays drive
    // in bars 8 to 14 and the fill in bar 15; even sections use groove instead.
    for (int section = 0; section < 4; ++section) {
        const int start = section * 8;
        song.Drums(drums, start, 7, section % 2 == 0 ? groove : drive);
        song.Drums(drums, start + 7, 1, fill);
        // This bar already holds the beat written just above, so the song relies on a second Drums
        // call adding to a bar and not replacing it.
        song.Drums(drums, start, 1, {{drum::kCrash, "x..............."}}, 0.7);
    }

    MixSettings mix;
    mix.reverbRoom = 0.5;
    mix.reverbReturn = 0.3;
    mix.delayBeats = 0.75;
    return song.Render(1003, mix);
}

AudioBuffer DriveCanyon()
{
    // A major shuffle at 126 bpm: two rounds of a twelve-bar blues with a twangy lead, then organ.
    Song song(126.0, 24, 0.64);
    // Twelve names, one per bar of the blues form, set at bars 0 and 12 so that both rounds share
    // the same changes.
    const std::string chorus = "A A A A7 D D A A E D A E7";
    song.SetChords(0, chorus);
    song.SetChords(12, chorus);
    const int twang = song.AddTrack(Track(PluckArp(0.75, 0.9), 0.8, 0.15, 0.25, 0.25));
    const int organ = song.AddTrack(Track(Organ(), 0.38, -0.2, 0.3, 0.1));
    const int rhythm = song.AddTrack(Track(PluckArp(0.55, 0.35), 0.22, -0.4, 0.15, 0.0, 7.0));
    const int bass = song.AddTrack(Track(RoundBass(0.55), 0.38, 0.0, 0.03));
    const int drums = song.AddTrack(Track(DrumKit(Kit::Pop), 0.3, 0.0, 0.12));

    // Walks up the chord to the flat seventh and back down in eight equal notes, one bar in all.
    song.Degrees(bass, 0, 24, "1:2 3:2 5:2 6:2 b7:2 6:2 5:2 3:2", 33, 0.85);
    // The shuffle guitar: root under a fifth rocking to the sixth.
    song.Degrees(rhythm, 0, 24, "1:2 1:2 1:2 1:2 1:2 1:2 1:2 1:2", 45, 0.6);
    // Written to the same track and bars as the roots above. Both patterns have eight notes of
    // length 2, so each upper note sounds together with a root.
    song.Degrees(rhythm, 0, 24, "5:2 6:2 5:2 6:2 5:2 6:2 5:2 6:2", 45, 0.55);

    const std::string tune =
        "E5:2 E5:2 C#5:2 E5:2 A5:4 G5:2 E5:2 | F#5:2 E5:2 C#5:2 A4:2 C#5:4 -:4 | E5:2 E5:2 C#5:2 E5:2 A5:4 B5:2 C#6:2 |"
        "B5:2 A5:2 G5:2 E5:2 G5:4 -:4 | F#5:2 F#5:2 D5:2 F#5:2 A5:4 F#5:4 | G5:2 F#5:2 D5:2 A4:2 D5:6 -:2 |"
        "E5:2 E5:2 C#5:2 E5:2 A5:2 G5:2 E5:4 | C#5:2 B4:2 A4:2 E4:2 A4:6 -:2 | B4:2 E5:2 G#5:2 B5:6 A5:2 G#5:2 |"
        "A5:2 F#5:2 D5:2 F#5:2 A5:4 -:4 | C#6:2 B5:2 A5:2 E5:2 C#5:2 E5:2 A5:4 | G#5:2 -:2 G#5:2 -:2 E5:2 F#5:2 G#5:2 B5:2";
    // A major as pitch classes with C as 0. The tune also contains G natural, 7, which is not in
    // this list, so Harmony receives notes from outside the scale it is given.
    const std::vector<int> aMajor{9, 11, 1, 2, 4, 6, 8};
    song.Melody(twang, 0, tune, 0, 0.8);
    // In the second round the organ takes the tune an octave down and the plucked lead moves to a
    // quieter second voice above the same text.
    song.Melody(organ, 12, tune, -12, 0.75);
    song.Harmony(twang, 12, tune, aMajor, -2, 0.55);

    const std::vector<DrumLine> shuffle{{drum::kKick, "x.......x.x....."}, {drum::kSnare, "....x.......x..."},
                                        {drum::kClosedHat, "X.x.X.x.X.x.X.x."}};
    const std::vector<DrumLine> ride{{drum::kKick, "x.....x.x.....x."}, {drum::kSnare, "....x.......x..."},
                                     {drum::kOpenHat, "x...x...x...x..."}, {drum::kClosedHat, "..x...x...x...x."}};
    const std::vector<DrumLine> toms{{drum::kKick, "x.......x......."}, {drum::kSnare, "....x..........."},
                                     {drum::kHighTom, "........x.x....."}, {drum::kLowTom, "............x.x."}};
    // Eleven bars of beat plus one of toms make up each twelve-bar round, so the toms fall in bars
    // 11 and 23 and lead into the next round or the end.
    song.Drums(drums, 0, 11, shuffle);
    song.Drums(drums, 11, 1, toms);
    song.Drums(drums, 12, 11, ride);
    song.Drums(drums, 23, 1, toms);
    song.Drums(drums, 0, 1, {{drum::kCrash, "x..............."}}, 0.7);
    song.Drums(drums, 12, 1, {{drum::kCrash, "x..............."}}, 0.7);

    MixSettings mix;
    mix.reverbRoom = 0.55;
    mix.delayBeats = 0.5;
    mix.delayFeedback = 0.3;
    return song.Render(1004, mix);
}

AudioBuffer DriveTurbo()
{
    // B-flat major, 152 bpm, in the manner of the old sound chips: pulse leads, stepped bass, noise drums.
    Song song(152.0, 32, 0.5);
    const std::string aChords = "Bb F Gm Eb Bb F Eb F";
    const std::string bChords = "Eb F Dm Gm Eb F Cm F7";
    song.SetChords(0, aChords);
    song.SetChords(8, bChords);
    song.SetChords(16, aChords);
    song.SetChords(24, bChords);
    const int lead = song.AddTrack(Track(ChipLead(0.25), 0.36, 0.1, 0.15, 0.22));
    const int second = song.AddTrack(Track(ChipLead(0.125), 0.22, -0.35, 0.15, 0.1));
    const int arp = song.AddTrack(Track(ChipLead(0.5), 0.13, -0.2, 0.15, 0.0, 10.0));
    // There is no preset for this voice. The brace form fills Instrument's members by position, so
    // it depends on voice coming first and env second.
    const int bass = song.AddTrack(Track(Instrument{Voice::ChipBass, {0.002, 0.1, 0.9, 0.03}}, 0.3, 0.0, 0.0));
    const int drums = song.AddTrack(Track(DrumKit(Kit::Chip), 0.38, 0.0, 0.08));

    song.Degrees(bass, 0, 32, "1:2 8:2 1:2 8:2 1:2 8:2 5:2 8:2", 34, 0.9);
    // Starts at bar 4 and runs 28 bars to the end at 32, leaving the opening four bars to the
    // lead, bass and drums.
    song.Degrees(arp, 4, 28, "1:1 3:1 5:1 8:1 1:1 3:1 5:1 8:1 1:1 3:1 5:1 8:1 10:1 8:1 5:1 3:1", 58, 0.7);

    const std::string a =
        "F5:2 Bb5:2 F5:2 D5:2 Bb4:2 D5:2 F5:4 | A5:3 G5:1 F5:2 C5:2 A4:2 C5:2 F5:4 | G5:2 D5:2 Bb4:2 D5:2 G5:2 A5:2 Bb5:4 |"
        "G5:4 F5:2 Eb5:2 Bb4:6 C5:2 | D5:2 F5:2 Bb5:2 D6:2 C6:2 Bb5:2 F5:4 | C6:2 A5:2 F5:2 A5:2 C6:4 A5:4 |"
        "Bb5:2 G5:2 Eb5:2 G5:2 Bb5:2 C6:2 Bb5:2 G5:2 | A5:4 F5:2 C5:2 F5:2 G5:2 A5:2 C6:2";
    const std::string b =
        "Bb5:6 G5:2 Eb5:4 G5:4 | A5:6 F5:2 C5:4 F5:4 | F5:2 A5:2 D6:4 C6:2 A5:2 F5:4 | G5:2 Bb5:2 D6:4 C6:2 Bb5:2 G5:4 |"
        "Eb6:3 D6:1 C6:2 Bb5:2 G5:4 Eb5:4 | F5:2 A5:2 C6:4 D6:2 C6:2 A5:4 | G5:2 Eb5:2 C5:2 Eb5:2 G5:2 Bb5:2 C6:4 |"
        "A5:2 -:2 A5:2 -:2 C6:2 A5:2 F5:2 Eb5:2";
    const std::vector<int> bbMajor{10, 0, 2, 3, 5, 7, 9};
    song.Melody(lead, 0, a);
    song.Melody(lead, 8, b);
    song.Melody(lead, 16, a);
    // The second lead waits until bar 16. There it doubles the tune an octave down, and from bar
    // 24 it switches to a scale harmony, so the repeat builds up.
    song.Melody(second, 16, a, -12, 0.6);
    song.Melody(lead, 24, b);
    song.Harmony(second, 24, b, bbMajor, -2, 0.65);

    const std::vector<DrumLine> beat{{drum::kKick, "x.......x.x....."}, {drum::kSnare, "....x.......x..."},
                                     {drum::kClosedHat, "x.x.x.x.x.x.x.x."}};
    const std::vector<DrumLine> drive{{drum::kKick, "x...x...x...x..."}, {drum::kSnare, "....x.......x..."},
                                      {drum::kClosedHat, "XoxoXoxoXoxoXoxo"}};
    // The hats drop out and the snare fills the last eight steps, which clears room for the run
    // into the next section.
    const std::vector<DrumLine> fill{{drum::kKick, "x.......x......."}, {drum::kSnare, "....x...xxxxXXXX"}};
    for (int section = 0; section < 4; ++section) {
        const int start = section * 8;
        song.Drums(drums, start, 7, section % 2 == 0 ? beat : drive);
        song.Drums(drums, start + 7, 1, fill);
        song.Drums(drums, start, 1, {{drum::kCrash, "x..............."}}, 0.6);
    }

    MixSettings mix;
    mix.reverbRoom = 0.4;
    mix.reverbReturn = 0.25;
    mix.delayBeats = 0.75;
    mix.delayFeedback = 0.3;
    mix.delayReturn = 0.25;
    return song.Render(1005, mix);
}

}  // namespace

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. Each entry pairs a name with the function that renders it, and the flag is true for the
// two menu songs.
const std::vector<SongRecipe>& SongRecipes()
{
    static const std::vector<SongRecipe> recipes{
        {"menu_meadow", true, MenuMeadow},
        {"menu_workshop", true, MenuWorkshop},
        {"drive_sunny", false, DriveSunny},
        {"drive_canyon", false, DriveCanyon},
        {"drive_turbo", false, DriveTurbo},
    };
    return recipes;
}

}  // namespace audiogen
