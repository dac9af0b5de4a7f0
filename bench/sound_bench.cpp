// Decoding through OggSource into channel-sized pieces against vorbisfile decoding the same
// file straight into memory; and one sound-thread tick with four channels refilling.
#include <benchmark/benchmark.h>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "sound/ogg_source.h"
#include "sound/sound_device.h"
#include "support/memory_stream.h"
#include "support/ogg_builder.h"

namespace {

const std::vector<uint8_t>& TenSecondTone() {
  static const std::vector<uint8_t> ogg = support::EncodeOggTone(2, 44100, 441000);
  return ogg;
}

void BM_OggSourceDecode(benchmark::State& state) {
  SetSoundStreamSize(4);
  for (auto _ : state) {
    OggSource* source = NewOggSource(new support::MemoryStream(TenSecondTone()));
    source->Open("tone.ogg");
    SoundChannel channel;
    source->Setup(&channel);
    std::vector<uint8_t> segment(channel.segment_size);
    uint64_t total = 0;
    while (!(channel.flags & kChannelDataEnded)) total += source->Read(&channel, segment.data(), channel.segment_size);
    benchmark::DoNotOptimize(total);
    source->Release();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 1764000);
}

void BM_VorbisfileDecodeReference(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(support::DecodeOggToPcm(TenSecondTone()).size());
  state.SetBytesProcessed(int64_t(state.iterations()) * 1764000);
}

// Four long streams; each iteration moves the clock one segment and ticks once, so every
// channel refills one segment.
void BM_StreamTickFourChannels(benchmark::State& state) {
  plat::SelectBackend(plat::Backend::kHeadless);
  plat::headless::Reset();
  SetSoundThreadEnabled(false);
  SetSoundStreamSize(1);
  InitSound(nullptr, SoundConfig{});
  for (int c = 0; c < 4; ++c) {
    auto* source = NewOggSource(new support::MemoryStream(TenSecondTone()));
    source->Open("tone.ogg");
    StartOnChannel(c, source, 4096, 0, 0, 1);
  }
  uint32_t ms = 5;
  for (auto _ : state) {
    plat::headless::SetClock(ms += 125);
    StreamTick();
  }
  for (int c = 0; c < 4; ++c) StopSoundChannel(c);
  ShutdownSound();
}

BENCHMARK(BM_OggSourceDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VorbisfileDecodeReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamTickFourChannels)->Unit(benchmark::kMicrosecond);

}  // namespace
