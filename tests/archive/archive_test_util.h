// Helpers of the archive suite: hand-made (possibly damaged) archives and error capture.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "archive/archive_format.h"
#include "base/exception.h"

namespace archive_test {

struct RawEntry {
  std::string name;
  bool directory = false;
  uint32_t start = 0, stored = 0, unpacked = 0;
};

// An archive laid out by hand: the header (with any count), the scrambled entries, and data
// placed at the given byte offsets.
inline std::vector<uint8_t> RawArchive(uint16_t version, uint16_t count, const std::vector<RawEntry>& entries,
                                       const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& data = {}) {
  using namespace saf_format;
  const bool v5 = version == kVersion5;
  const uint32_t bytes = v5 ? kEntryBytes5 : kEntryBytes3, width = v5 ? kNameWidth5 : kNameWidth3;
  std::vector<uint8_t> out = {uint8_t(version), uint8_t(version >> 8), uint8_t(count), uint8_t(count >> 8)};
  for (const RawEntry& e : entries) {
    uint8_t b[32];
    std::memset(b, ' ', width);
    std::memcpy(b, e.name.data(), std::min<size_t>(e.name.size(), width));
    if (e.directory) b[0] |= kDirectoryMark;
    uint32_t f[3] = {e.start, e.stored, e.unpacked};
    for (int k = 0; k < 12; ++k) b[width + uint32_t(k)] = uint8_t(f[k / 4] >> (8 * (k % 4)));
    ScrambleEntry(b, bytes, v5 ? kScrambleStart5 : kScrambleStart3);
    out.insert(out.end(), b, b + bytes);
  }
  for (const auto& [offset, bytes_at] : data) {
    if (out.size() < offset + bytes_at.size()) out.resize(offset + bytes_at.size());
    std::memcpy(out.data() + offset, bytes_at.data(), bytes_at.size());
  }
  return out;
}

// The message of the ExceptionHandle that f throws ("" when none), checking its source and type.
inline std::string ThrownMessage(const std::function<void()>& f) {
  try {
    f();
  } catch (const ExceptionHandle& e) {
    EXPECT_STREQ(e.source, "archive.cpp");
    EXPECT_EQ(e.type, 0);
    return e.message;
  }
  return "";
}

}  // namespace archive_test
