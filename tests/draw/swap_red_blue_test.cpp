// The vector forms of the red-blue exchange against the plain one: RGB and RGBA rows of random
// widths, offsets and bytes; every source byte read lies in the row (the buffers are exactly
// that long, so the address sanitizer sees any read past it) and nothing outside the
// destination row is written.
#include "draw/swap_red_blue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

struct Form {
  const char* name;
  SwapRedBlueRow row;
  bool runs;
};

std::vector<Form> Forms() {
  __builtin_cpu_init();
  return {{"ssse3", SwapRedBlueSsse3, __builtin_cpu_supports("ssse3") != 0},
          {"avx2", SwapRedBlueAvx2, __builtin_cpu_supports("avx2") != 0},
          {"chosen", ChooseSwapRedBlue(), true}};
}

TEST(SwapRedBlue, VectorFormsGiveThePlainBytes) {
  std::mt19937 random(5109);
  constexpr size_t kGuard = 64;
  for (const Form& form : Forms()) {
    if (!form.runs) continue;
    for (int round = 0; round < 3000; ++round) {
      const uint16_t spp = round % 2 ? 3 : 4;
      const uint32_t width = round < 200 ? uint32_t(round / 2) : uint32_t(random() % 900);
      const size_t bytes = size_t(width) * spp, src_offset = random() % 32, dst_offset = random() % 32;
      // The source row ends exactly where its buffer does.
      auto src = std::make_unique<uint8_t[]>(src_offset + bytes);
      for (size_t i = 0; i < src_offset + bytes; ++i) src[i] = uint8_t(random());
      std::vector<uint8_t> want(dst_offset + bytes + kGuard, 0xA5), got = want;
      SwapRedBluePlain(want.data() + dst_offset, src.get() + src_offset, width, spp);
      form.row(got.data() + dst_offset, src.get() + src_offset, width, spp);
      ASSERT_EQ(got, want) << form.name << " width " << width << " samples " << spp << " offsets " << src_offset << ", "
                           << dst_offset;
    }
  }
}

TEST(SwapRedBlue, PlainRowsAreBgrAndBgra) {
  const uint8_t rgb[6] = {1, 2, 3, 4, 5, 6}, rgba[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  uint8_t out[8];
  SwapRedBluePlain(out, rgb, 2, 3);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 6), (std::vector<uint8_t>{3, 2, 1, 6, 5, 4}));
  SwapRedBluePlain(out, rgba, 2, 4);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 8), (std::vector<uint8_t>{3, 2, 1, 4, 7, 6, 5, 8}));
}

}  // namespace
