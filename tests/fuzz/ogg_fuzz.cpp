// Ogg Vorbis data from the sound archive: opening and decoding through the source's own
// stream callbacks must refuse or decode, never crash or hang.
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "sound/ogg_source.h"
#include "sound/sound_device.h"
#include "support/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DrainLogsAfterInput drain;
  auto* stream = new support::MemoryStream(std::vector<uint8_t>(data, data + size));
  OggSource* source = NewOggSource(stream);
  if (source->Open("fuzz.ogg")) {
    SoundChannel channel;
    SetSoundStreamSize(1);
    if (source->Setup(&channel) && channel.segment_size <= (1u << 22)) {
      std::vector<uint8_t> buffer(channel.segment_size);
      for (int i = 0; i < 8 && !(channel.flags & kChannelDataEnded); ++i)
        source->Read(&channel, buffer.data(), uint32_t(buffer.size()));
    }
  }
  source->Release();
  return 0;
}
