// The sound effects under "se/" and the interface sounds of the system archive.
//   SE_A01   the shop's door bell (also the sound dialog's effect test)
//   SE_DOOR  a sliding door
//   SE_FURIN a glass wind chime
//   SE_WIND  a gust of wind
//   SE_FIRE  a firework: the rising whistle, the burst, the crackle
//   SE_RAIN  rain, a seamless loop
//   SE_SEMI  cicadas, a seamless loop
// Loops are whole seconds long, so they join where the engine's stream segments end.
#include <cmath>
#include <string>

#include "demogen/assets.h"
#include "demogen/sound_files.h"
#include "demogen/synth.h"

namespace demogen {

namespace {

constexpr double kTau = 6.283185307179586;
constexpr float kRate = float(kSoundRate);

Mono Silence(float seconds) { return Mono(size_t(seconds * kRate), 0.0f); }

void Mix(Mono& into, const Mono& sound, float at, float gain) {
  size_t start = size_t(at * kRate);
  for (size_t i = 0; i < sound.size() && start + i < into.size(); ++i) into[start + i] += sound[i] * gain;
}

void Normalize(Mono& s, float peak) {
  float top = 1e-6f;
  for (float v : s) top = std::max(top, std::fabs(v));
  for (float& v : s) v *= peak / top;
}

// A loop made seamless: the sound is rendered a little longer and its extra tail is
// cross-faded into its start.
Mono Seamless(const Mono& longer, size_t frames) {
  Mono out(longer.begin(), longer.begin() + long(frames));
  const size_t fade = longer.size() - frames;
  for (size_t i = 0; i < fade; ++i) {
    float t = float(i) / float(fade);
    out[i] = out[i] * std::sqrt(t) + longer[frames + i] * std::sqrt(1 - t);
  }
  return out;
}

Mono DoorBell() {
  Mono out = Silence(1.4f);
  Mix(out, Bell(MidiToHz(96), 0.5f, 0.8f), 0, 0.6f);
  Mix(out, Bell(MidiToHz(100), 0.5f, 0.6f), 0.09f, 0.5f);
  Mix(out, Bell(MidiToHz(96), 0.4f, 0.4f), 0.2f, 0.35f);
  Normalize(out, 0.7f);
  return out;
}

Mono SlidingDoor(Random& random) {
  Mono out = Silence(1.0f);
  float rumble = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    float t = float(i) / kRate;
    rumble += 0.05f * (random.Uniform() * 2 - 1 - rumble);
    float rattle = 0.6f + 0.4f * float(std::sin(kTau * 23 * t));
    float env = std::min(1.0f, t / 0.05f) * (t < 0.7f ? 1.0f : std::exp(-(t - 0.7f) / 0.05f));
    out[i] = rumble * rattle * env * 6;
  }
  Mix(out, WoodBlock(0.9f), 0.72f, 0.8f);
  LowPass(out, 2500);
  Normalize(out, 0.6f);
  return out;
}

Mono WindChime() {
  Mono out = Silence(2.6f);
  const float strikes[4] = {0, 0.35f, 0.62f, 1.1f};
  const int notes[4] = {100, 103, 98, 105};
  for (int k = 0; k < 4; ++k) Mix(out, Bell(MidiToHz(float(notes[k])), 0.6f, 0.7f - 0.1f * float(k)), strikes[k], 0.5f);
  Normalize(out, 0.6f);
  return out;
}

Mono Gust(Random& random) {
  Mono out = Silence(2.8f);
  float a = 0, b = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    float t = float(i) / kRate;
    float swell = std::sin(float(kTau) / 2 * t / 2.8f);
    float hz = 300 + 900 * swell;
    float k = 1 - std::exp(-float(kTau) * hz / kRate);
    a += k * ((random.Uniform() * 2 - 1) - a);
    b += k * (a - b);
    out[i] = b * swell * swell;
  }
  Normalize(out, 0.6f);
  return out;
}

Mono Firework(Random& random) {
  Mono out = Silence(2.6f);
  double phase = 0;
  for (size_t i = 0; i < size_t(0.7f * kRate); ++i) {
    float t = float(i) / kRate;
    phase += kTau * (900 + 1400 * t) / kRate;
    out[i] += float(std::sin(phase)) * 0.15f * std::min(1.0f, t / 0.1f) * (1 - t / 0.7f);
  }
  Mono boom = Silence(1.5f);
  float low = 0;
  for (size_t i = 0; i < boom.size(); ++i) {
    float t = float(i) / kRate;
    low += 0.04f * ((random.Uniform() * 2 - 1) - low);
    boom[i] = (low * 8 + float(std::sin(kTau * 55 * t))) * std::exp(-t / 0.35f);
  }
  Mix(out, boom, 0.72f, 0.9f);
  for (int k = 0; k < 40; ++k) {
    Mono crack = HiHat(random.Range(0.3f, 1.0f), random);
    Mix(out, crack, 1.0f + random.Range(0, 1.3f), 0.4f);
  }
  Normalize(out, 0.75f);
  return out;
}

Mono Rain(Random& random) {
  const size_t frames = size_t(4 * kRate);
  Mono longer = Silence(4.3f);
  float a = 0;
  for (float& v : longer) {
    a += 0.3f * ((random.Uniform() * 2 - 1) - a);
    v = a * 0.5f;
  }
  HighPass(longer, 400);
  for (int k = 0; k < 260; ++k) {
    Mono drop = HiHat(random.Range(0.2f, 0.8f), random);
    LowPass(drop, random.Range(1500, 5000));
    Mix(longer, drop, random.Range(0, 4.25f), 0.7f);
  }
  Mono out = Seamless(longer, frames);
  Normalize(out, 0.5f);
  return out;
}

Mono Cicadas(Random& random) {
  const size_t frames = size_t(4 * kRate);
  Mono longer = Silence(4.3f);
  // A few insects singing "miin" at their own pitch and pace.
  for (int bug = 0; bug < 3; ++bug) {
    float hz = random.Range(3800, 5200), rate = random.Range(5.5f, 8.0f), offset = random.Range(0, 1);
    double phase = 0;
    for (size_t i = 0; i < longer.size(); ++i) {
      float t = float(i) / kRate;
      phase += kTau * hz * (1 + 0.01 * std::sin(kTau * rate * t)) / kRate;
      float pulse = 0.5f + 0.5f * float(std::sin(kTau * (rate * 6) * t));
      float swell = 0.55f + 0.45f * float(std::sin(kTau * (0.5 + 0.25 * bug) * (t + offset)));
      longer[i] += float(std::sin(phase)) * pulse * swell * 0.3f;
    }
  }
  Mono out = Seamless(longer, frames);
  Normalize(out, 0.4f);
  return out;
}

// A short click with a pitch: the interface sounds.
Mono Click(float hz, float seconds) {
  Mono out = Silence(seconds);
  for (size_t i = 0; i < out.size(); ++i) {
    float t = float(i) / kRate;
    out[i] = float(std::sin(kTau * hz * t) + 0.3 * std::sin(kTau * hz * 2 * t)) * std::exp(-t / (seconds * 0.3f));
  }
  Envelope(out, 0.002f, 0.01f);
  Normalize(out, 0.5f);
  return out;
}

Asset Ogg(const std::string& name, const Mono& sound) {
  return Asset{"se/" + name + ".ogg", EncodeOgg(sound, 1, kSoundRate, 0.1f)};
}

}  // namespace

std::vector<Asset> MakeEffects() {
  Random random(909);
  return {Ogg("SE_A01", DoorBell()),      Ogg("SE_DOOR", SlidingDoor(random)), Ogg("SE_FURIN", WindChime()),
          Ogg("SE_WIND", Gust(random)),   Ogg("SE_FIRE", Firework(random)),    Ogg("SE_RAIN", Rain(random)),
          Ogg("SE_SEMI", Cicadas(random))};
}

std::vector<Asset> MakeInterfaceSounds() {
  return {{"SUBMIT.WAV", EncodeWav(Click(1320, 0.07f), 1, kSoundRate)},
          {"CANCEL.WAV", EncodeWav(Click(660, 0.09f), 1, kSoundRate)}};
}

}  // namespace demogen
