// Static wave slots and the RIFF WAVE parser.
#include "sound/wave_slots.h"

#include <algorithm>
#include <cstring>

#include "base/runtime.h"
#include "platform/byte_reader.h"
#include "sound/sound_device.h"

namespace {

// Keeps wave images in memory beside the static buffers made from them, so that a buffer the
// device loses can be filled again. LoadWaveSlot copies the image, then CreateStaticBuffer parses
// it, asks the device for a buffer of the data chunk's size and copies the samples in.
// RestoreStaticSounds repeats the parse and the copy for lost buffers. Loading and freeing take
// the sound lock themselves; clearing and restoring do not.
WaveSlot g_slots[kWaveSlotCount];
// One past the highest slot loaded since the last clear: the sound thread's step looks at no
// slot above it (a game uses a few slots at the bottom).
int32_t g_slots_used = 0;
std::unique_ptr<plat::AudioBuffer> g_duplicates[kDuplicateSlotCount];

bool ValidSlot(int32_t slot) { return slot >= 0 && slot < kWaveSlotCount; }

bool IdIs(std::span<const uint8_t> id, const char* four) {
  return id.size() == 4 && std::memcmp(id.data(), four, 4) == 0;
}

// Reads the wave format record of a "fmt " chunk; 14 to 17 bytes are zero-extended.
plat::AudioFormat ReadFormat(plat::ByteReader chunk) {
  // The zeroed bytes stand in for what a short chunk leaves out: a 16-byte chunk gives extra_size
  // 0, a 14-byte one bits_per_sample 0 as well.
  uint8_t raw[18] = {};
  chunk.Read(raw, std::min<size_t>(chunk.size(), sizeof raw));
  plat::ByteReader r(raw, sizeof raw);
  plat::AudioFormat f;
  f.format_tag = r.U16();
  f.channels = r.U16();
  f.samples_per_sec = r.U32();
  f.avg_bytes_per_sec = r.U32();
  f.block_align = r.U16();
  f.bits_per_sample = r.U16();
  f.extra_size = r.U16();
  return f;
}

}  // namespace

int32_t ParseWave(const uint8_t* image, uint32_t size, plat::AudioFormat* format, const uint8_t** data,
                  uint32_t* data_size) {
  // A failed parse may still leave one result set, such as the format when no data chunk follows,
  // so callers go by the return value.
  if (format) *format = plat::AudioFormat{0, 0, 0, 0, 0, 0, 0};
  if (data) *data = nullptr;
  if (data_size) *data_size = 0;
  bool want_format = format != nullptr, want_data = data != nullptr || data_size != nullptr;

  plat::ByteReader r(image, image ? size : 0);
  std::span<const uint8_t> riff = r.Take(4);
  uint32_t riff_size = r.U32();
  std::span<const uint8_t> wave = r.Take(4);
  if (r.ok() && IdIs(riff, "RIFF") && IdIs(wave, "WAVE")) {
    // The chunks run from offset 12 to 8 + the RIFF size, and never past the image.
    uint64_t end = std::min<uint64_t>(uint64_t(riff_size) + 8, size);
    bool have_format = false, have_data = false;
    // With a RIFF size of 40, end is 48: a 16-byte format chunk has its header at 12, the data
    // header follows at 36 and four sample bytes fill 44 to 47.
    while (r.ok() && r.pos() + 8 <= end) {
      if ((!want_format || have_format) && (!want_data || have_data)) return 1;
      std::span<const uint8_t> id = r.Take(4);
      uint32_t length = r.U32();
      if (uint64_t(r.pos()) + length > end) break;  // a chunk must lie inside the image
      plat::ByteReader chunk = r.Sub(r.pos(), length);
      if (IdIs(id, "fmt ") && !have_format) {
        // 14 bytes reach the end of block_align; a shorter format chunk ends the search even for a
        // caller that wants only the data.
        if (length < 14) break;
        if (format) *format = ReadFormat(chunk);
        have_format = true;
      } else if (IdIs(id, "data") && !have_data) {
        if (data) *data = image + r.pos();
        if (data_size) *data_size = length;
        have_data = true;
      }
      // RIFF pads odd chunks to an even length, so a length of 5 skips 6 bytes.
      r.Skip(uint64_t(length) + (length & 1));
    }
    if ((!want_format || have_format) && (!want_data || have_data)) return 1;
  }
  DebugPrintf("Could not parse wave resource!\n");
  return 0;
}

int32_t FillStaticBuffer(plat::AudioBuffer* buffer, const uint8_t* data, uint32_t size) {
  void *part1 = nullptr, *part2 = nullptr;
  uint32_t size1 = 0, size2 = 0;
  if (!buffer || !data || !size || buffer->Lock(0, size, &part1, &size1, &part2, &size2) != plat::kAudioOk) {
    DebugPrintf("Could not fill sound buffer!\n");
    return 0;
  }
  // Lock may hand out the range in two parts; the second takes up the samples where the first
  // stopped.
  std::memcpy(part1, data, size1);
  if (part2) std::memcpy(part2, data + size1, size2);
  buffer->Unlock(part1, size1, part2, size2);
  return 1;
}

std::unique_ptr<plat::AudioBuffer> CreateStaticBuffer(plat::AudioDevice* device, const uint8_t* image, uint32_t size) {
  plat::AudioFormat format;
  const uint8_t* data = nullptr;
  uint32_t data_size = 0;
  if (!device || !ParseWave(image, size, &format, &data, &data_size)) return nullptr;
  std::unique_ptr<plat::AudioBuffer> buffer;
  if (device->CreateBuffer(data_size, format, &buffer) != plat::kAudioOk) return nullptr;
  if (!FillStaticBuffer(buffer.get(), data, data_size)) return nullptr;
  return buffer;
}

void ClearWaveSlots() {
  for (WaveSlot& slot : g_slots) slot = WaveSlot{};
  for (auto& duplicate : g_duplicates) duplicate.reset();
  g_slots_used = 0;
}

void LoadWaveSlot(int32_t slot, const uint8_t* image, uint32_t size) {
  if (!ValidSlot(slot)) return;
  SoundLock lock;
  // Freed before the new image is copied, so a failed load leaves no old sound behind; image must
  // therefore not point into this slot's own copy.
  FreeWaveSlot(slot);
  WaveSlot& s = g_slots[slot];
  g_slots_used = std::max(g_slots_used, slot + 1);
  if (image) s.image.assign(image, image + size);
  s.buffer = CreateStaticBuffer(SoundAudioDevice(), s.image.data(), uint32_t(s.image.size()));
}

void FreeWaveSlot(int32_t slot) {
  if (!ValidSlot(slot)) return;
  SoundLock lock;
  g_slots[slot] = WaveSlot{};
}

const WaveSlot* GetWaveSlot(int32_t slot) { return ValidSlot(slot) ? &g_slots[slot] : nullptr; }

void RestoreStaticSounds() {
  for (int32_t i = 0; i < g_slots_used; ++i) {
    WaveSlot& slot = g_slots[i];
    uint32_t status = 0;
    if (!slot.buffer || slot.buffer->GetStatus(&status) != plat::kAudioOk || !(status & plat::kAudioStatusLost))
      continue;
    slot.buffer->Restore();
    const uint8_t* data = nullptr;
    uint32_t data_size = 0;
    if (ParseWave(slot.image.data(), uint32_t(slot.image.size()), nullptr, &data, &data_size))
      FillStaticBuffer(slot.buffer.get(), data, data_size);
  }
  // No image is kept for a duplicate, so a lost one is dropped instead of refilled, as is one that
  // has stopped.
  for (auto& duplicate : g_duplicates) {
    uint32_t status = 0;
    if (!duplicate) continue;
    if (duplicate->GetStatus(&status) != plat::kAudioOk || (status & plat::kAudioStatusLost) ||
        !(status & plat::kAudioStatusPlaying))
      duplicate.reset();
  }
}
