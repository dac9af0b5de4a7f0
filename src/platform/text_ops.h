// Inside the platform layer: what each backend supplies to the text piece (the font families).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace plat {

// One family as the enumeration reports it; names in UTF-8.
struct FontFamilyInfo {
  std::string face_name;
  std::string full_name;
  std::string style;
  uint8_t char_set = 0;
  uint8_t pitch_and_family = 0;
  uint32_t font_type = 0;
};

struct TextOps {
  void (*list_families)(std::vector<FontFamilyInfo>* out);
};

extern const TextOps kSdlTextOps;
extern const TextOps kHeadlessTextOps;

inline const TextOps& TextBackend() { return IsHeadless() ? kHeadlessTextOps : kSdlTextOps; }

}  // namespace plat
