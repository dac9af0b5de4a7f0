// Decoding through OggSource into channel-sized pieces against vorbisfile decoding the same
// file straight into memory; one sound-thread tick with four channels refilling; and the
// mixer's pass over one output period (a stream playing, and nothing playing) against
// copying that period's samples.
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/audio_mixer.h"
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

// One SDL output period (1024 frames) with one stereo stream playing at the output's own
// rate (range(0) 1), at half of it (2, as the demo's sounds play), or none (0).
void BM_MixPeriod(benchmark::State& state) {
  constexpr uint32_t kFrames = 1024, kBufferFrames = 44100;
  plat::MixingAudioDevice device(44100, nullptr);
  plat::AudioFormat format;  // 44100 Hz stereo, 16 bits
  std::unique_ptr<plat::AudioBuffer> buffer;
  device.CreateBuffer(kBufferFrames * 4, format, &buffer);
  void *p1, *p2;
  uint32_t n1, n2;
  buffer->Lock(0, kBufferFrames * 4, &p1, &n1, &p2, &n2);
  auto* samples = static_cast<int16_t*>(p1);
  for (uint32_t i = 0; i < kBufferFrames * 2; ++i) samples[i] = int16_t(i * 37);
  buffer->Unlock(p1, n1, p2, n2);
  buffer->SetVolume(-600);
  if (state.range(0) == 2) buffer->SetFrequency(22050);
  if (state.range(0)) buffer->Play(true);
  std::vector<int16_t> out(kFrames * 2);
  for (auto _ : state) {
    device.Mix(out.data(), kFrames);
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_MixPeriodCopyReference(benchmark::State& state) {
  std::vector<int16_t> in(1024 * 2, 1234), out(1024 * 2);
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), out.size() * 2);
    benchmark::DoNotOptimize(out.data());
  }
}

BENCHMARK(BM_OggSourceDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VorbisfileDecodeReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamTickFourChannels)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MixPeriod)->Arg(1)->Arg(2)->Arg(0);
BENCHMARK(BM_MixPeriodCopyReference);

}  // namespace
