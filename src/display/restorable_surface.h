// Restorable display surfaces: a registry of surfaces that know where their picture came from
// (a picture file, an entry of a resource source, a DIB in memory), so that they can be made
// and, after the display was lost, reloaded; and the uploads that make a display surface from
// a DIB or a BMP file image or copy one into an existing surface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/dib_info.h"
#include "platform/display.h"

enum RestorableKind : int32_t {
  kRestorableFree = 0,
  kRestorableFile = 1,      // a picture file, by path
  kRestorableEntry = 2,     // an entry of a resource source
  kRestorableDib = 3,       // a DIB in memory
  kRestorableNoPicture = 4  // never reloaded
};

struct RestorableSurface {
  int32_t kind = kRestorableFree;
  plat::DisplaySurface* surface = nullptr;  // null until made
  const void* source = nullptr;             // kind 2: the Source; kind 3: the DIB's header and colour table
  const void* name = nullptr;               // kinds 1 and 2: the NUL-terminated path or entry name;
                                            // kind 3: the pixels, or null for pixels behind the colour table
  plat::DisplayObject* direct_draw = nullptr;
  PaletteEntry* palette = nullptr;  // 256 entries refilled at every load, or null
  uint16_t palette_first = 0, palette_count = 0;
  uint32_t caps = 0;
  int32_t spare = 0;
};

constexpr int32_t kSurfaceRegistrySize = 64;
extern RestorableSurface g_surface_registry[kSurfaceRegistrySize];

// Kind, surface and spare of every record become 0.
void ClearSurfaceRegistry();
// surface_restore for every record in use whose surface reports itself lost.
void RestoreLostSurfaces();
// Makes the record's surface when it has none (an ExceptionHandle of source "surface.cpp" when
// that fails, also for a picture that cannot be read or decoded), otherwise reloads its pixels
// (left as they were when the picture cannot be read); refills the palette.
plat::DisplaySurface* surface_restore(RestorableSurface* record);

// info is a trusted header followed by its colour table; pixels null: right behind it.
plat::DisplaySurface* CreateSurfaceFromDib(plat::DisplayObject* direct_draw, const plat::BitmapInfoHeader* info,
                                           const uint8_t* pixels, uint32_t caps);
// A whole BMP file of size bytes; null when DirectDraw refuses, or the image is not a BMP.
plat::DisplaySurface* CreateSurfaceFromBmp(plat::DisplayObject* direct_draw, const uint8_t* image, size_t size,
                                           uint32_t caps);
void ReloadSurfaceFromDib(plat::DisplaySurface* surface, const plat::BitmapInfoHeader* info, const uint8_t* pixels);
// False (the surface untouched) when the image is not a BMP.
bool ReloadSurfaceFromBmp(plat::DisplaySurface* surface, const uint8_t* image, size_t size);

// Direct copies into a locked surface, the picture's top row first; each row is cut to the
// surface. They return the lock's result (0 when copied).
int32_t CopyDib8ToSurface(plat::DisplaySurface* surface, const plat::BitmapInfoHeader* info, const uint8_t* pixels);
int32_t CopyDib24ToSurface24(plat::DisplaySurface* surface, const plat::BitmapInfoHeader* info, const uint8_t* pixels);
int32_t CopyDib24ToSurface32(plat::DisplaySurface* surface, const plat::BitmapInfoHeader* info, const uint8_t* pixels);
// The same from BMP file images; kDisplayInvalidParams for an image that is not a BMP of
// that depth.
int32_t CopyBmp8ToSurface(plat::DisplaySurface* surface, const uint8_t* image, size_t size);
int32_t CopyBmp24ToSurface24(plat::DisplaySurface* surface, const uint8_t* image, size_t size);
int32_t CopyBmp24ToSurface32(plat::DisplaySurface* surface, const uint8_t* image, size_t size);

// A DIB section: the header, its colour table and its rows, owned.
struct DibBitmap {
  plat::BitmapInfoHeader header;
  std::vector<plat::RgbQuad> colors;
  std::vector<uint8_t> bits;
};
// Copies the bitmap's block at (x, y) (width or height 0: the bitmap's) to the surface's
// top-left corner through the surface's drawing context. 0x80004005 without bitmap or surface;
// otherwise the result of taking the surface's context.
int32_t CopyBitmapToSurface(plat::DisplaySurface* surface, const DibBitmap* bitmap, int32_t x, int32_t y, int32_t width,
                            int32_t height);

// Colours first .. first + count - 1 of the picture's colour table (clamped to the table and to
// 256 entries); the flags of entries 0-9 and 246-255 become 0x40, the others 0.
void PaletteFromDib(const plat::BitmapInfoHeader* info, PaletteEntry* palette, int32_t first, int32_t count);
void PaletteFromBmp(const uint8_t* image, size_t size, PaletteEntry* palette, int32_t first, int32_t count);
