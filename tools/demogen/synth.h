// The instruments and studio of the demo's sounds: notes rendered into mono buffers by a
// few additive, FM, wavetable and plucked-string voices, drums from noise and sweeps, a
// stereo bus that wraps at its end (so loops join without a seam) and a reverb.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "demogen/noise.h"

namespace demogen {

constexpr int kSoundRate = 22050;

using Mono = std::vector<float>;

float MidiToHz(float note);

// Tuned instruments: one note of the given length (seconds; the sound may ring on after it).
Mono EPiano(float hz, float seconds, float velocity);
Mono Bell(float hz, float seconds, float velocity);
Mono Pad(float hz, float seconds, float velocity);
Mono Strings(float hz, float seconds, float velocity);
Mono Flute(float hz, float seconds, float velocity, float breath);
Mono Pluck(float hz, float seconds, float velocity, Random& random);
Mono Bass(float hz, float seconds, float velocity);

// Percussion.
Mono Kick(float velocity);
Mono Clap(float velocity, Random& random);
Mono HiHat(float velocity, Random& random);
Mono Shaker(float velocity, Random& random);
Mono Taiko(float velocity, Random& random);
Mono WoodBlock(float velocity);

// A stereo bus of a fixed number of frames. With wrap, what runs past the end comes in at
// the start, as it will when the sound loops.
class Bus {
 public:
  Bus(int frames, bool wrap) : left_(size_t(frames), 0.0f), right_(size_t(frames), 0.0f), wrap_(wrap) {}
  int frames() const { return int(left_.size()); }
  // Adds a mono sound at a frame, panned -1 (left) to 1 (right).
  void Add(const Mono& sound, int at, float gain, float pan);
  // A reverb of the whole bus mixed back in (for loops it runs twice around, so the tail
  // of the end is already there at the start).
  void Reverb(float room, float mix);
  // Gentle saturation, then scaled so the loudest sample is at peak.
  void Master(float peak);
  // Interleaved stereo samples.
  std::vector<float> Interleaved() const;
  const std::vector<float>& left() const { return left_; }

 private:
  std::vector<float> left_, right_;
  bool wrap_;
};

// A one-pole low-pass filter run over a buffer (cutoff in Hz).
void LowPass(Mono& samples, float hz);
void HighPass(Mono& samples, float hz);
// Multiplies by a linear attack and release envelope.
void Envelope(Mono& samples, float attack, float release);

}  // namespace demogen
