// Ogg Vorbis files made in code for tests, through libvorbisenc: a sine tone of a given
// length, the same bytes on every run.
#pragma once

#include <cstdint>
#include <vector>

namespace support {

std::vector<uint8_t> EncodeOggTone(int channels, int rate, uint32_t frames, double frequency = 440.0);

// 16-bit little-endian PCM as vorbisfile decodes the file straight into memory.
std::vector<uint8_t> DecodeOggToPcm(const std::vector<uint8_t>& ogg);

}  // namespace support
