// The demo's music, each piece a few bars that loop without a seam: their lengths are whole
// half-seconds (the stream's segment at its default length), and every tail that rings past
// the end is mixed into the start.
//   BGM01  title theme, D major, 80 BPM: pad, electric piano, flute
//   BGM02  everyday, F major, 120 BPM: guitar, bass, light drums, whistle
//   BGM03  evening, A minor, 60 BPM: piano, strings, bells
//   BGM04  festival, D pentatonic, 120 BPM: taiko, wood block, bells, shinobue flute
//   BGM05  ending, the title theme again at 96 BPM with strings
#include <functional>
#include <string>
#include <vector>

#include "demogen/assets.h"
#include "demogen/sound_files.h"
#include "demogen/synth.h"

namespace demogen {

namespace {

// Synthesizes five looping pieces and returns them as Ogg data under their archive paths. Each
// piece function builds a Piece, which fixes the tempo and length and owns the stereo bus, adds
// single sounds to it at positions counted in beats, and hands it to Finish for reverb, mastering
// and encoding. Notes and chords are plain tables in beats, so one theme can serve two tempos;
// Piece alone turns beats into frames and seconds. Every sound has to be added before Finish,
// which processes the bus as it then stands.
struct Note {
  float beat;    // from the start of the piece
  float length;  // in beats
  int pitch;     // MIDI note number
};

// Melodies are written bar by bar as (length, pitch) pairs; pitch 0 is a rest.
std::vector<Note> Melody(const std::vector<std::vector<std::pair<float, int>>>& bars, float beats_per_bar) {
  std::vector<Note> out;
  for (size_t b = 0; b < bars.size(); ++b) {
    // The position starts afresh from the bar number, so a bar whose lengths do not add up leaves
    // the later bars in place: with 4 beats per bar, bar 2 starts at beat 8 whatever bars 0 and 1
    // hold.
    float beat = float(b) * beats_per_bar;
    for (const auto& [length, pitch] : bars[b]) {
      // A rest adds no note but still moves the position on, so {1, 70}, {1, 0} leaves the last
      // beat of its bar without a note.
      if (pitch) out.push_back({beat, length, pitch});
      beat += length;
    }
  }
  return out;
}

// One harmony held for a stretch of beats. The bass is kept apart from the tones because the
// pieces give it its own instrument and octave. The tones must not be empty: Arpeggio takes a
// remainder by their number.
struct Chord {
  float beat, length;
  std::vector<int> tones;  // voiced around the fourth octave
  int bass;
};

class Piece {
 public:
  // Fixes the loop length from the tempo, at four beats per bar, rounded to a whole frame. At 80
  // BPM a beat lasts 0.75 s and 8 bars make 24 s; 96 BPM gives 20 s and 120 BPM 16 s. A new tempo
  // or bar count must keep the total a whole number of half-seconds.
  Piece(float bpm, int bars)
      : beat_frames_(float(kSoundRate) * 60.0f / bpm), bus_(int(beat_frames_ * 4 * float(bars) + 0.5f), true) {}
  // Rounds from the absolute beat to the nearest frame, so rounding errors do not pile up from
  // note to note.
  int At(float beat) const { return int(beat * beat_frames_ + 0.5f); }
  // Note lengths go through here, so they follow the tempo: half a beat is 0.25 s at 120 BPM and
  // 0.5 s at 60 BPM.
  float Seconds(float beats) const { return beats * beat_frames_ / float(kSoundRate); }
  Bus& bus() { return bus_; }
  void Add(const Mono& sound, float beat, float gain, float pan) { bus_.Add(sound, At(beat), gain, pan); }

 private:
  float beat_frames_;
  Bus bus_;
};

// Chord tones rising and falling in eighths, over two octaves.
void Arpeggio(Piece& piece, const Chord& chord, float gain, float pan, bool bell) {
  // Adding each tone an octave higher gives a three-tone chord six steps: {62, 66, 69} becomes 62,
  // 66, 69, 74, 78, 81, and the pattern plays 62, 69, 78, 81, 74, 78, 69, 66.
  std::vector<int> tones = chord.tones;
  for (int t : chord.tones) tones.push_back(t + 12);
  const int pattern[8] = {0, 2, 4, 5, 3, 4, 2, 1};
  // Two notes per beat: a 4-beat chord plays the pattern once, a 2-beat chord only its first four
  // notes.
  for (int i = 0; i < int(chord.length * 2); ++i) {
    // The remainder keeps the pattern inside the list for a chord of fewer than three tones.
    int pitch = tones[size_t(pattern[i % 8]) % tones.size()];
    float velocity = i % 2 ? 0.55f : 0.75f;
    Mono note = bell ? Bell(MidiToHz(float(pitch)), piece.Seconds(0.5f), velocity)
                     : EPiano(MidiToHz(float(pitch)), piece.Seconds(0.6f), velocity);
    piece.Add(note, chord.beat + float(i) * 0.5f, gain, pan);
  }
}

// Changes the piece's bus in place, so it is called once, as the last step of a piece. Reverb
// comes before Master so that the final level takes the echoes into account.
std::vector<uint8_t> Finish(Piece& piece, float room, float mix) {
  piece.bus().Reverb(room, mix);
  piece.bus().Master(0.84f);
  return EncodeOgg(piece.bus().Interleaved(), 2, kSoundRate, 0.1f);
}

// The title theme's progression and melody, shared by the title and the ending.
std::vector<Chord> ThemeChords() {
  // The nine chords cover 32 beats without a gap, the last bar being split between two. The tones
  // are arranged so that no voice moves more than four semitones from one chord to the next, also
  // from the last back to the first: {62, 66, 69} goes to {61, 64, 69}.
  return {{0, 4, {62, 66, 69}, 38},  {4, 4, {61, 64, 69}, 37},  {8, 4, {59, 62, 66}, 35},
          {12, 4, {59, 62, 67}, 43}, {16, 4, {59, 64, 67}, 40}, {20, 4, {61, 64, 69}, 45},
          {24, 4, {62, 66, 69}, 38}, {28, 2, {59, 62, 67}, 43}, {30, 2, {61, 64, 69}, 45}};
}

// Eight bars of exactly four beats, to match ThemeChords. A change in one table has to fit the
// harmony of the other, and is heard in both pieces that use them.
std::vector<Note> ThemeMelody() {
  return Melody({{{1.5f, 78}, {0.5f, 76}, {1, 74}, {1, 69}},
                 {{1.5f, 73}, {0.5f, 74}, {2, 76}},
                 {{1, 74}, {1, 71}, {1, 66}, {1, 69}},
                 {{1.5f, 71}, {0.5f, 69}, {1, 67}, {1, 66}},
                 {{1, 67}, {1, 71}, {1.5f, 76}, {0.5f, 74}},
                 {{2, 73}, {1, 69}, {0.5f, 71}, {0.5f, 73}},
                 {{1, 74}, {1, 78}, {1.5f, 81}, {0.5f, 78}},
                 {{1, 74}, {1, 71}, {1, 73}, {1, 76}}},
                4);
}

std::vector<uint8_t> TitleTheme() {
  Piece piece(80, 8);
  for (const Chord& chord : ThemeChords()) {
    for (int t : chord.tones)
      piece.Add(Pad(MidiToHz(float(t)), piece.Seconds(chord.length), 0.8f), chord.beat, 0.16f, 0);
    Arpeggio(piece, chord, 0.17f, 0.25f, false);
    // The table's bass is raised an octave here, so 38 sounds as 50. It stops at 95% of the chord,
    // just short of the next bass note.
    piece.Add(Bass(MidiToHz(float(chord.bass + 12)), piece.Seconds(chord.length * 0.95f), 0.8f), chord.beat, 0.3f, 0);
  }
  for (const Note& n : ThemeMelody())
    piece.Add(Flute(MidiToHz(float(n.pitch)), piece.Seconds(n.length * 0.95f), 0.75f, 0.05f), n.beat, 0.3f, -0.15f);
  // One high bell on every second bar, at beats 0, 8, 16 and 24.
  for (int bar = 0; bar < 8; bar += 2)
    piece.Add(Bell(MidiToHz(86), piece.Seconds(1), 0.5f), float(bar) * 4, 0.06f, 0.4f);
  return Finish(piece, 0.84f, 0.4f);
}

std::vector<uint8_t> Ending() {
  Piece piece(96, 8);
  // A fixed seed keeps the shaker's noise the same on every run.
  Random random(505);
  for (const Chord& chord : ThemeChords()) {
    for (int t : chord.tones)
      piece.Add(Strings(MidiToHz(float(t)), piece.Seconds(chord.length), 0.8f), chord.beat, 0.14f, 0);
    Arpeggio(piece, chord, 0.16f, -0.2f, false);
    piece.Add(Bass(MidiToHz(float(chord.bass + 12)), piece.Seconds(chord.length * 0.5f), 0.8f), chord.beat, 0.3f, 0);
    // The second half of each chord moves the bass up seven semitones from the first half (19 is
    // an octave plus 7): bass 38 plays 50, then 57 two beats later in a 4-beat chord.
    piece.Add(Bass(MidiToHz(float(chord.bass + 19)), piece.Seconds(chord.length * 0.4f), 0.7f),
              chord.beat + chord.length / 2, 0.26f, 0);
  }
  for (const Note& n : ThemeMelody()) {
    piece.Add(Flute(MidiToHz(float(n.pitch)), piece.Seconds(n.length * 0.95f), 0.75f, 0.04f), n.beat, 0.28f, 0.1f);
    piece.Add(Bell(MidiToHz(float(n.pitch + 12)), piece.Seconds(0.4f), 0.4f), n.beat, 0.05f, 0.3f);
  }
  // 32 beats are the 8 bars given to Piece. The kick marks each bar's first beat and the shaker
  // falls between the beats, the last one at 31.5.
  for (int beat = 0; beat < 32; ++beat) {
    if (beat % 4 == 0) piece.Add(Kick(0.7f), float(beat), 0.3f, 0);
    piece.Add(Shaker(0.4f, random), float(beat) + 0.5f, 0.1f, 0.3f);
  }
  return Finish(piece, 0.84f, 0.35f);
}

std::vector<uint8_t> Everyday() {
  Piece piece(120, 8);
  Random random(202);
  const std::vector<Chord> chords = {{0, 4, {65, 69, 72}, 41},  {4, 4, {64, 67, 72}, 48},  {8, 4, {62, 65, 69}, 38},
                                     {12, 4, {62, 65, 70}, 46}, {16, 4, {65, 69, 72}, 41}, {20, 4, {64, 67, 72}, 48},
                                     {24, 4, {62, 65, 70}, 46}, {28, 4, {64, 67, 72}, 48}};
  // Strum positions within a 4-beat chord; every chord in this piece lasts one bar. The bass below
  // uses the same positions, so both keep one rhythm.
  const float strums[4] = {0, 1.5f, 2, 3.5f};
  for (const Chord& chord : chords) {
    for (float s : strums) {
      // The strings of a strum start 0.025 beat apart, 12.5 ms at this tempo, so the chord sounds
      // brushed rather than struck at once. Tones go down an octave: {65, 69, 72} is plucked as
      // 53, 57, 60.
      for (size_t k = 0; k < chord.tones.size(); ++k)
        piece.Add(Pluck(MidiToHz(float(chord.tones[k] - 12)), piece.Seconds(0.45f), s == 0 ? 0.8f : 0.6f, random),
                  chord.beat + s + float(k) * 0.025f, 0.22f, 0.3f);
    }
    const float bass_beats[4] = {0, 1.5f, 2, 3.5f};
    // Semitones above the chord's bass: root, root, fifth, octave, so bass 41 plays 41, 41, 48,
    // 53. The notes that fall between beats (odd k) are the short ones.
    const int bass_steps[4] = {0, 0, 7, 12};
    for (int k = 0; k < 4; ++k)
      piece.Add(Bass(MidiToHz(float(chord.bass + bass_steps[k])), piece.Seconds(k % 2 ? 0.4f : 0.9f), 0.85f),
                chord.beat + bass_beats[k], 0.32f, 0);
  }
  // Kick on even beats and clap on odd ones, with the hi-hat in eighths, softer between the beats.
  for (int beat = 0; beat < 32; ++beat) {
    if (beat % 2 == 0) piece.Add(Kick(0.8f), float(beat), 0.34f, 0);
    if (beat % 2 == 1) piece.Add(Clap(0.7f, random), float(beat), 0.2f, 0.05f);
    piece.Add(HiHat(0.6f, random), float(beat), 0.12f, -0.3f);
    piece.Add(HiHat(0.35f, random), float(beat) + 0.5f, 0.12f, -0.3f);
  }
  const auto melody = Melody({{{0.5f, 72}, {0.5f, 69}, {0.5f, 72}, {1, 77}, {0.5f, 76}, {0.5f, 74}, {0.5f, 72}},
                              {{1, 76}, {0.5f, 74}, {0.5f, 72}, {2, 67}},
                              {{0.5f, 69}, {0.5f, 72}, {1, 74}, {0.5f, 77}, {0.5f, 76}, {1, 74}},
                              {{1.5f, 74}, {0.5f, 72}, {1, 70}, {1, 0}},
                              {{0.5f, 72}, {0.5f, 69}, {0.5f, 72}, {1, 77}, {0.5f, 79}, {1, 81}},
                              {{1, 79}, {0.5f, 76}, {0.5f, 72}, {1, 76}, {1, 79}},
                              {{1, 77}, {0.5f, 74}, {0.5f, 70}, {1, 74}, {1, 77}},
                              {{1.5f, 76}, {0.5f, 74}, {1, 76}, {1, 72}}},
                             4);
  // The melody is written an octave below where it sounds: 72 is played as 84.
  for (const Note& n : melody)
    piece.Add(Flute(MidiToHz(float(n.pitch + 12)), piece.Seconds(n.length * 0.85f), 0.7f, 0.02f), n.beat, 0.2f, -0.1f);
  return Finish(piece, 0.78f, 0.25f);
}

std::vector<uint8_t> Evening() {
  // At 60 BPM a beat is one second, so these 4 bars last 16 s.
  Piece piece(60, 4);
  const std::vector<Chord> chords = {
      {0, 4, {57, 60, 64}, 45}, {4, 4, {57, 60, 65}, 41}, {8, 4, {55, 60, 64}, 48}, {12, 4, {55, 59, 62}, 47}};
  for (const Chord& chord : chords) {
    for (int t : chord.tones)
      piece.Add(Strings(MidiToHz(float(t)), piece.Seconds(chord.length), 0.75f), chord.beat, 0.13f, -0.1f);
    Arpeggio(piece, chord, 0.2f, 0.2f, false);
    piece.Add(Bass(MidiToHz(float(chord.bass)), piece.Seconds(chord.length * 0.95f), 0.7f), chord.beat, 0.3f, 0);
  }
  const auto melody = Melody({{{2, 76}, {1, 72}, {1, 71}},
                              {{2, 69}, {1, 72}, {1, 77}},
                              {{1.5f, 76}, {0.5f, 74}, {1, 72}, {1, 67}},
                              {{2, 71}, {1, 74}, {1, 79}}},
                             4);
  for (const Note& n : melody)
    piece.Add(Bell(MidiToHz(float(n.pitch)), piece.Seconds(n.length), 0.7f), n.beat, 0.17f, -0.25f);
  return Finish(piece, 0.86f, 0.45f);
}

std::vector<uint8_t> Festival() {
  Piece piece(120, 8);
  Random random(404);
  for (int bar = 0; bar < 8; ++bar) {
    float b = float(bar) * 4;
    // A held D and A (50 and 57) over a low D repeat in every bar. With no chord changes, the
    // melody has to suit this one drone.
    piece.Add(Pad(MidiToHz(50), piece.Seconds(4), 0.7f), b, 0.14f, -0.2f);
    piece.Add(Pad(MidiToHz(57), piece.Seconds(4), 0.7f), b, 0.12f, 0.2f);
    piece.Add(Bass(MidiToHz(38), piece.Seconds(1.8f), 0.8f), b, 0.3f, 0);
    // Three strokes per bar, each weaker than the one before; the last, at 3.5, leads into the
    // next bar.
    piece.Add(Taiko(1.0f, random), b, 0.5f, 0);
    piece.Add(Taiko(0.7f, random), b + 2, 0.42f, 0);
    piece.Add(Taiko(0.5f, random), b + 3.5f, 0.36f, 0);
    for (int e = 0; e < 8; ++e) piece.Add(WoodBlock(e % 2 ? 0.4f : 0.7f), b + float(e) * 0.5f, 0.1f, 0.35f);
    piece.Add(Bell(MidiToHz(93), piece.Seconds(0.2f), 0.5f), b + 1.5f, 0.05f, -0.4f);
    piece.Add(Bell(MidiToHz(93), piece.Seconds(0.2f), 0.5f), b + 3.5f, 0.05f, -0.4f);
  }
  // Uses only D, E, G, A and B; a note outside these five would break the pentatonic sound.
  const auto melody = Melody({{{1, 81}, {0.5f, 83}, {0.5f, 81}, {1, 79}, {1, 76}},
                              {{1, 74}, {0.5f, 76}, {0.5f, 79}, {2, 81}},
                              {{1, 83}, {0.5f, 86}, {0.5f, 83}, {1, 81}, {1, 79}},
                              {{1.5f, 76}, {0.5f, 79}, {2, 81}},
                              {{1, 86}, {0.5f, 83}, {0.5f, 81}, {1, 79}, {1, 81}},
                              {{1, 83}, {0.5f, 81}, {0.5f, 79}, {2, 76}},
                              {{1, 74}, {1, 76}, {1, 79}, {1, 76}},
                              {{3, 74}, {1, 69}}},
                             4);
  for (const Note& n : melody)
    piece.Add(Flute(MidiToHz(float(n.pitch)), piece.Seconds(n.length * 0.9f), 0.7f, 0.12f), n.beat, 0.24f, 0.1f);
  return Finish(piece, 0.8f, 0.3f);
}

}  // namespace

// Each call builds its own Piece and, where it needs noise, its own seeded Random, so a piece can
// be changed without shifting the random numbers of another.
std::vector<Asset> MakeMusic() {
  return {{"bgm/BGM01.ogg", TitleTheme()},
          {"bgm/BGM02.ogg", Everyday()},
          {"bgm/BGM03.ogg", Evening()},
          {"bgm/BGM04.ogg", Festival()},
          {"bgm/BGM05.ogg", Ending()}};
}

}  // namespace demogen
