// The one reader of outside data: a view of bytes with checked offsets and lengths.
// Reads past the end never happen: they fail, set a sticky error flag and yield zeros,
// so a parser can read a whole record and check ok() once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace plat {

class ByteReader {
 public:
  ByteReader() = default;
  ByteReader(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  explicit ByteReader(std::span<const uint8_t> bytes) : ByteReader(bytes.data(), bytes.size()) {}

  size_t size() const { return size_; }
  size_t pos() const { return pos_; }
  size_t remaining() const { return size_ - pos_; }
  bool ok() const { return ok_; }
  bool at_end() const { return pos_ == size_; }
  const uint8_t* data() const { return data_; }

  // Moves to an absolute offset; an offset past the end fails.
  bool Seek(uint64_t offset) {
    if (!ok_ || offset > size_) return Fail();
    pos_ = size_t(offset);
    return true;
  }
  bool Skip(uint64_t count) { return Seek(uint64_t(pos_) + (count > size_ ? uint64_t(size_) + 1 : count)); }

  uint8_t U8() {
    uint8_t v[1] = {};
    Read(v, 1);
    return v[0];
  }
  uint16_t U16() {
    uint8_t v[2] = {};
    Read(v, 2);
    return uint16_t(v[0] | v[1] << 8);
  }
  uint32_t U32() {
    uint8_t v[4] = {};
    Read(v, 4);
    return uint32_t(v[0]) | uint32_t(v[1]) << 8 | uint32_t(v[2]) << 16 | uint32_t(v[3]) << 24;
  }
  int16_t I16() { return int16_t(U16()); }
  int32_t I32() { return int32_t(U32()); }

  // Copies count bytes out; on failure dest is zero-filled.
  bool Read(void* dest, uint64_t count) {
    if (!Has(count)) {
      if (count <= SIZE_MAX) std::memset(dest, 0, size_t(count));
      return Fail();
    }
    std::memcpy(dest, data_ + pos_, size_t(count));
    pos_ += size_t(count);
    return true;
  }

  // A view of the next count bytes, consumed; empty on failure.
  std::span<const uint8_t> Take(uint64_t count) {
    if (!Has(count)) {
      Fail();
      return {};
    }
    std::span<const uint8_t> s(data_ + pos_, size_t(count));
    pos_ += size_t(count);
    return s;
  }

  // A reader over [offset, offset + count) of this view, not consuming; empty and failed
  // (on both readers) when the range does not lie inside.
  ByteReader Sub(uint64_t offset, uint64_t count) {
    if (!ok_ || offset > size_ || count > size_ - offset) {
      Fail();
      ByteReader bad;
      bad.ok_ = false;
      return bad;
    }
    return ByteReader(data_ + offset, size_t(count));
  }

  // True when count more bytes can be read.
  bool Has(uint64_t count) const { return ok_ && count <= remaining(); }

  bool Fail() {
    ok_ = false;
    return false;
  }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace plat
