// RIFF WAVE parsing and the static wave slots.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/headless/audio_control.h"
#include "platform/headless/headless.h"
#include "sound/sound_device.h"
#include "sound/wave_slots.h"
#include "support/harness.h"

namespace {

// Builds a RIFF WAVE image from chunks {id, payload}; riff_size 0 means the right one.
std::vector<uint8_t> Riff(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& chunks,
                          uint32_t riff_size = 0) {
  // The RIFF size counts from the form type on, so WAVE goes into the body and the 8 bytes before
  // it stay out of the count.
  std::vector<uint8_t> body = {'W', 'A', 'V', 'E'};
  for (const auto& [id, payload] : chunks) {
    body.insert(body.end(), id.begin(), id.end());
    uint32_t n = uint32_t(payload.size());
    for (int i = 0; i < 4; ++i) body.push_back(uint8_t(n >> (8 * i)));
    body.insert(body.end(), payload.begin(), payload.end());
    // Chunks are padded to an even length, but the pad byte is not counted in n: the 3-byte LIST
    // chunk says 3 and takes 4, and a parser that steps by 3 would miss the fmt chunk behind it.
    if (n & 1) body.push_back(0);
  }
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
  uint32_t size = riff_size ? riff_size : uint32_t(body.size());
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(size >> (8 * i)));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Makes the payload of a PCM format chunk. Channels, align and bits are written as one byte each
// with a zero above, so they must stay below 256. For 2 channels, 22050 Hz and 16 bits, align is 4
// and avg is 88200. A length below 16 cuts the record off, and a longer one adds zeros.
std::vector<uint8_t> Fmt(uint16_t channels, uint32_t rate, uint16_t bits, size_t length = 16) {
  uint16_t align = uint16_t(channels * bits / 8);
  uint32_t avg = align * rate;
  const uint8_t record[16] = {1,
                              0,
                              uint8_t(channels),
                              0,
                              uint8_t(rate),
                              uint8_t(rate >> 8),
                              uint8_t(rate >> 16),
                              uint8_t(rate >> 24),
                              uint8_t(avg),
                              uint8_t(avg >> 8),
                              uint8_t(avg >> 16),
                              uint8_t(avg >> 24),
                              uint8_t(align),
                              0,
                              uint8_t(bits),
                              0};
  std::vector<uint8_t> f(length, 0);
  std::memcpy(f.data(), record, std::min<size_t>(length, sizeof record));
  return f;
}

TEST(ParseWave, FindsFormatAndDataWhereverTheyAre) {
  std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6, 7, 8};
  struct Case {
    const char* name;
    std::vector<uint8_t> image;
    int result;
  } cases[] = {
      {"plain", Riff({{"fmt ", Fmt(2, 22050, 16)}, {"data", data}}), 1},
      {"odd LIST first", Riff({{"LIST", {1, 2, 3}}, {"fmt ", Fmt(2, 22050, 16)}, {"data", data}}), 1},
      {"data before fmt", Riff({{"data", data}, {"fmt ", Fmt(2, 22050, 16)}}), 1},
      {"fmt of 14 bytes", Riff({{"fmt ", Fmt(2, 22050, 16, 14)}, {"data", data}}), 1},
      {"fmt of 13 bytes", Riff({{"fmt ", Fmt(2, 22050, 16, 13)}, {"data", data}}), 0},
      {"no data", Riff({{"fmt ", Fmt(2, 22050, 16)}}), 0},
      {"not WAVE",
       [] {
         auto v = Riff({{"fmt ", Fmt(2, 22050, 16)}});
         // Byte 8 is the first letter of the form type, after RIFF and its four size bytes.
         v[8] = 'X';
         return v;
       }(),
       0},
      {"chunk past the image",
       [&] {
         auto v = Riff({{"fmt ", Fmt(2, 22050, 16)}, {"data", data}});
         // The data chunk still claims 8 bytes but only 6 are left, which is refused. The case
         // below shows that a RIFF size larger than the image is accepted by itself, as long as
         // the chunks fit.
         v.pop_back();
         v.pop_back();
         return v;
       }(),
       0},
      {"riff size past the image", Riff({{"fmt ", Fmt(2, 22050, 16)}, {"data", data}}, 100000), 1},
      {"empty", {}, 0},
  };
  for (const Case& c : cases) {
    plat::AudioFormat format;
    const uint8_t* found = nullptr;
    uint32_t size = 99;
    EXPECT_EQ(ParseWave(c.image.data(), uint32_t(c.image.size()), &format, &found, &size), c.result) << c.name;
    if (c.result) {
      EXPECT_EQ(format.channels, 2) << c.name;
      EXPECT_EQ(format.samples_per_sec, 22050u) << c.name;
      // Bits per sample sit in bytes 14 and 15 of the chunk, so a 14-byte chunk ends just before
      // them and the field must come out as 0.
      EXPECT_EQ(format.bits_per_sample, c.name == std::string("fmt of 14 bytes") ? 0 : 16) << c.name;
      EXPECT_EQ(format.extra_size, 0) << c.name;
      ASSERT_EQ(size, data.size()) << c.name;
      EXPECT_EQ(std::memcmp(found, data.data(), data.size()), 0) << c.name;
    } else {
      // A refusal must not hand out half a result: in the 13-byte case the data chunk is whole,
      // yet its address must not be given.
      EXPECT_EQ(found, nullptr);
    }
  }
}

// A null pointer for the format or the data means that the caller does not need it. The image has
// only a data chunk, so asking for the data alone succeeds and asking for the format alone fails.
TEST(ParseWave, OnlyTheRequestedPlacesAreNeeded) {
  std::vector<uint8_t> image = Riff({{"data", {9, 9}}});
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  EXPECT_EQ(ParseWave(image.data(), uint32_t(image.size()), nullptr, &data, &size), 1);
  EXPECT_EQ(size, 2u);
  plat::AudioFormat format;
  EXPECT_EQ(ParseWave(image.data(), uint32_t(image.size()), &format, nullptr, nullptr), 0);
}

class WaveSlots : public support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    plat::headless::ResetAudio();
    // Without the thread, nothing but the tests' own calls to RestoreStaticSounds refills a lost
    // buffer, so the moment of the refill is known.
    SetSoundThreadEnabled(false);
    ASSERT_EQ(InitSound(nullptr, SoundConfig{}), 0);
  }
  void TearDown() override {
    // The slots own audio buffers, so they are emptied while the sound is still up.
    ClearWaveSlots();
    ShutdownSound();
    SetSoundThreadEnabled(true);
    plat::headless::ResetAudio();
    EngineTest::TearDown();
  }
};

TEST_F(WaveSlots, LoadKeepsACopyAndALostBufferIsRefilled) {
  std::vector<uint8_t> pcm(400);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = uint8_t(i * 3);
  std::vector<uint8_t> image = Riff({{"fmt ", Fmt(2, 44100, 16)}, {"data", pcm}});
  LoadWaveSlot(0, image.data(), uint32_t(image.size()));
  const WaveSlot* slot = GetWaveSlot(0);
  ASSERT_NE(slot->buffer, nullptr);
  // The slot keeps the whole image, headers included, not just the samples.
  EXPECT_EQ(slot->image, image);

  plat::headless::LoseAudioBuffers();
  RestoreStaticSounds();
  void *p1, *p2;
  uint32_t n1, n2;
  ASSERT_EQ(slot->buffer->Lock(0, 400, &p1, &n1, &p2, &n2), plat::kAudioOk);
  // The samples must be back after the loss; a buffer that was restored but not written again
  // would fail here.
  EXPECT_EQ(std::memcmp(p1, pcm.data(), 400), 0);
  slot->buffer->Unlock(p1, n1, p2, n2);

  // Six bytes end inside the RIFF size field. The slot still takes the copy of the image but gets
  // no buffer, and the failure goes to the debug output.
  std::vector<uint8_t> damaged = {'R', 'I', 'F', 'F', 0, 0};
  LoadWaveSlot(1, damaged.data(), uint32_t(damaged.size()));
  EXPECT_EQ(GetWaveSlot(1)->buffer, nullptr);
  EXPECT_EQ(GetWaveSlot(1)->image, damaged);
  EXPECT_NE(plat::headless::TakeDebugOutput().find("Could not parse wave resource!\n"), std::string::npos);

  LoadWaveSlot(200, image.data(), uint32_t(image.size()));  // no such slot: nothing happens
  EXPECT_EQ(GetWaveSlot(200), nullptr);
  FreeWaveSlot(0);
  EXPECT_EQ(GetWaveSlot(0)->buffer, nullptr);
}

// The thread's step refills a lost buffer in the last slot too, also after the slots were
// cleared and filled again.
TEST_F(WaveSlots, ALostBufferInTheLastSlotIsRefilled) {
  std::vector<uint8_t> pcm(64, 0x5A);
  std::vector<uint8_t> image = Riff({{"fmt ", Fmt(2, 44100, 16)}, {"data", pcm}});
  LoadWaveSlot(kWaveSlotCount - 1, image.data(), uint32_t(image.size()));
  ClearWaveSlots();
  LoadWaveSlot(3, image.data(), uint32_t(image.size()));
  LoadWaveSlot(kWaveSlotCount - 1, image.data(), uint32_t(image.size()));
  // Each pass loses the buffers of both slots and then checks one of them, so the last slot is
  // checked after a second loss.
  for (int32_t slot : {3, kWaveSlotCount - 1}) {
    plat::headless::LoseAudioBuffers();
    RestoreStaticSounds();
    plat::AudioBuffer* buffer = GetWaveSlot(slot)->buffer.get();
    ASSERT_NE(buffer, nullptr) << slot;
    uint32_t status = 0;
    // The status is checked before the bytes, so a failure tells a buffer that stayed lost from
    // one restored with the wrong content.
    ASSERT_EQ(buffer->GetStatus(&status), plat::kAudioOk);
    EXPECT_EQ(status & plat::kAudioStatusLost, 0u) << slot;
    void *p1, *p2;
    uint32_t n1, n2;
    ASSERT_EQ(buffer->Lock(0, 64, &p1, &n1, &p2, &n2), plat::kAudioOk) << slot;
    EXPECT_EQ(std::memcmp(p1, pcm.data(), 64), 0) << slot;
    buffer->Unlock(p1, n1, p2, n2);
  }
}

}  // namespace
