// The sound files of the demo: Ogg Vorbis through libvorbisenc, and 16-bit PCM WAV written
// field by field.
#pragma once

#include <cstdint>
#include <vector>

namespace demogen {

// Interleaved samples in -1..1; every frame is kept, so a loop keeps its exact length.
std::vector<uint8_t> EncodeOgg(const std::vector<float>& samples, int channels, int rate, float quality);
std::vector<uint8_t> EncodeWav(const std::vector<float>& samples, int channels, int rate);

}  // namespace demogen
