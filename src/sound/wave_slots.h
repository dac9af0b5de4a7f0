// Static wave slots: whole RIFF WAVE images kept in static buffers for short interface sounds
// ("SUBMIT.WAV", "CANCEL.WAV"), refilled by the sound thread when the device loses them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio.h"

constexpr int kWaveSlotCount = 128;
constexpr int kDuplicateSlotCount = 32;

struct WaveSlot {
  std::vector<uint8_t> image;                 // a copy of the whole RIFF image
  std::unique_ptr<plat::AudioBuffer> buffer;  // null: empty slot
};

void ClearWaveSlots();
// Empties the slot, keeps a copy of the image and makes its static buffer (none when that fails).
void LoadWaveSlot(int32_t slot, const uint8_t* image, uint32_t size);
void FreeWaveSlot(int32_t slot);
const WaveSlot* GetWaveSlot(int32_t slot);  // null outside 0..127

// Finds the format and the data chunk of a RIFF WAVE image; each place that is given is set.
// 1 when every given place was filled, else 0 (after a debug line).
int32_t ParseWave(const uint8_t* image, uint32_t size, plat::AudioFormat* format, const uint8_t** data,
                  uint32_t* data_size);
std::unique_ptr<plat::AudioBuffer> CreateStaticBuffer(plat::AudioDevice* device, const uint8_t* image, uint32_t size);
int32_t FillStaticBuffer(plat::AudioBuffer* buffer, const uint8_t* data, uint32_t size);

// The sound thread's step over the slots, under the sound lock.
void RestoreStaticSounds();
