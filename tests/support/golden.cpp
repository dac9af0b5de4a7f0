// Golden-file comparison with the one rewrite switch.
#include "support/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/png_io.h"

namespace support {
namespace {

// Compares test output with stored files, or replaces those files when the environment variable
// asks for it. Both public checks build their path with GoldenPath and ask this switch first: when
// it is on they write and return without comparing. Unset, empty or a value starting with '0'
// means compare, so "1" rewrites and "0" does not.
bool Rewriting() {
  const char* env = std::getenv("QUORAL_UPDATE_GOLDEN");
  return env && *env && *env != '0';
}

std::filesystem::path GoldenPath(const std::string& name) {
  return std::filesystem::path(QUORAL_SOURCE_DIR) / "tests" / "golden" / name;
}

bool ReadBytes(const std::filesystem::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  // An ofstream does not create missing folders, and a golden name may contain a subfolder.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

}  // namespace

std::string JoinTrace(const std::vector<std::string>& lines) {
  std::string out;
  // The newline follows the last line too: {"a", "b"} gives "a\nb\n", and an empty list gives an
  // empty string.
  for (const std::string& line : lines) out.append(line).push_back('\n');
  return out;
}

void ExpectMatchesGolden(const std::string& name, std::string_view actual) {
  auto path = GoldenPath(name);
  if (Rewriting()) {
    WriteBytes(path, actual);
    return;
  }
  std::string expected;
  // ASSERT_TRUE returns from this function on failure, so a missing file is not also reported as a
  // difference from empty text. The calling test carries on.
  ASSERT_TRUE(ReadBytes(path, expected)) << "no golden file " << path << " (run with QUORAL_UPDATE_GOLDEN=1)";
  EXPECT_EQ(expected, actual) << "differs from " << path;
}

void ExpectImageMatchesGolden(const std::string& name, int width, int height, const uint32_t* argb, int stride_pixels) {
  ArgbImage actual{width, height, {}};
  actual.pixels.reserve(size_t(width) * size_t(height));
  // Rows are copied one by one to leave out padding: with width 3 and stride 4, row 2 starts at
  // pixel 8.
  for (int y = 0; y < height; ++y)
    actual.pixels.insert(actual.pixels.end(), argb + size_t(y) * size_t(stride_pixels),
                         argb + size_t(y) * size_t(stride_pixels) + size_t(width));
  auto path = GoldenPath(name + ".png");
  // An opaque picture is kept without its alpha channel: a smaller file that reads back the same.
  bool opaque = true;
  // One pixel with alpha below 0xFF is enough to keep the alpha channel for the whole picture.
  for (uint32_t pixel : actual.pixels) opaque = opaque && (pixel >> 24) == 0xFF;
  std::vector<uint8_t> encoded = EncodePng(actual, !opaque);
  if (Rewriting()) {
    WriteBytes(path, std::string_view(reinterpret_cast<const char*>(encoded.data()), encoded.size()));
    return;
  }
  std::string stored;
  ASSERT_TRUE(ReadBytes(path, stored)) << "no golden picture " << path << " (run with QUORAL_UPDATE_GOLDEN=1)";
  ArgbImage expected;
  ASSERT_TRUE(DecodePng(std::vector<uint8_t>(stored.begin(), stored.end()), expected));
  // Decoded pixels are compared, not PNG bytes, so a different compression of the same picture
  // still matches.
  bool same = expected.width == width && expected.height == height && expected.pixels == actual.pixels;
  if (!same) {
    WriteBytes(name + ".actual.png", std::string_view(reinterpret_cast<const char*>(encoded.data()), encoded.size()));
    ADD_FAILURE() << "picture differs from " << path << "; actual written to " << name << ".actual.png";
  }
}

}  // namespace support
