// The GDI stand-in: DIB sections, memory contexts, device-dependent bitmaps made from DIBs,
// and BitBlt / StretchBlt between contexts. Pure memory work, the same for both backends.
// A context draws into whatever bitmap is selected into it; the window's context (added with
// the window piece) is a context over the window's framebuffer bitmap, so these blits reach
// the window unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

// The 40-byte header of a device-independent bitmap, as stored in BMP files and packed DIBs.
struct BitmapInfoHeader {
  uint32_t size = 0;
  int32_t width = 0;
  int32_t height = 0;  // positive: bottom-up rows; negative: top-down
  uint16_t planes = 0;
  uint16_t bit_count = 0;
  uint32_t compression = 0;
  uint32_t size_image = 0;
  int32_t x_pels_per_meter = 0;
  int32_t y_pels_per_meter = 0;
  uint32_t clr_used = 0;
  uint32_t clr_important = 0;
};
static_assert(sizeof(BitmapInfoHeader) == 40);

// One colour-table entry: blue, green, red, reserved.
struct RgbQuad {
  uint8_t blue = 0, green = 0, red = 0, reserved = 0;
};

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;

// Largest DIB section the stand-in makes (pixel bytes).
constexpr uint64_t kMaxDibBytes = uint64_t(1) << 28;

// Bytes per row of a DIB: whole 32-bit words. 0 when the width or depth is unusable.
uint64_t DibStride(int32_t width, int bit_count);

struct Bitmap;  // a DIB section or a device-dependent bitmap
struct Dc;      // a memory context

// A DIB section: zeroed pixel memory (16-byte aligned) and a copy of the header with its colour
// table or bit-field masks (colour entries as the header counts them, at most 256). The header
// is trusted to be followed by that table. Null for an unsupported header (depth, compression,
// zero or huge size).
Bitmap* CreateDibSection(const BitmapInfoHeader* info, void** bits_out);
// A device-dependent bitmap initialised from a DIB: 32-bit pixels 0x00RRGGBB, top row first.
// bits_size is the number of bytes available at bits; rows that do not fit are refused.
Bitmap* CreateBitmapFromDib(const BitmapInfoHeader* info, const void* bits, size_t bits_size);
// Plain bitmap description; false for null.
struct BitmapDesc {
  int32_t width = 0, height = 0;  // height as created (sign = row order for DIB sections)
  int bit_count = 0;
  void* bits = nullptr;
  bool dib_section = false;
};
bool GetBitmapDesc(const Bitmap* bitmap, BitmapDesc* out);
// False when the bitmap is still selected into a context.
bool DeleteBitmap(Bitmap* bitmap);

Dc* CreateMemoryDc();
void DeleteDc(Dc* dc);
// Selects the bitmap and returns true; false when it is selected into another context.
// Null deselects.
bool SelectBitmap(Dc* dc, Bitmap* bitmap);
Bitmap* SelectedBitmap(const Dc* dc);

// Copies a w x h block; both contexts need a bitmap. Parts outside either bitmap are skipped.
// Supported: equal depths, 8 -> 32 through the colour table, 24 -> 32. False otherwise.
bool BitBlt(Dc* dst, int32_t x, int32_t y, int32_t w, int32_t h, Dc* src, int32_t sx, int32_t sy);
// Nearest-pixel scaling of the source block onto the destination block (negative sizes
// mirror), with the depths BitBlt takes.
bool StretchBlt(Dc* dst, int32_t x, int32_t y, int32_t w, int32_t h, Dc* src, int32_t sx, int32_t sy, int32_t sw,
                int32_t sh);

}  // namespace plat
