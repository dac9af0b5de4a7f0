// The game's picture loader: a base name looked up as ".gdt", ".tif" and ".png" in that order
// in a resource source and decoded into a new 32-bit surface; the program's own ".gdt" file.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

class DibSurface;
class Source;

// What a ".gdt" file carries besides its picture: four values and a name, unread by the game.
struct GdtInfo {
  uint16_t values[4] = {};
  char name[22] = {};  // NUL-terminated, at most 21 bytes
};

// The first of name + ".gdt", ".tif", ".png" the source holds, decoded. markUsed adds the name
// found to the images seen. A name found under none of them gives null with allowMissing, else
// the fatal error; a file that is there but does not decode is fatal too.
std::unique_ptr<DibSurface> LoadImage(Source* source, std::string_view name, int32_t allowMissing, int32_t markUsed,
                                      GdtInfo* info);
// A whole PNG file of the source decoded into a new surface of that depth.
std::unique_ptr<DibSurface> LoadSurfaceArchive_Qd(Source* source, std::string_view name, int32_t bits);
// A ".gdt" file's bytes as a 32-bit surface, or null when the file is damaged (too short, or
// its picture does not fit what the file holds).
std::unique_ptr<DibSurface> DecodeGdt(std::span<const uint8_t> file, GdtInfo* info);
