// Restorable surfaces: the registry and its restore after a lost display, the direct copies
// and the converting path, BMP validation, palettes and the two exceptions.
#include "display/restorable_surface.h"

#include <gtest/gtest.h>

#include <cstring>

#include "archive/source.h"
#include "base/exception.h"
#include "display/display_device.h"
#include "display_fixture.h"
#include "platform/files.h"
#include "support/picture_files.h"

namespace {

// A bottom-up DIB in one block: header, colour table, rows.
struct Dib {
  // Everything is in one block and the pointers are worked out on each call, so a Dib can be
  // copied. A pointer from info() or pixels() holds only while this vector lives and keeps its
  // size.
  std::vector<uint8_t> bytes;
  const plat::BitmapInfoHeader* info() const { return reinterpret_cast<const plat::BitmapInfoHeader*>(bytes.data()); }
  // Points at the first stored row, which is the bottom row of the picture.
  uint8_t* pixels() { return bytes.data() + 40 + 4 * colors; }
  // Stays 0 for depths without a table, and the rows then follow the header directly.
  int32_t colors = 0;
};

// Row y counted from the top; each pixel byte is (y * 16 + byte index).
Dib MakeDib(int32_t width, int32_t height, int32_t bits) {
  Dib d;
  d.colors = bits == 8 ? 256 : 0;
  // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 16 bytes instead of 15, and
  // 10 pixels of 8 bits take 12.
  int64_t row = DibRowSize(width, bits);
  d.bytes.assign(size_t(40 + 4 * d.colors + row * height), 0);
  plat::BitmapInfoHeader h;
  h.size = 40;
  h.planes = 1;
  h.width = width;
  h.height = height;
  h.bit_count = uint16_t(bits);
  std::memcpy(d.bytes.data(), &h, 40);
  for (int32_t i = 0; i < d.colors; ++i) {
    uint8_t* q = d.bytes.data() + 40 + 4 * i;
    // A table entry is stored as blue, green, red. Entry 4 is 4, 251, 2, so swapped channels would
    // show in a test.
    q[0] = uint8_t(i), q[1] = uint8_t(255 - i), q[2] = uint8_t(i / 2);
  }
  for (int32_t y = 0; y < height; ++y) {
    // Row 0 of the picture goes to the end of the block. The padding bytes get values as well, so
    // a copy that runs past the width can be noticed.
    uint8_t* r = d.pixels() + (height - 1 - y) * row;
    for (int64_t b = 0; b < row; ++b) r[b] = uint8_t(y * 16 + b);
  }
  return d;
}

// The same picture as a BMP file image.
std::vector<uint8_t> MakeBmp(const Dib& d) {
  std::vector<uint8_t> out(14, 0);
  out[0] = 'B', out[1] = 'M';
  // The offset names the first stored row: 54 without a colour table, 14 + 40 + 1024 = 1078 with
  // 256 entries.
  uint32_t size = uint32_t(14 + d.bytes.size()), offset = uint32_t(14 + 40 + 4 * d.colors);
  std::memcpy(&out[2], &size, 4);
  std::memcpy(&out[10], &offset, 4);
  out.insert(out.end(), d.bytes.begin(), d.bytes.end());
  return out;
}

// The registry is global, so it is cleared on both sides of each test.
class RestorableTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    ClearSurfaceRegistry();
  }
  void TearDown() override {
    // Surfaces left in the registry are released here, before their display object. A test
    // releases only those it holds outside the registry.
    for (RestorableSurface& r : g_surface_registry) plat::ReleaseSurface(r.surface);
    ClearSurfaceRegistry();
    plat::ReleaseDisplayObject(object);
    DisplayTest::TearDown();
  }
  // A display object whose surfaces have the given depth.
  void Open(int32_t depth) {
    // The depth has to be in the fixture before the display object is created from it.
    plat::headless::DisplayFixture f = plat::headless::DefaultDisplayFixture();
    f.desktop.bits = depth;
    plat::headless::SetDisplayFixture(f);
    ASSERT_EQ(plat::CreateDisplayObject(nullptr, &object), 0);
    ASSERT_EQ(plat::SetCooperativeLevel(object, window, plat::kCoopNormal), 0);
  }
  // Copies the bytes out so that the surface is unlocked again before the caller compares. Rows
  // are found by the pitch, which can be larger than the width in bytes.
  std::vector<uint8_t> Row(plat::DisplaySurface* s, int32_t y, int32_t bytes) {
    plat::SurfaceLock lock;
    // EXPECT is used since ASSERT returns without a value and does not compile in a function that
    // returns one.
    EXPECT_EQ(plat::LockSurface(s, 0, &lock), 0);
    std::vector<uint8_t> out(lock.bits + y * lock.pitch, lock.bits + y * lock.pitch + bytes);
    plat::UnlockSurface(s);
    return out;
  }
  plat::DisplayObject* object = nullptr;
};

TEST_F(RestorableTest, AnEmptyRegistryRestoresNothing) {
  Open(32);
  plat::headless::LoseDisplaySurfaces();
  // Reading the log also empties it, so the next call shows only what the restore itself did.
  Calls("display");
  RestoreLostSurfaces();
  EXPECT_TRUE(Calls("display").empty());
}

TEST_F(RestorableTest, ALostDibSurfaceIsReloadedAndOthersAreLeftAlone) {
  Open(32);
  Dib d = MakeDib(5, 3, 24);
  // The records sit in slots 3 and 5 with empty ones before them: the restore has to go through
  // the whole registry and not stop at the first empty slot.
  RestorableSurface& rec = g_surface_registry[3];
  rec.kind = kRestorableDib;
  // The record keeps only the pointer. The restore below reads the picture from it again, so the
  // DIB must outlive the record's use.
  rec.source = d.info();
  rec.direct_draw = object;
  rec.caps = plat::kCapsSystemMemory;
  plat::DisplaySurface* s = surface_restore(&rec);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(rec.surface, s);
  // 840 is the requested system memory bit, 800, with the offscreen bit, 40, added.
  EXPECT_EQ(Calls("display").back(), "surface caps 840 5x3 -> ok");
  plat::SurfaceDesc desc;
  plat::GetSurfaceDesc(s, &desc);
  EXPECT_EQ(desc.width, 5);
  EXPECT_EQ(desc.height, 3);

  // A surface with no picture and a surface that is not lost stay as they are.
  plat::DisplaySurface* plain = nullptr;
  plat::SurfaceRequest req{plat::kDescCaps | plat::kDescWidth | plat::kDescHeight, plat::kCapsOffscreenPlain, 2, 2, 0};
  ASSERT_EQ(plat::CreateSurface(object, req, &plain), 0);
  // This record has a surface but nothing to load it from, so the surface stays lost.
  g_surface_registry[5] = {kRestorableNoPicture, plain};

  // The picture is painted over first, so the right pixels after the restore can only come from
  // loading the DIB again.
  plat::ColorFillSurface(s, nullptr, 0);
  plat::headless::LoseDisplaySurfaces();
  RestoreLostSurfaces();
  EXPECT_EQ(plat::IsSurfaceLost(s), 0);
  EXPECT_EQ(plat::IsSurfaceLost(plain), plat::kDisplaySurfaceLost);
  std::vector<uint8_t> top = Row(s, 0, 4);
  EXPECT_EQ(top, (std::vector<uint8_t>{0, 1, 2, 0}));  // blue, green, red of the top row's first pixel

  Calls("display");
  RestoreLostSurfaces();  // nothing is lost now
  EXPECT_TRUE(Calls("display").empty());
}

TEST_F(RestorableTest, TextureCapsStandAloneAndOthersGetOffscreenPlain) {
  Open(32);
  Dib d = MakeDib(2, 2, 24);
  // With the texture bit, 1000, set, the system memory bit, 800, is dropped and no offscreen bit
  // is added.
  plat::DisplaySurface* a = CreateSurfaceFromDib(object, d.info(), nullptr, 0x1800);
  EXPECT_EQ(Calls("display").back(), "surface caps 1000 2x2 -> ok");
  plat::ReleaseSurface(a);
}

// The bytes are colour numbers and are copied without a look at the table. Rows are 12 bytes apart
// for 10 pixels, so the top row starts at byte 24 and each following one 12 bytes earlier.
TEST_F(RestorableTest, EightBitRowsCopyTheWidthAndStepBackByTheirPaddedSize) {
  Open(8);
  Dib d = MakeDib(10, 3, 8);
  plat::DisplaySurface* s = CreateSurfaceFromDib(object, d.info(), nullptr, 0);
  ASSERT_NE(s, nullptr);
  for (int32_t y = 0; y < 3; ++y) {
    std::vector<uint8_t> row = Row(s, y, 12);
    for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(row[x], y * 16 + x) << x << "," << y;
    EXPECT_EQ(row[10], 0) << "the row's padding is not copied";
  }
  plat::ReleaseSurface(s);
}

TEST_F(RestorableTest, TwentyFourBitPixelsBecomeWordsOnAThirtyTwoBitSurface) {
  Open(32);
  Dib d = MakeDib(5, 2, 24);                                            // rows of 16 bytes
  d.pixels()[16] = 0x11, d.pixels()[17] = 0x22, d.pixels()[18] = 0x33;  // the top row's first pixel
  plat::DisplaySurface* s = CreateSurfaceFromDib(object, d.info(), nullptr, 0);
  ASSERT_NE(s, nullptr);
  std::vector<uint8_t> top = Row(s, 0, 8);
  uint32_t word;
  std::memcpy(&word, top.data(), 4);
  // The bytes 11, 22, 33 are blue, green and red; read as a little-endian word they give
  // 0x00332211 with the top byte 0. The second pixel's bytes 3, 4, 5 give 0x00050403.
  EXPECT_EQ(word, 0x00332211u);
  std::memcpy(&word, top.data() + 4, 4);
  EXPECT_EQ(word, 0x00050403u);
  EXPECT_EQ(Row(s, 1, 1)[0], 16) << "the bottom row comes from the first stored row";
  plat::ReleaseSurface(s);
}

TEST_F(RestorableTest, TwentyFourOnTwentyFourCopiesBytesAsTheyAre) {
  Open(24);
  Dib d = MakeDib(5, 2, 24);
  plat::DisplaySurface* s = CreateSurfaceFromDib(object, d.info(), nullptr, 0);
  ASSERT_NE(s, nullptr);
  std::vector<uint8_t> top = Row(s, 0, 16);
  // Five pixels are 15 bytes. The sixteenth is the row's padding and is not compared.
  for (int32_t b = 0; b < 15; ++b) EXPECT_EQ(top[b], b);
  plat::ReleaseSurface(s);
}

TEST_F(RestorableTest, OtherDepthPairsGoThroughTheDrawingContext) {
  Open(16);
  Dib d = MakeDib(2, 1, 24);
  d.pixels()[0] = 0xFF, d.pixels()[1] = 0, d.pixels()[2] = 0;  // blue
  plat::DisplaySurface* s = CreateSurfaceFromDib(object, d.info(), nullptr, 0);
  ASSERT_NE(s, nullptr);
  // The pixel's two bytes are put together low byte first, so blue is in the lowest five bits.
  std::vector<uint8_t> p = Row(s, 0, 2);
  EXPECT_EQ(p[0] | p[1] << 8, 0x001F) << "5-6-5 blue";
  plat::ReleaseSurface(s);
  // The next Open overwrites the pointer, so the first display object has to be released before
  // it.
  plat::ReleaseDisplayObject(object);

  Open(24);
  Dib e = MakeDib(2, 1, 8);
  // The surface has no palette, so the pixel must arrive as the colours of entry 4 and not as its
  // number.
  e.pixels()[0] = 4;  // colour 4: blue 4, green 251, red 2
  s = CreateSurfaceFromDib(object, e.info(), nullptr, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Row(s, 0, 3), (std::vector<uint8_t>{4, 251, 2}));
  plat::ReleaseSurface(s);
}

// Pictures of 1 and 4 bits go through the drawing context as well, each pixel through its
// colour-table entry (the high bits of a byte hold the leftmost pixel).
TEST_F(RestorableTest, OneAndFourBitPicturesConvertThroughTheirColorTables) {
  Open(32);
  struct Case {
    uint16_t bits;
    uint8_t first_byte;
    std::vector<uint32_t> words;  // the first three pixels of the top row
  };
  for (const Case& c : {Case{1, 0xA0, {0x00030201, 0x00000000, 0x00030201}},     // 1 0 1
                        Case{4, 0x10, {0x00030201, 0x00000000, 0x00000000}}}) {  // 1 0, 0
    SCOPED_TRACE(c.bits);
    // One bit gives 2 table entries and four bits give 16, which moves the start of the pixels
    // from byte 48 to byte 104.
    const int32_t colors = 1 << c.bits, width = 3;
    std::vector<uint8_t> bytes(size_t(40 + 4 * colors + DibRowSize(width, c.bits)), 0);
    plat::BitmapInfoHeader h;
    h.size = 40;
    h.planes = 1;
    h.width = width;
    h.height = 1;
    h.bit_count = c.bits;
    std::memcpy(bytes.data(), &h, 40);
    uint8_t* table = bytes.data() + 40;
    table[4] = 1, table[5] = 2, table[6] = 3;  // entry 1: blue 1, green 2, red 3
    // 0xA0 is 1010 0000 in bits, so pixels 0 and 2 use entry 1. 0x10 holds entry 1 and then entry
    // 0, and the third pixel comes from the next byte, which is 0.
    bytes[size_t(40 + 4 * colors)] = c.first_byte;
    plat::DisplaySurface* s =
        CreateSurfaceFromDib(object, reinterpret_cast<const plat::BitmapInfoHeader*>(bytes.data()), nullptr, 0);
    ASSERT_NE(s, nullptr);
    std::vector<uint8_t> row = Row(s, 0, 12);
    for (int32_t x = 0; x < width; ++x) {
      uint32_t word;
      std::memcpy(&word, row.data() + 4 * x, 4);
      // The top byte carries no colour and is left out of the comparison.
      EXPECT_EQ(word & 0xFFFFFF, c.words[size_t(x)]) << "pixel " << x;
    }
    plat::ReleaseSurface(s);
  }
}

// A 16-bit picture with 5-6-5 bit fields is read with its own masks, not as 5-5-5.
TEST_F(RestorableTest, SixteenBitFieldsPicturesUseTheirMasks) {
  Open(32);
  // 40 bytes of header, 12 of masks and one row of two 16-bit pixels, which needs no padding.
  std::vector<uint8_t> bytes(40 + 12 + 4, 0);
  plat::BitmapInfoHeader h;
  h.size = 40;
  h.planes = 1;
  h.width = 2;
  h.height = 1;
  h.bit_count = 16;
  // This value announces that three colour masks follow the header, which puts the pixels at byte
  // 52.
  h.compression = 3;
  std::memcpy(bytes.data(), &h, 40);
  const uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
  std::memcpy(bytes.data() + 40, masks, 12);
  // These values tell the two layouts apart: read as 5-5-5, 0x07E0 would have red 1 beside the
  // full green, and 0xF800 only red 30 of 31.
  const uint16_t pixels[2] = {0xF800, 0x07E0};  // full red, full green
  std::memcpy(bytes.data() + 52, pixels, 4);
  plat::DisplaySurface* s =
      CreateSurfaceFromDib(object, reinterpret_cast<const plat::BitmapInfoHeader*>(bytes.data()), nullptr, 0);
  ASSERT_NE(s, nullptr);
  std::vector<uint8_t> row = Row(s, 0, 8);
  uint32_t words[2];
  std::memcpy(words, row.data(), 8);
  EXPECT_EQ(words[0] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(words[1] & 0xFFFFFF, 0x00FF00u);
  plat::ReleaseSurface(s);
}

TEST_F(RestorableTest, BitfieldBmpsFindTheirMasksInsideALargeHeaderAndTheirRowsAtTheirOffset) {
  Open(32);
  const uint32_t masks[4] = {0xF800, 0x07E0, 0x001F, 0};
  for (uint32_t header : {40u, 108u, 124u}) {
    // The gap puts unused bytes before the rows, so a reader that works out their place from the
    // header size instead of the file's offset gets wrong pixels. The pixel bytes are 0xF800 and
    // 0x07E0, low byte first.
    for (uint32_t gap : {0u, 6u}) {
      std::vector<uint8_t> bmp = support::EncodeBitfieldsBmp(2, 1, 16, header, masks, {0x00, 0xF8, 0xE0, 0x07}, gap);
      plat::DisplaySurface* s = CreateSurfaceFromBmp(object, bmp.data(), bmp.size(), 0);
      ASSERT_NE(s, nullptr) << header << " " << gap;
      std::vector<uint8_t> row = Row(s, 0, 8);
      uint32_t words[2];
      std::memcpy(words, row.data(), 8);
      EXPECT_EQ(words[0] & 0xFFFFFF, 0xFF0000u) << header << " " << gap;
      EXPECT_EQ(words[1] & 0xFFFFFF, 0x00FF00u) << header << " " << gap;
      plat::ReleaseSurface(s);
    }
  }
}

TEST_F(RestorableTest, ALockThatIsStillDrawingIsAskedAgainAndOtherFailuresCopyNothing) {
  Open(32);
  Dib d = MakeDib(2, 1, 24);
  d.pixels()[0] = 9;
  plat::SurfaceRequest req{plat::kDescCaps | plat::kDescWidth | plat::kDescHeight, plat::kCapsOffscreenPlain, 2, 1, 0};
  plat::DisplaySurface* s = nullptr;
  ASSERT_EQ(plat::CreateSurface(object, req, &s), 0);
  plat::headless::DisplayFaults f;
  // Three lock attempts answer that the surface is still drawing. The copy keeps asking and
  // succeeds, and its pixel is there afterwards.
  f.lock_busy = 3;
  plat::headless::SetDisplayFaults(f);
  EXPECT_EQ(CopyDib24ToSurface32(s, d.info(), d.pixels()), 0);
  EXPECT_EQ(Row(s, 0, 1)[0], 9);
  f.lock_busy = 0;
  // This failure is not one to wait for, so it is returned as it is.
  f.lock = true;
  plat::headless::SetDisplayFaults(f);
  EXPECT_EQ(CopyDib24ToSurface32(s, d.info(), d.pixels()), plat::kDisplayFailed);
  // The lock fault is still set, yet the answer is the parameter error: the depth is checked
  // before the surface is locked.
  EXPECT_EQ(CopyDib8ToSurface(s, d.info(), d.pixels()), plat::kDisplayInvalidParams) << "not an 8-bit picture";
  plat::ReleaseSurface(s);
}

TEST_F(RestorableTest, BmpImagesAreCheckedBeforeAnyPixelIsCopied) {
  Open(32);
  Dib d = MakeDib(4, 4, 24);
  std::vector<uint8_t> bmp = MakeBmp(d);
  plat::DisplaySurface* s = CreateSurfaceFromBmp(object, bmp.data(), bmp.size(), 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Row(s, 0, 3), (std::vector<uint8_t>{0, 1, 2}));

  // Each image is a copy of the good one with a single thing broken. Offsets are written as 14 for
  // the file header plus the place in the picture header.
  std::vector<std::vector<uint8_t>> bad;
  bad.push_back(std::vector<uint8_t>(bmp.begin(), bmp.end() - 1));  // a row short
  bad.push_back(bmp), bad.back()[0] = 'X';                          // no "BM"
  bad.push_back(bmp), bad.back()[14 + 4] = 0;                       // width 0
  bad.push_back(bmp), bad.back()[14 + 14] = 7;                      // 7 bits per pixel
  // The second byte of the height turns 4 into 0x7F04, or 32516 rows, far more than the data
  // holds.
  bad.push_back(bmp), bad.back()[14 + 9] = 0x7F;                    // a huge height
  bad.push_back(std::vector<uint8_t>(bmp.begin(), bmp.begin() + 20));
  for (const std::vector<uint8_t>& image : bad) {
    // All three entry points have to refuse the image, each in its own way: a null surface, false,
    // or the parameter error.
    EXPECT_EQ(CreateSurfaceFromBmp(object, image.data(), image.size(), 0), nullptr);
    EXPECT_FALSE(ReloadSurfaceFromBmp(s, image.data(), image.size()));
    EXPECT_EQ(CopyBmp24ToSurface32(s, image.data(), image.size()), plat::kDisplayInvalidParams);
  }
  EXPECT_EQ(Row(s, 0, 3), (std::vector<uint8_t>{0, 1, 2})) << "the surface is untouched";

  // A picture larger than the surface is cut to it.
  Dib big = MakeDib(8, 8, 24);
  std::vector<uint8_t> big_bmp = MakeBmp(big);
  EXPECT_TRUE(ReloadSurfaceFromBmp(s, big_bmp.data(), big_bmp.size()));
  // Row 3 of the large picture begins with 3 * 16 = 48, so the top-left part is kept and nothing
  // is scaled.
  EXPECT_EQ(Row(s, 3, 3), (std::vector<uint8_t>{48, 49, 50}));
  plat::ReleaseSurface(s);
}

TEST_F(RestorableTest, PalettesCopyTheirRangeAndRewriteEveryFlag) {
  Dib d = MakeDib(1, 1, 8);
  PaletteEntry palette[256];
  // Each entry starts with values that the copy can be told from, including flags of 9, which must
  // be gone afterwards even outside the copied range.
  for (PaletteEntry& e : palette) e = {7, 7, 7, 9};
  PaletteFromDib(d.info(), palette, 0, 16);
  EXPECT_EQ(palette[15].blue, 15);
  EXPECT_EQ(palette[15].green, 240);
  EXPECT_EQ(palette[15].red, 7);
  EXPECT_EQ(palette[16].blue, 7) << "outside the range the colours stay";
  // The flags depend on the entry's number alone: 0x40 for the first ten and the last ten entries,
  // 0 for those between.
  EXPECT_EQ(palette[9].flags, 0x40);
  EXPECT_EQ(palette[10].flags, 0);
  EXPECT_EQ(palette[245].flags, 0);
  EXPECT_EQ(palette[246].flags, 0x40);

  PaletteFromDib(d.info(), palette, 250, 100);  // clamped to 256 entries
  EXPECT_EQ(palette[255].blue, 255);
  std::vector<uint8_t> bmp = MakeBmp(d);
  // From -5, seven entries reach up to number 1, so only 0 and 1 lie in the palette.
  PaletteFromBmp(bmp.data(), bmp.size(), palette, -5, 7);
  EXPECT_EQ(palette[1].blue, 1);
}

// Each way of loading raises the exception with its own line number. The PNG case has a mixed-case
// ending, so endings are compared without regard to case, and a record without a name is shown as
// "DIB".
TEST_F(RestorableTest, APictureThatCannotBeMadeRaisesTheSurfaceException) {
  Open(32);
  struct {
    int32_t kind;
    const char* name;
    int32_t line;
    const char* shown;
  } cases[] = {
      {kRestorableFile, "missing.bmp", 163, "missing.bmp"},
      {kRestorableFile, "missing.PnG", 146, "missing.PnG"},
      {kRestorableDib, nullptr, 183, "DIB"},
  };
  plat::BitmapInfoHeader broken;  // bit count 0
  for (auto& c : cases) {
    RestorableSurface rec{c.kind, nullptr, c.kind == kRestorableDib ? static_cast<const void*>(&broken) : nullptr,
                          c.name, object};
    try {
      surface_restore(&rec);
      // Reached only if nothing was thrown; without it a silent success would pass.
      ADD_FAILURE() << c.line;
    } catch (const ExceptionHandle& e) {
      EXPECT_STREQ(e.source, "surface.cpp");
      EXPECT_EQ(e.line, c.line);
      EXPECT_EQ(e.type, 0);
      EXPECT_EQ(std::string(e.message), std::string("surface_restore: Don't created surface (") + c.shown + ")");
    }
  }
  // DirectDraw refusing the surface raises the same.
  plat::headless::DisplayFaults f;
  f.offscreen = true;
  plat::headless::SetDisplayFaults(f);
  Dib d = MakeDib(2, 2, 24);
  RestorableSurface rec{kRestorableDib, nullptr, d.info(), nullptr, object};
  // The DIB itself is good, so the refused surface is the only cause.
  EXPECT_THROW(surface_restore(&rec), ExceptionHandle);
}

TEST_F(RestorableTest, PictureFilesLoadAndAFailedReloadLeavesTheSurface) {
  Open(32);
  Dib d = MakeDib(3, 2, 24);
  std::vector<uint8_t> bmp = MakeBmp(d);
  std::string path = InFolder("pic.bmp");
  ASSERT_TRUE(plat::WriteFileAtomic(path, bmp));
  RestorableSurface& rec = g_surface_registry[0];
  rec = {kRestorableFile, nullptr, nullptr, nullptr, object};
  // The record keeps this pointer and the restore opens the file by it again, so the string must
  // live as long as the record is used.
  rec.name = path.c_str();
  ASSERT_NE(surface_restore(&rec), nullptr);
  EXPECT_EQ(Row(rec.surface, 0, 3), (std::vector<uint8_t>{0, 1, 2}));

  ASSERT_TRUE(plat::RemoveFile(path));
  plat::headless::LoseDisplaySurfaces();
  RestoreLostSurfaces();  // the file is gone: the surface is left as it was
  EXPECT_EQ(plat::IsSurfaceLost(rec.surface), plat::kDisplaySurfaceLost);
  // Brings the surface back without loading a picture. The old pixels are still there, which shows
  // that the failed reload wrote nothing. Unlike surface_restore, the restore of the registry lets
  // a missing file pass without an exception.
  ASSERT_EQ(plat::RestoreSurface(rec.surface), 0);
  EXPECT_EQ(Row(rec.surface, 0, 3), (std::vector<uint8_t>{0, 1, 2}));

  // A PNG goes through the picture decoder.
  support::PngRecipe recipe;
  recipe.width = 1;
  recipe.height = 1;
  recipe.color_type = 2;  // RGB
  // The recipe gives red, green, blue, while the surface holds blue first, so 2, 1, 0 is read back
  // as 0, 1, 2.
  recipe.rows = {2, 1, 0};
  std::string png = InFolder("pic.PNG");
  ASSERT_TRUE(plat::WriteFileAtomic(png, support::EncodePngRecipe(recipe)));
  RestorableSurface& rec2 = g_surface_registry[1];
  rec2 = {kRestorableFile, nullptr, nullptr, png.c_str(), object};
  ASSERT_NE(surface_restore(&rec2), nullptr);
  EXPECT_EQ(Row(rec2.surface, 0, 3), (std::vector<uint8_t>{0, 1, 2}));
}

TEST_F(RestorableTest, SourceEntriesLoadAsBmpOrPngAndAMissingOneRaisesTheSourcesError) {
  Open(32);
  ASSERT_TRUE(plat::WriteFileAtomic(InFolder("pic.bmp"), MakeBmp(MakeDib(2, 2, 24))));
  support::PngRecipe recipe;
  recipe.width = 1;
  recipe.height = 1;
  recipe.color_type = 2;  // RGB
  recipe.rows = {9, 8, 7};
  ASSERT_TRUE(plat::WriteFileAtomic(InFolder("pic.png"), support::EncodePngRecipe(recipe)));
  // Both records and the failing one use this source, so it is closed only after the last of them.
  Source* source = OpenFolder(program_folder().c_str());

  RestorableSurface& bmp = g_surface_registry[0];
  bmp = {kRestorableEntry, nullptr, source, "pic.bmp", object};
  ASSERT_NE(surface_restore(&bmp), nullptr);
  EXPECT_EQ(Row(bmp.surface, 0, 3), (std::vector<uint8_t>{0, 1, 2}));
  RestorableSurface& png = g_surface_registry[1];
  png = {kRestorableEntry, nullptr, source, "pic.png", object};
  ASSERT_NE(surface_restore(&png), nullptr);
  EXPECT_EQ(Row(png.surface, 0, 3), (std::vector<uint8_t>{7, 8, 9}));

  RestorableSurface missing{kRestorableEntry, nullptr, source, "none.bmp", object};
  try {
    surface_restore(&missing);
    ADD_FAILURE();
  } catch (const ExceptionHandle& e) {
    // The error comes from the source, so only the entry's name is looked for in its message.
    EXPECT_NE(std::string(e.message).find("none.bmp"), std::string::npos) << e.message;
  }
  SourceCloseAndRelease(source);
}

TEST_F(RestorableTest, NoMemoryContextRaisesTheDdutlException) {
  Open(16);
  // A 24-bit picture on a 16-bit surface has no direct copy, so the load must ask for the memory
  // context that the fault refuses.
  Dib d = MakeDib(2, 2, 24);
  plat::headless::DisplayFaults f;
  f.memory_dc = true;
  plat::headless::SetDisplayFaults(f);
  try {
    CreateSurfaceFromDib(object, d.info(), nullptr, 0);
    ADD_FAILURE();
  } catch (const ExceptionHandle& e) {
    EXPECT_STREQ(e.source, "ddutl.cpp");
    EXPECT_EQ(e.line, 923);
    EXPECT_STREQ(e.message, "CreateCompatibleDC: DC failed");
  }
  // Missing arguments give a failure code instead of an exception. The cast is needed because the
  // constant does not fit a signed 32-bit number.
  EXPECT_EQ(CopyBitmapToSurface(nullptr, nullptr, 0, 0, 0, 0), int32_t(0x80004005));
}

}  // namespace
