// The generated blitter against the plain reference: every mode with every option, same size,
// nearest and bilinear scaling, mirrored and flipped; the key that decides rebuilding; the
// refusals in their order; the 2048-byte limit; refused code memory; the lock.
#include "pixel/jit/compiled_blitter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "pixel/dib_surface.h"
#include "platform/cpu.h"
#include "platform/exec_memory.h"
#include "reference.h"
#include "support/harness.h"
#include "support/recording_pixel_ops.h"

namespace {

// The surfaces take a recorder as their pixel operations: it records any draw that reaches them
// instead of the blitter, which none should.
class Blitter : public support::EngineTest {
 protected:
  support::RecordingPixelOps ops;
  support::RecordingPixelOpsScope scope{&ops};

  void TearDown() override {
    plat::SetExecMemoryRefused(false);
    EXPECT_TRUE(ops.calls.empty());
    support::EngineTest::TearDown();
  }
};

uint32_t Lcg(uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return seed >> 8 ^ seed << 13;
}

// A surface of pseudo-random pixels whose alpha runs through 0, 255, 1, 254, 128 and others.
std::unique_ptr<DibSurface> Picture(int w, int h, uint32_t seed, bool top_down) {
  auto s = std::make_unique<DibSurface>(32);
  EXPECT_EQ(s->Create(w, top_down ? -h : h), 1);
  static const uint32_t kAlphas[] = {0, 255, 1, 254, 128, 0, 255, 77};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t v = Lcg(seed) & 0x00FFFFFF;
      uint32_t a = (x + 3 * y + seed) % 3 == 0 ? Lcg(seed) & 0xFF : kAlphas[(x + 2 * y + seed) % 8];
      ref::SetPixel(*s, x, y, v | a << 24);
    }
  return s;
}

CompiledBlitter* BlitterOf(DibSurface& s) { return dynamic_cast<CompiledBlitter*>(s.blit_extension()); }

struct Geometry {
  const char* what;
  int src_w, src_h;
  Rect src;
  Rect dst;
  uint32_t extra_flags;
  int origin_x = 0, origin_y = 0;
  Rect clip{};  // empty: the whole surface
};

const Geometry kGeometries[] = {
    {"same size 4x4", 4, 4, {0, 0, 4, 4}, {1, 1, 5, 5}, 0},
    {"same size odd 5x3", 7, 5, {1, 1, 6, 4}, {0, 2, 5, 5}, 0},
    {"nearest up 3x3 to 7x5", 3, 3, {0, 0, 3, 3}, {0, 0, 7, 5}, 0},
    {"nearest down 7x5 to 3x2, bilinear asked", 7, 5, {0, 0, 7, 5}, {2, 1, 5, 3}, 0x2000},
    {"bilinear up 4x4 to 7x6", 4, 4, {0, 0, 4, 4}, {0, 0, 7, 6}, 0x2000},
    {"bilinear down 5x5 to 4x3", 5, 5, {0, 0, 5, 5}, {1, 2, 5, 5}, 0x2000},
    {"bilinear clipped, source past its picture", 5, 4, {-2, -1, 6, 5}, {-3, -1, 9, 7}, 0x2000, 1, 0, {1, 1, 6, 5}},
    {"same size clipped", 6, 5, {-1, 1, 5, 6}, {-1, -1, 5, 4}, 0, 0, 1, {0, 1, 7, 5}},
};

const uint32_t kOptions[] = {
    0,
    0x10,
    0x800,
    0x810,
    0x20,
    0x30,
    0x820,
    0x830,
    0x40,
    0x40 | 0x810,
    0x200,
    0x200 | 0x810,
    0x80000,
    0x80000 | 0x40 | 0x800 | 0x200,
    0x80000 | 0x20 | 0x10,
    0x40 | 0x20 | 0x200 | 0x800 | 0x10,
};

// Runs one draw through DrawOp and the reference on copies of the same pictures.
void Compare(const Geometry& g, uint32_t flags, int variant) {
  const bool top_down = variant & 1;
  auto src = Picture(g.src_w, g.src_h, 11u + uint32_t(variant), top_down);
  auto dst = Picture(7, 6, 5u + uint32_t(variant) * 3u, !top_down);
  dst->SetOrigin(g.origin_x, g.origin_y);
  if (g.clip.right > 0) dst->SetClip(&g.clip);
  DrawParams p;
  p.flags = 0x80000000u | flags | g.extra_flags;
  p.opacity = 200;
  p.color = 0x9C3060F0u;
  p.channel_mask = 0xFF00F00Fu;
  Rect s = g.src;
  if (p.flags & 0x4000) std::swap(s.left, s.right);
  if (p.flags & 0x8000) std::swap(s.top, s.bottom);
  std::vector<uint32_t> want = ref::Draw(*dst, *src, g.dst, s, p);
  ASSERT_EQ(dst->DrawOp(&g.dst, src.get(), &g.src, &p), 1);
  std::vector<uint32_t> got = ref::Pixels(*dst);
  for (size_t i = 0; i < want.size(); ++i) {
    if (want[i] != got[i]) {
      ADD_FAILURE() << g.what << ", flags " << std::hex << p.flags << std::dec << ", pixel " << i % 7 << "," << i / 7
                    << ": want " << std::hex << want[i] << " got " << got[i];
      return;
    }
  }
}

TEST_F(Blitter, EveryModeAndOptionMatchesTheReference) {
  for (const Geometry& g : kGeometries)
    for (uint32_t mode = 0; mode < 8; ++mode)
      for (uint32_t option : kOptions)
        for (uint32_t direction : {0u, 0x4000u, 0x8000u, 0xC000u})
          Compare(g, mode | option | direction, int(mode + option + direction / 0x4000));
}

TEST_F(Blitter, OpaqueNormalCopyKeepsTheDestinationAlpha) {
  auto src = Picture(4, 4, 1, true);
  auto dst = Picture(4, 4, 2, false);
  auto before = ref::Pixels(*dst);
  DrawParams p;
  p.flags = 0x80000000u;
  ASSERT_EQ(dst->DrawOp(nullptr, src.get(), nullptr, &p), 1);
  auto s = ref::Pixels(*src), d = ref::Pixels(*dst);
  for (size_t i = 0; i < d.size(); ++i) EXPECT_EQ(d[i], (s[i] & 0x00FFFFFF) | (before[i] & 0xFF000000)) << i;
}

TEST_F(Blitter, SameKeyBuildsOnceAndAChangedKeyRebuilds) {
  auto src = Picture(4, 4, 1, true);
  auto dst = Picture(8, 8, 2, false);
  CompiledBlitter* b = BlitterOf(*dst);
  ASSERT_NE(b, nullptr);
  DrawParams p;
  p.flags = 0x80000000u | 0x810;
  p.opacity = 100;
  Rect same{0, 0, 4, 4}, bigger{0, 0, 8, 8};
  EXPECT_EQ(dst->DrawOp(&same, src.get(), nullptr, &p), 1);
  p.opacity = 30;  // not part of the key
  EXPECT_EQ(dst->DrawOp(&same, src.get(), nullptr, &p), 1);
  EXPECT_EQ(b->build_count(), 1);
  p.flags |= kBlendScreen;
  EXPECT_EQ(dst->DrawOp(&same, src.get(), nullptr, &p), 1);
  EXPECT_EQ(b->build_count(), 2);
  EXPECT_EQ(dst->DrawOp(&bigger, src.get(), nullptr, &p), 1);  // scaled
  EXPECT_EQ(b->build_count(), 3);
  p.flags |= 0x4000;  // mirrored: read right to left
  EXPECT_EQ(dst->DrawOp(&bigger, src.get(), nullptr, &p), 1);
  EXPECT_EQ(b->build_count(), 4);
  EXPECT_EQ(dst->DrawOp(&bigger, src.get(), nullptr, &p), 1);
  EXPECT_EQ(b->build_count(), 4);
  // Compose is dropped outside Normal mode, so it leaves the key as it was.
  p.flags |= 0x20;
  EXPECT_EQ(dst->DrawOp(&bigger, src.get(), nullptr, &p), 1);
  EXPECT_EQ(b->build_count(), 4);
}

TEST_F(Blitter, OnePixelWideBilinearSourceFallsBackToNearest) {
  auto src = Picture(1, 5, 3, false);
  auto a = Picture(6, 6, 4, true), b = Picture(6, 6, 4, true);
  DrawParams p;
  p.flags = 0x80000000u | 0x2000 | 0x800;
  Rect d{0, 0, 4, 6};
  ASSERT_EQ(a->DrawOp(&d, src.get(), nullptr, &p), 1);
  p.flags &= ~0x2000u;
  ASSERT_EQ(b->DrawOp(&d, src.get(), nullptr, &p), 1);
  EXPECT_EQ(ref::Pixels(*a), ref::Pixels(*b));
  // The bilinear bit was dropped before the key was taken: asking for it again reuses the routine.
  EXPECT_EQ(BlitterOf(*a)->build_count(), 1);
  p.flags |= 0x2000;
  ASSERT_EQ(a->DrawOp(&d, src.get(), nullptr, &p), 1);
  EXPECT_EQ(BlitterOf(*a)->build_count(), 1);
}

TEST_F(Blitter, RefusalsInTheirOrder) {
  auto src = Picture(4, 4, 1, true);
  DibSurface mask(8);
  ASSERT_EQ(mask.Create(4, 4), 1);
  auto dst = Picture(4, 4, 2, false);
  const auto before = ref::Pixels(*dst);
  DrawParams p;
  p.flags = 0x80000000u | 0x10;
  p.opacity = 0;
  // 1: no MMX, or an 8-bit source, refuses even a draw whose opacity leaves nothing to do.
  plat::SetCpuFeatureOverride({});
  EXPECT_EQ(dst->DrawOp(nullptr, src.get(), nullptr, &p), 0);
  plat::ClearCpuFeatureOverride();
  EXPECT_EQ(dst->DrawOp(nullptr, &mask, nullptr, &p), 0);
  // 2: opacity 0 is done before any code memory is asked for; above 255 is refused.
  plat::SetExecMemoryRefused(true);
  EXPECT_EQ(dst->DrawOp(nullptr, src.get(), nullptr, &p), 1);
  p.opacity = 256;
  EXPECT_EQ(dst->DrawOp(nullptr, src.get(), nullptr, &p), 0);
  // 3: nothing left after clipping is done, still without code memory.
  p.opacity = 255;
  Rect outside{10, 10, 14, 14};
  EXPECT_EQ(dst->DrawOp(&outside, src.get(), nullptr, &p), 1);
  Rect scaled_outside{-20, 0, -2, 9};
  EXPECT_EQ(dst->DrawOp(&scaled_outside, src.get(), nullptr, &p), 1);
  // 6: the code memory itself refused.
  EXPECT_EQ(dst->DrawOp(nullptr, src.get(), nullptr, &p), 0);
  EXPECT_EQ(ref::Pixels(*dst), before);
  EXPECT_EQ(BlitterOf(*dst)->build_count(), 0);
  // Once memory is there the same draw goes through.
  plat::SetExecMemoryRefused(false);
  EXPECT_EQ(dst->DrawOp(nullptr, src.get(), nullptr, &p), 1);
  EXPECT_NE(ref::Pixels(*dst), before);
  // An 8-bit destination has no generated blitter: refused.
  EXPECT_EQ(mask.DrawOp(nullptr, &mask, nullptr, &p), 0);
  // Without MMX a draw that would otherwise go through is refused and changes nothing.
  const auto drawn = ref::Pixels(*dst);
  plat::SetCpuFeatureOverride({});
  p.flags = 0x80000000u | kBlendAdd;
  EXPECT_EQ(dst->DrawOp(nullptr, src.get(), nullptr, &p), 0);
  EXPECT_EQ(ref::Pixels(*dst), drawn);
}

TEST_F(Blitter, EveryRoutineFitsIn2048BytesAndALargerOneIsRefused) {
  size_t largest = 0;
  BlitKey largest_key;
  for (uint32_t mode = 0; mode < 8; ++mode)
    for (uint32_t option : kOptions)
      for (uint32_t extra : {0u, 0x2000u})
        for (int kind = 0; kind < 4; ++kind) {
          BlitKey key{0x80000000u | mode | option | extra, (kind & 1) != 0, (kind & 2) != 0};
          uint8_t code[CodeBuffer::kCodeBytes];
          size_t n = GenerateBlitRoutine(key, code, sizeof code);
          ASSERT_GT(n, 0u);
          if (n > largest) largest = n, largest_key = key;
        }
  EXPECT_LE(largest, CodeBuffer::kCodeBytes);
  std::vector<uint8_t> code(largest);
  EXPECT_EQ(GenerateBlitRoutine(largest_key, code.data(), largest), largest);
  EXPECT_EQ(GenerateBlitRoutine(largest_key, code.data(), largest - 1), 0u);
  EXPECT_EQ(GenerateBlitRoutine(largest_key, code.data(), 16), 0u);
  RecordProperty("largest_routine_bytes", int(largest));
}

TEST_F(Blitter, TheLockKeepsOtherDrawsOutUntilItIsLeft) {
  auto src = Picture(4, 4, 1, true);
  auto dst = Picture(4, 4, 2, false);
  const auto before = ref::Pixels(*dst);
  CompiledBlitter* b = BlitterOf(*dst);
  ASSERT_NE(b->Lock(), nullptr);
  std::atomic<bool> done{false};
  std::thread other([&] {
    DrawParams p;
    p.flags = 0x80000000u;
    EXPECT_EQ(dst->DrawOp(nullptr, src.get(), nullptr, &p), 1);
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(done);
  EXPECT_EQ(ref::Pixels(*dst), before);
  b->Unlock();
  other.join();
  EXPECT_TRUE(done);
  EXPECT_NE(ref::Pixels(*dst), before);
}

// The permissions of the mapping that holds address, as /proc/self/maps shows them.
std::string MappingPermissions(const void* address) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  const auto a = reinterpret_cast<uintptr_t>(address);
  while (std::getline(maps, line)) {
    uintptr_t lo = 0, hi = 0;
    char perms[5] = {};
    if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " %4s", &lo, &hi, perms) == 3 && a >= lo && a < hi)
      return perms;
  }
  return "";
}

TEST_F(Blitter, CodeMemoryIsExecutableOnlyWhenNotWritable) {
  auto src = Picture(4, 4, 1, true);
  auto dst = Picture(4, 4, 2, false);
  CompiledBlitter* b = BlitterOf(*dst);
  DrawParams p;
  p.flags = 0x80000000u | kBlendDarken;
  ASSERT_EQ(dst->DrawOp(nullptr, src.get(), nullptr, &p), 1);
  plat::ExecMemory* code = b->Lock();
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->size(), CodeBuffer::kCodeBytes);
  EXPECT_EQ(MappingPermissions(code->data()), "r-xp");
  b->Unlock();
}

}  // namespace
