// The GDI stand-in: DIB sections, memory contexts, device-dependent bitmaps made from DIBs,
// and BitBlt / StretchBlt between contexts. Pure memory work, the same for both backends.
// A context draws into whatever bitmap is selected into it; the window's context (added with
// the window piece) is a context over the window's framebuffer bitmap, so these blits reach
// the window unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

struct Window;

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

// The red, green and blue masks of a BI_BITFIELDS DIB lie inside a header of 52 bytes or more
// (the V2 to V5 headers, at byte 40), and follow a 40-byte header as three colour entries.
constexpr uint32_t kHeaderMasksOffset = 40;
constexpr bool DibMasksInHeader(const BitmapInfoHeader& h) { return h.compression == kBiBitfields && h.size >= 52; }

// Largest DIB section the stand-in makes (pixel bytes).
constexpr uint64_t kMaxDibBytes = uint64_t(1) << 28;

// Bytes per row of a DIB: whole 32-bit words. 0 when the width or depth is unusable.
uint64_t DibStride(int32_t width, int bit_count);

struct Bitmap;      // a DIB section or a device-dependent bitmap
struct Dc;          // a memory context
struct FontHandle;  // font.h

// A rectangle in context pixels {left, top, right, bottom}, right and bottom exclusive.
struct GdiRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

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
// The bitmap's colour table (count entries); null for a bitmap without one.
const RgbQuad* BitmapColors(const Bitmap* bitmap, size_t* count);
// Row y (0 = top) of the bitmap's pixels, and its width and height; y must be in range.
uint8_t* BitmapRow(const Bitmap* bitmap, int32_t y);

// The text state of a context: the selected font (the previous one is returned) and the text
// and background colours (0x00BBGGRR; the previous value is returned). A new context has no
// font, black text on a white background.
FontHandle* SelectFont(Dc* dc, FontHandle* font);
FontHandle* SelectedFont(const Dc* dc);
uint32_t SetTextColor(Dc* dc, uint32_t color);
uint32_t SetBkColor(Dc* dc, uint32_t color);
uint32_t TextColor(const Dc* dc);
uint32_t BkColor(const Dc* dc);
// Drawing is synchronous here; kept so callers flush where the engine did.
inline void GdiFlush() {}

// Copies a w x h block; both contexts need a bitmap. Parts outside either bitmap are skipped.
// Supported: equal depths, 8 -> 32 through the colour table, 24 -> 32. False otherwise.
bool BitBlt(Dc* dst, int32_t x, int32_t y, int32_t w, int32_t h, Dc* src, int32_t sx, int32_t sy);
// Nearest-pixel scaling of the source block onto the destination block (negative sizes
// mirror), with the depths BitBlt takes.
bool StretchBlt(Dc* dst, int32_t x, int32_t y, int32_t w, int32_t h, Dc* src, int32_t sx, int32_t sy, int32_t sw,
                int32_t sh);
// Moves the pixels of the scroll rectangle (null = the whole bitmap) by (dx, dy); only pixels
// landing inside the clip rectangle (null = the whole bitmap) change. Uncovered pixels keep
// their old values. False without a bitmap.
bool ScrollDc(Dc* dc, int32_t dx, int32_t dy, const GdiRect* scroll, const GdiRect* clip);

// The main window's own context: a context over its client framebuffer, so that blits into it
// reach the window. The window shows no alpha: every pixel blitted there becomes opaque. Null
// for a window without a framebuffer (and in the headless backend while a test makes window
// contexts fail). In the headless backend every blit into it is logged ("gdi: window blit ...").
Dc* GetWindowDc(Window* window);
// Gives the context back; when anything was blitted into it the window shows its framebuffer
// (PresentClient). False for a context that is no window context of that window.
bool ReleaseWindowDc(Window* window, Dc* dc);

// System colours as 0x00BBGGRR, as a fixed light desktop scheme has them.
constexpr int32_t kColorWindow = 5;
uint32_t GetSysColor(int32_t index);

}  // namespace plat
