// Constants of the ".saf" archive layouts, shared by the engine's readers and saftool.
#pragma once

#include <cstdint>

namespace saf_format {

constexpr uint16_t kVersion3 = 0x0301;  // flat directory, 24-byte entries, LZSS or zlib
constexpr uint16_t kVersion4 = 0x0401;  // directory tree, 24-byte entries, zlib
constexpr uint16_t kVersion5 = 0x0501;  // directory tree, 32-byte entries, zlib

constexpr uint32_t kHeaderBytes = 4;     // u16 version, u16 entry count
constexpr uint32_t kSectorBytes = 2048;  // entry data starts at start sector x this

constexpr uint32_t kEntryBytes5 = 32;
constexpr uint32_t kNameWidth5 = 20;
constexpr uint32_t kEntryBytes3 = 24;  // 0x0301 and 0x0401
constexpr uint32_t kNameWidth3 = 12;

// Start values of the per-entry running XOR key of the directory. An archive written with
// any other value cannot be read.
constexpr uint8_t kScrambleStart5 = 0xA5;
constexpr uint8_t kScrambleStart3 = 0x3C;  // 0x0301 and 0x0401

constexpr uint8_t kDirectoryMark = 0x80;  // bit 7 of a name's first byte

// Deflate never expands data more than about 1032 times; LZSS at most 144 bytes out of 17 in.
constexpr uint64_t kMaxZlibRatio = 1032;
constexpr uint64_t kMaxLzssRatio = 9;

// The running-key XOR of one directory entry; the same call scrambles and descrambles.
inline void ScrambleEntry(uint8_t* entry, uint32_t bytes, uint8_t start) {
  uint8_t key = start;
  for (uint32_t i = 0; i < bytes; ++i) {
    entry[i] ^= key;
    key = uint8_t(key + 1);
  }
}

}  // namespace saf_format
