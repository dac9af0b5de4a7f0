// A byte stream over bytes in memory, for sound tests and fuzz targets.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "archive/stream.h"

namespace support {

// Serves the Stream interface from a byte vector it owns. Read and Seek share position_: Seek may
// put it outside the data, and Read then returns 0 bytes.
class MemoryStream : public Stream {
 public:
  explicit MemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  int32_t Open(std::string_view) override { return 1; }
  int32_t Close() override { return 1; }
  uint32_t Read(void* buffer, uint32_t n) override {
    uint64_t size = bytes_.size();
    // With 10 bytes and position 8, a read of 4 gets 2; at position 12 or -1 nothing is left.
    uint64_t left = position_ >= 0 && uint64_t(position_) < size ? size - uint64_t(position_) : 0;
    uint32_t k = uint32_t(std::min<uint64_t>(n, left));
    if (k) std::memcpy(buffer, bytes_.data() + position_, k);
    position_ += k;
    return k;
  }
  int64_t Seek(int64_t offset, int32_t origin) override {
    if (origin == 0)
      position_ = offset;
    else if (origin == 1)
      position_ += offset;
    else if (origin == 2)
      position_ = int64_t(bytes_.size()) + offset;
    // An origin other than 0, 1 or 2 leaves the position as it was.
    return position_;
  }
  int64_t Tell() override { return position_; }
  uint64_t Size() override { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
  int64_t position_ = 0;
};

}  // namespace support
