// The vector forms of the 24 -> 32 row against the plain one: random widths, source and
// destination offsets and bytes; every source byte read lies in the row (the buffers are
// exactly that long, so the address sanitizer sees any read past it) and nothing outside the
// destination row is written.
#include "pixel/rows_24_to_32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

struct Form {
  const char* name;
  Row24To32 row;
  bool runs;
};

std::vector<Form> Forms() {
  __builtin_cpu_init();
  return {{"ssse3", Row24To32Ssse3, __builtin_cpu_supports("ssse3") != 0},
          {"avx2", Row24To32Avx2, __builtin_cpu_supports("avx2") != 0},
          {"chosen", ChooseRow24To32(), true}};
}

TEST(Rows24To32, VectorFormsGiveThePlainBytes) {
  std::mt19937 random(24032);
  constexpr size_t kGuard = 64;
  for (const Form& form : Forms()) {
    if (!form.runs) continue;
    for (int round = 0; round < 2000; ++round) {
      const int32_t width = round < 80 ? round : int32_t(random() % 900);
      const size_t src_offset = random() % 32, dst_offset = random() % 32;
      // The source row ends exactly where its buffer does.
      auto src = std::make_unique<uint8_t[]>(src_offset + 3 * size_t(width));
      for (size_t i = 0; i < src_offset + 3 * size_t(width); ++i) src[i] = uint8_t(random());
      std::vector<uint8_t> want(dst_offset + 4 * size_t(width) + kGuard, 0xA5), got = want;
      Row24To32Plain(want.data() + dst_offset, src.get() + src_offset, width);
      form.row(got.data() + dst_offset, src.get() + src_offset, width);
      ASSERT_EQ(got, want) << form.name << " width " << width << " offsets " << src_offset << ", " << dst_offset;
    }
  }
}

TEST(Rows24To32, PlainRowIsBlueGreenRedAndOpaque) {
  const uint8_t src[15] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  uint8_t got[20];
  Row24To32Plain(got, src, 5);
  const uint8_t want[20] = {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255, 13, 14, 15, 255};
  EXPECT_EQ(std::memcmp(got, want, 20), 0);
}

}  // namespace
