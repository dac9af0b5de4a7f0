// Controls of the headless audio device, for tests: faults to inject, lost buffers, and a
// capture of the mixed output. The device mixes as the virtual clock moves (44100 Hz stereo),
// so play cursors advance with plat::headless::AdvanceClock and the frame steps.
#pragma once

#include <cstdint>
#include <vector>

namespace plat::headless {

struct AudioFaults {
  bool no_device = false;  // creating the device fails: the game plays silent
  bool cooperative_level = false;
  bool primary_buffer = false;
  bool primary_format = false;
  bool create_buffer = false;
  bool lock = false;
};

// Faults apply to every operation from now on; Reset() (headless.h) does not clear them,
// ResetAudio() does.
void SetAudioFaults(const AudioFaults& faults);
void ResetAudio();

// Every buffer of the live device reports itself lost until restored.
void LoseAudioBuffers();

// While on, the mixed output (interleaved stereo 16-bit at 44100 Hz) is kept.
void SetAudioCapture(bool on);
std::vector<int16_t> TakeAudioCapture();

// Mixes up to the current virtual time (every audio call does this too).
void AdvanceAudio();

}  // namespace plat::headless
