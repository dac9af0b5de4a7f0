// The LZSS decoder of the 0x0301 archives: a 4096-byte ring, 12-bit positions, lengths 3 to 18.
#include <cstring>

#include "archive/archive.h"

namespace {

constexpr size_t kRingSize = 4096;
constexpr size_t kRingStart = 4078;  // 4096 - 18: the longest match fits before the wrap

// Process-wide: the last 18 bytes carry over from one call to the next.
uint8_t g_ring[kRingSize];

}  // namespace

size_t LzssDecode(uint8_t* destination, size_t destination_size, const uint8_t* source, size_t source_size) {
  std::memset(g_ring, 0, kRingStart);
  size_t r = kRingStart;
  size_t in = 0;
  size_t out = 0;
  unsigned flags = 0;
  while (out < destination_size) {
    flags >>= 1;
    if (!(flags & 0x100)) {
      if (in >= source_size) break;
      flags = source[in++] | 0xFF00u;
    }
    if (flags & 1) {
      if (in >= source_size) break;
      uint8_t c = source[in++];
      destination[out++] = c;
      g_ring[r] = c;
      r = (r + 1) % kRingSize;
    } else {
      if (source_size - in < 2) break;
      unsigned b1 = source[in++];
      unsigned b2 = source[in++];
      size_t position = b1 | ((b2 & 0xF0) << 4);
      size_t length = (b2 & 0x0F) + 3;
      for (size_t k = 0; k < length && out < destination_size; ++k) {
        uint8_t c = g_ring[(position + k) % kRingSize];
        destination[out++] = c;
        g_ring[r] = c;
        r = (r + 1) % kRingSize;
      }
    }
  }
  return out;
}
