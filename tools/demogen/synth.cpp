// The instrument voices, filters, the wrapping stereo bus and its reverb.
#include "demogen/synth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace demogen {

namespace {

constexpr double kTau = 6.283185307179586;
constexpr float kRate = float(kSoundRate);

// At least one frame, so Envelope can divide by the result even for a time of zero.
int Frames(float seconds) { return std::max(1, int(seconds * kRate)); }

// One cycle of a soft sawtooth (harmonics falling faster than 1/n) for the wavetable voices.
const std::array<float, 2048>& WarmWave() {
  // Built on the first call and then shared by all oscillators, which only read it.
  static const std::array<float, 2048> table = [] {
    std::array<float, 2048> t{};
    for (size_t i = 0; i < t.size(); ++i) {
      double x = kTau * double(i) / double(t.size()), v = 0;
      for (int n = 1; n <= 12; ++n) v += std::sin(x * n) / (n * (1.0 + 0.15 * n));
      t[i] = float(v * 0.75);
    }
    return t;
  }();
  return table;
}

// A wavetable oscillator; phase in cycles.
struct Oscillator {
  // Stays from 0 up to 1, because Next drops the whole cycles after each step. Voices may set it
  // beforehand to start elsewhere in the wave.
  double phase = 0;
  float Next(double hz) {
    const auto& t = WarmWave();
    double p = phase * double(t.size());
    // Blends two neighbouring entries: phase 0.3 gives p = 614.4, so entry 614 plus 0.4 of the way
    // to 615. The last entry blends with the first, which closes the cycle.
    size_t i = size_t(p) % t.size();
    float frac = float(p - std::floor(p));
    float v = t[i] + (t[(i + 1) % t.size()] - t[i]) * frac;
    phase += hz / double(kRate);
    phase -= std::floor(phase);
    return v;
  }
};

// Attack, then sustain until the note's end, then an exponential release.
float Gate(float t, float seconds, float attack, float release) {
  // An attack of zero means full level from the first sample and must not reach the division.
  float a = attack > 0 ? std::min(1.0f, t / attack) : 1.0f;
  // The release still multiplies by the attack level, so a note that ends during its attack goes
  // on without a jump. After one release time about 37% is left.
  return t < seconds ? a : a * std::exp(-(t - seconds) / release);
}

float Noise(Random& random) { return random.Uniform() * 2 - 1; }

}  // namespace

// Note 69 is 440 Hz and twelve notes double it, so 81 gives 880 and 57 gives 220.
float MidiToHz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

void LowPass(Mono& s, float hz) {
  // The share of the gap to the input that y closes per sample: at 1600 Hz about 0.37. y starts
  // from zero on each call, so a sound has to be filtered whole, not in pieces.
  float k = 1.0f - std::exp(-float(kTau) * hz / kRate), y = 0;
  for (float& v : s) v = y += k * (v - y);
}

void HighPass(Mono& s, float hz) {
  float k = 1.0f - std::exp(-float(kTau) * hz / kRate), low = 0;
  for (float& v : s) {
    // Tracks the low part as LowPass does, then takes it away, leaving what changes faster.
    low += k * (v - low);
    v -= low;
  }
}

void Envelope(Mono& s, float attack, float release) {
  const int a = Frames(attack), r = Frames(release), n = int(s.size());
  for (int i = 0; i < n; ++i) {
    // The smaller of the two ramps wins, so a buffer shorter than attack plus release peaks where
    // they cross. The first sample becomes 0 and the last 1/r.
    float g = std::min(1.0f, float(i) / float(a));
    g = std::min(g, float(n - i) / float(r));
    s[size_t(i)] *= std::max(0.0f, g);
  }
}

Mono EPiano(float hz, float seconds, float velocity) {
  Mono out(size_t(Frames(seconds + 1.0f)));
  // Low notes ring longer: the decay time is about 1.42 s at 220 Hz and 0.80 s at 880 Hz.
  const float decay = 0.6f + 180.0f / hz;
  for (size_t i = 0; i < out.size(); ++i) {
    float t = float(i) / kRate;
    double w = kTau * hz * t;
    // The depth of the phase modulation sets the brightness. It grows with velocity, so hard notes
    // are brighter as well as louder, and it dies away faster than the body at most pitches.
    float index = (0.3f + 1.6f * velocity) * std::exp(-t / 0.35f);
    float body = float(std::sin(w + index * std::sin(w)));
    float tine = 0.18f * float(std::sin(w * 4)) * std::exp(-t / 0.08f);
    float env = std::min(1.0f, t / 0.004f) * std::exp(-t / decay) * Gate(t, seconds, 0, 0.18f);
    out[i] = (body + tine) * env * velocity;
  }
  return out;
}

Mono Bell(float hz, float seconds, float velocity) {
  Mono out(size_t(Frames(seconds + 1.6f)));
  for (size_t i = 0; i < out.size(); ++i) {
    float t = float(i) / kRate;
    double w = kTau * hz * t;
    float index = 2.4f * std::exp(-t / 0.5f);
    float env = std::min(1.0f, t / 0.002f) * std::exp(-t / 1.4f) * Gate(t, seconds, 0, 0.6f);
    // The modulator runs at 3.5 times the note, which puts partials between the whole multiples
    // and gives the metallic ring.
    out[i] = float(std::sin(w + index * std::sin(w * 3.5))) * env * velocity;
  }
  return out;
}

Mono Pad(float hz, float seconds, float velocity) {
  Mono out(size_t(Frames(seconds + 0.9f)));
  Oscillator a, b, c;
  // Separate starting points keep the three waves from beginning in step and piling up their
  // peaks.
  b.phase = 0.33, c.phase = 0.66;
  for (size_t i = 0; i < out.size(); ++i) {
    float t = float(i) / kRate;
    // The first two are detuned by 0.4% each way; at 440 Hz they lie 3.52 Hz apart and beat
    // slowly. The third adds the octave at half strength.
    float v = a.Next(hz * 0.996) + b.Next(hz * 1.004) + 0.5f * c.Next(hz * 2.002);
    float swell = 1.0f + 0.08f * std::sin(float(kTau) * 0.3f * t);
    out[i] = v * 0.3f * swell * Gate(t, seconds, 0.45f, 0.35f) * velocity;
  }
  LowPass(out, 1600);
  return out;
}

Mono Strings(float hz, float seconds, float velocity) {
  Mono out(size_t(Frames(seconds + 0.7f)));
  Oscillator a, b;
  b.phase = 0.5;
  for (size_t i = 0; i < out.size(); ++i) {
    float t = float(i) / kRate;
    // The vibrato fades in over 0.4 s, so the start of the note stays steady.
    double vib = 1.0 + 0.003 * std::sin(kTau * 5.3 * t) * std::min(1.0f, t / 0.4f);
    float v = a.Next(hz * vib * 0.998) + b.Next(hz * vib * 1.002);
    out[i] = v * 0.4f * Gate(t, seconds, 0.22f, 0.3f) * velocity;
  }
  LowPass(out, 2600);
  return out;
}

Mono Flute(float hz, float seconds, float velocity, float breath) {
  Mono out(size_t(Frames(seconds + 0.3f)));
  // Seeded from the pitch, so the same note gets the same breath noise on every run, without a
  // generator from the caller.
  Random random(uint64_t(hz * 1000));
  float air = 0;
  double phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    float t = float(i) / kRate;
    double vib = 1.0 + 0.006 * std::sin(kTau * 5.0 * t) * std::clamp((t - 0.18f) / 0.3f, 0.0f, 1.0f);
    // Phase is summed step by step because the frequency moves; multiplying a changing frequency
    // by t would make the vibrato swing wider as the note goes on.
    phase += kTau * hz * vib / kRate;
    float tone = float(std::sin(phase) + 0.22 * std::sin(2 * phase) + 0.07 * std::sin(3 * phase));
    air += 0.25f * (Noise(random) - air);
    // For the first few hundredths of a second the breath noise is strong and the tone is held
    // back, by 30% at the very start.
    float chiff = std::exp(-t / 0.03f);
    float env = Gate(t, seconds, 0.045f, 0.08f);
    out[i] = (tone * (1 - 0.3f * chiff) + air * (breath + chiff * 0.6f)) * env * velocity * 0.6f;
  }
  return out;
}

Mono Pluck(float hz, float seconds, float velocity, Random& random) {
  Mono out(size_t(Frames(seconds + 0.9f)));
  // One period of the note in samples, cut to a whole number: 440 Hz gives 50. The minimum of 2
  // leaves each entry a different neighbour to average with.
  const int period = std::max(2, int(kRate / hz));
  Mono line(static_cast<size_t>(period));
  for (float& v : line) v = Noise(random);
  LowPass(line, 3000);
  size_t at = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    float t = float(i) / kRate;
    float current = line[at], next = line[(at + 1) % line.size()];
    // Each pass averages neighbours and loses a little, so the noise settles into a tone whose
    // high partials die first. The old value must be read before this write, since it is the
    // output.
    line[at] = 0.5f * (current + next) * 0.996f;
    at = (at + 1) % line.size();
    out[i] = current * velocity * Gate(t, seconds, 0, 0.12f);
  }
  return out;
}

Mono Bass(float hz, float seconds, float velocity) {
  Mono out(size_t(Frames(seconds + 0.2f)));
  Oscillator osc;
  for (size_t i = 0; i < out.size(); ++i) {
    float t = float(i) / kRate;
    float v = 0.6f * osc.Next(hz) + 0.7f * float(std::sin(kTau * hz * t));
    // Falls from full level to a sustained 65%, so long notes hold under the music until the gate
    // closes.
    float env = (0.65f + 0.35f * std::exp(-t / 0.25f)) * Gate(t, seconds, 0.006f, 0.06f);
    out[i] = v * env * velocity;
  }
  LowPass(out, 900);
  return out;
}

Mono Kick(float velocity) {
  Mono out(size_t(Frames(0.45f)));
  double phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    float t = float(i) / kRate;
    // The pitch drops from 140 Hz towards 45 Hz, summed into the phase so the sweep stays smooth.
    phase += kTau * (45.0 + 95.0 * std::exp(-t / 0.035f)) / kRate;
    out[i] = float(std::sin(phase)) * std::exp(-t / 0.22f) * velocity;
  }
  return out;
}

Mono Clap(float velocity, Random& random) {
  Mono out(size_t(Frames(0.3f)));
  for (size_t i = 0; i < out.size(); ++i) {
    float t = float(i) / kRate;
    float bursts = 0;
    for (int k = 0; k < 3; ++k) {
      float u = t - float(k) * 0.011f;
      // Bursts start at 0, 11 and 22 ms; the first two are brief and the third carries the tail.
      // Before its start a burst is skipped, as a negative u would make the exponential exceed 1.
      if (u >= 0) bursts += std::exp(-u / (k == 2 ? 0.09f : 0.006f));
    }
    out[i] = Noise(random) * bursts * velocity * 0.6f;
  }
  HighPass(out, 900);
  LowPass(out, 3500);
  return out;
}

Mono HiHat(float velocity, Random& random) {
  Mono out(size_t(Frames(0.09f)));
  // Noise comes from the caller's generator, so repeated hits differ, and a change in the order of
  // drum calls changes the sounds that follow.
  for (size_t i = 0; i < out.size(); ++i) out[i] = Noise(random) * std::exp(-float(i) / kRate / 0.025f) * velocity;
  HighPass(out, 6500);
  return out;
}

Mono Shaker(float velocity, Random& random) {
  Mono out(size_t(Frames(0.12f)));
  for (size_t i = 0; i < out.size(); ++i) {
    float t = float(i) / kRate;
    out[i] = Noise(random) * std::min(1.0f, t / 0.015f) * std::exp(-t / 0.04f) * velocity;
  }
  HighPass(out, 4500);
  return out;
}

Mono Taiko(float velocity, Random& random) {
  Mono out(size_t(Frames(0.7f)));
  double phase = 0;
  float thump = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    float t = float(i) / kRate;
    phase += kTau * (52.0 + 30.0 * std::exp(-t / 0.05f)) / kRate;
    // Smoothing leaves only the low part of the noise, and weakens it, hence the gain of 2.5
    // below.
    thump += 0.08f * (Noise(random) - thump);
    out[i] = (float(std::sin(phase)) * std::exp(-t / 0.3f) + thump * 2.5f * std::exp(-t / 0.05f)) * velocity;
  }
  return out;
}

Mono WoodBlock(float velocity) {
  Mono out(size_t(Frames(0.12f)));
  for (size_t i = 0; i < out.size(); ++i) {
    float t = float(i) / kRate;
    out[i] = float(std::sin(kTau * 880 * t) + 0.5 * std::sin(kTau * 1420 * t)) * std::exp(-t / 0.03f) * velocity;
  }
  return out;
}

void Bus::Add(const Mono& sound, int at, float gain, float pan) {
  // Maps the pan to a quarter circle, so the power stays even across it. The centre gives each
  // side about 0.997 of the gain; hard left gives 1.41 on the left and nothing on the right.
  const float angle = (std::clamp(pan, -1.0f, 1.0f) + 1) * 0.25f * float(kTau) / 2;
  const float gl = std::cos(angle) * gain * 1.41f, gr = std::sin(angle) * gain * 1.41f;
  const int n = frames();
  for (size_t i = 0; i < sound.size(); ++i) {
    // Counted in 64 bits so the sum cannot overflow. With wrap on a bus of 1000 frames, sample 15
    // of a sound at 990 lands on frame 5; a sound longer than the bus goes round repeatedly. The
    // start frame must not be negative.
    int64_t pos = int64_t(at) + int64_t(i);
    if (wrap_) {
      pos %= n;
    } else if (pos >= n) {
      break;
    }
    left_[size_t(pos)] += sound[i] * gl;
    right_[size_t(pos)] += sound[i] * gr;
  }
}

void Bus::Reverb(float room, float mix) {
  // Four damped combs and two all-passes per side, the right side slightly longer.
  const int combs[4] = {558, 594, 638, 678}, passes[2] = {113, 139};
  // In a loop the first round only fills the delay lines with the tail of the end; the second is
  // the one kept.
  const int n = frames(), rounds = wrap_ ? 2 : 1;
  std::vector<float>* sides[2] = {&left_, &right_};
  // Held apart until both sides are done, since each side and round reads the dry signal of both
  // channels.
  std::vector<float> wet[2] = {std::vector<float>(size_t(n)), std::vector<float>(size_t(n))};
  for (int side = 0; side < 2; ++side) {
    std::vector<std::vector<float>> comb_lines, pass_lines;
    for (int c : combs) comb_lines.emplace_back(size_t(c + side * 12), 0.0f);
    for (int p : passes) pass_lines.emplace_back(size_t(p + side * 12), 0.0f);
    std::vector<size_t> comb_at(4, 0), pass_at(2, 0);
    std::vector<float> damp(4, 0.0f);
    for (int round = 0; round < rounds; ++round) {
      for (int i = 0; i < n; ++i) {
        float in = ((*sides[0])[size_t(i)] + (*sides[1])[size_t(i)]) * 0.5f * 0.3f;
        float out = 0;
        for (int k = 0; k < 4; ++k) {
          auto& line = comb_lines[size_t(k)];
          float y = line[comb_at[size_t(k)]];
          // Smooths what is fed back, so high frequencies fade sooner with each echo. The
          // smoothing has unit gain at low frequencies, so room must stay below 1 for the echoes
          // to die out.
          damp[size_t(k)] = y * 0.6f + damp[size_t(k)] * 0.4f;
          line[comb_at[size_t(k)]] = in + damp[size_t(k)] * room;
          comb_at[size_t(k)] = (comb_at[size_t(k)] + 1) % line.size();
          out += y;
        }
        for (int k = 0; k < 2; ++k) {
          auto& line = pass_lines[size_t(k)];
          float b = line[pass_at[size_t(k)]];
          // Stores the input before out is replaced by the delayed value minus that input.
          line[pass_at[size_t(k)]] = out + b * 0.5f;
          pass_at[size_t(k)] = (pass_at[size_t(k)] + 1) % line.size();
          out = b - out;
        }
        if (round == rounds - 1) wet[side][size_t(i)] = out;
      }
    }
  }
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < n; ++i) (*sides[side])[size_t(i)] += wet[side][size_t(i)] * mix;
}

void Bus::Master(float peak) {
  // Starts just above zero so that a silent bus does not divide by zero.
  float top = 1e-6f;
  for (auto* side : {&left_, &right_}) {
    for (float& v : *side) {
      // Loud samples are pressed down more than quiet ones: 1 becomes about 0.89, 4 about 2.70.
      // The peak is measured after this, across both sides, so one common factor keeps the stereo
      // balance.
      v = v / (1.0f + std::fabs(v) * 0.12f);
      top = std::max(top, std::fabs(v));
    }
  }
  for (auto* side : {&left_, &right_})
    for (float& v : *side) v *= peak / top;
}

std::vector<float> Bus::Interleaved() const {
  std::vector<float> out(left_.size() * 2);
  // Frame 3 goes to entries 6 and 7, left first, the layout the encoders take for two channels.
  for (size_t i = 0; i < left_.size(); ++i) out[i * 2] = left_[i], out[i * 2 + 1] = right_[i];
  return out;
}

}  // namespace demogen
