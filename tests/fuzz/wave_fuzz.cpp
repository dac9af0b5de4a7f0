// RIFF WAVE images from the system archive: the chunk walk must stay inside the image.
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "sound/wave_slots.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DrainLogsAfterInput drain;
  plat::AudioFormat format;
  const uint8_t* pcm = nullptr;
  uint32_t pcm_size = 0;
  if (ParseWave(data, uint32_t(size), &format, &pcm, &pcm_size)) {
    if (pcm < data || pcm + pcm_size > data + size) __builtin_trap();
    volatile uint8_t sink = pcm_size ? pcm[pcm_size - 1] : 0;
    (void)sink;
  }
  ParseWave(data, uint32_t(size), nullptr, &pcm, nullptr);
  return 0;
}
