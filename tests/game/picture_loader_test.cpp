// The picture loader: the lookup order of the three file types, the ".gdt" file and its
// checks, the seen set and the loader's errors.
#include "game/picture_loader.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "archive/source.h"
#include "base/exception.h"
#include "pixel/dib_surface.h"
#include "platform/headless/headless.h"
#include "script/name_sets.h"
#include "support/archive_builder.h"
#include "support/harness.h"
#include "support/picture_files.h"
#include "support/png_io.h"

namespace {

// One strong channel per file type and full alpha, so a single pixel tells which file was decoded.
// Dib24 and Tif drop the alpha byte, so a match with these values also shows that the loader fills
// alpha with 0xFF.
constexpr uint32_t kGdtColor = 0xFFC00000;
constexpr uint32_t kTifColor = 0xFF00C000;
constexpr uint32_t kPngColor = 0xFF0000C0;

// Low byte first, and bits above the 16th are dropped: 0x0102 becomes 02 01.
void PutU16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

// A packed 24-bit bottom-up DIB of one colour.
std::vector<uint8_t> Dib24(int32_t width, int32_t height, uint32_t argb) {
  std::vector<uint8_t> dib;
  // The 40-byte info header: size, width, height, planes and depth take 16 bytes, and the six zero
  // fields below fill the other 24. The first of those zeros is the compression field, meaning
  // uncompressed rows.
  PutU32(dib, 40);
  PutU32(dib, uint32_t(width));
  PutU32(dib, uint32_t(height));
  PutU16(dib, 1);
  PutU16(dib, 24);
  for (int i = 0; i < 6; ++i) PutU32(dib, 0);
  // DIB rows are padded to a multiple of four bytes: width 3 needs 9 bytes and takes 12, width 4
  // needs 12 and takes no padding.
  const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // DIB pixels are stored blue, green, red, the reverse of the order Tif writes.
      dib.push_back(uint8_t(argb));
      dib.push_back(uint8_t(argb >> 8));
      dib.push_back(uint8_t(argb >> 16));
    }
    dib.resize(dib.size() + stride - size_t(width) * 3);
  }
  return dib;
}

// A ".gdt" file: the four values, the name length byte, the 21-byte name field, the DIB.
std::vector<uint8_t> Gdt(const uint16_t (&values)[4], uint8_t length, const std::string& name,
                         const std::vector<uint8_t>& dib) {
  // The parts add up to 8 + 1 + 21 = 30 bytes before the DIB, the offset
  // DamagedGdtDecodesToNothing patches from.
  std::vector<uint8_t> file;
  for (uint16_t v : values) PutU16(file, v);
  // Written as given and not checked against the name, so a test can store a length shorter or
  // longer than the text.
  file.push_back(length);
  std::string field = name;
  field.resize(21, '\0');
  file.insert(file.end(), field.begin(), field.end());
  file.insert(file.end(), dib.begin(), dib.end());
  return file;
}

std::vector<uint8_t> Tif(uint32_t argb) {
  support::TiffRecipe t;
  t.width = t.height = 2;
  t.samples_per_pixel = 3;
  t.photometric = PHOTOMETRIC_RGB;
  // Four pixels for the 2 x 2 picture, red first, 12 bytes in all.
  for (int i = 0; i < 4; ++i) t.rows.insert(t.rows.end(), {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb)});
  return support::EncodeTiff(t);
}

std::vector<uint8_t> Png(uint32_t argb) {
  support::ArgbImage image{2, 2, std::vector<uint32_t>(4, argb)};
  return support::EncodePng(image);
}

// Reads four bytes per pixel, so the surface must be 32-bit and the point inside it. The copy
// avoids reading a uint32_t through a byte pointer that may not be aligned.
uint32_t PixelAt(const DibSurface& surface, int32_t x, int32_t y) {
  uint32_t pixel;
  std::memcpy(&pixel, surface.view().Row(y) + 4 * x, 4);
  return pixel;
}

// Ends only because deleting a node also takes it out of the set, so head() moves on to the next
// one and is null at last.
void ClearSeenImages() {
  while (g_seen_images.head()) delete g_seen_images.head();
}

// The fixture keeps the source that Archive or Folder opened. Tests only borrow the pointer and
// must not release it.
class PictureLoaderTest : public support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The seen set is global, so it is emptied on both sides of a test; otherwise the exact counts
    // checked below would depend on which tests ran before.
    ClearSeenImages();
  }
  void TearDown() override {
    // The source goes before the engine's own teardown, while what it was opened under still
    // stands.
    if (source_) source_->Release();
    ClearSeenImages();
    EngineTest::TearDown();
  }

  // An archive holding the files (in place of the last source made).
  Source* Archive(const std::map<std::string, std::vector<uint8_t>>& files) {
    // Each call writes the same "pictures.saf", so the old source is let go before its file is
    // replaced. A pointer from an earlier call is dead after this.
    if (source_) source_->Release();
    support::ArchiveBuilder archive;
    // The map hands out names in sorted order, so ".png" is added before ".tif". A ".tif" that
    // wins therefore doesn't owe it to coming first here.
    for (const auto& [name, bytes] : files) archive.Add(name, bytes);
    source_ = OpenArchive(archive.WriteTo(InFolder("pictures.saf")).c_str());
    return source_;
  }
  // A loose folder holding the files.
  Source* Folder(const std::map<std::string, std::vector<uint8_t>>& files) {
    std::filesystem::create_directories(InFolder("data"));
    // The stream is a temporary that closes at the end of its statement, so the files are complete
    // before the folder is opened. Only "data" itself is created, so names here must have no
    // folder part.
    for (const auto& [name, bytes] : files)
      std::ofstream(InFolder("data/" + name), std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    source_ = OpenFolder(InFolder("data").c_str());
    return source_;
  }

  // The error LoadImage throws.
  ExceptionHandle Failure(Source* source, const std::string& name) {
    // The third argument of 0 makes a missing picture throw. Without a throw, the test is marked
    // as failed and an empty handle comes back, so the caller's loop can still run its other
    // cases.
    try {
      LoadImage(source, name, 0, 0, nullptr);
    } catch (const ExceptionHandle& e) {
      return e;
    }
    ADD_FAILURE() << "no error for " << name;
    return {};
  }

 private:
  Source* source_ = nullptr;
};

TEST_F(PictureLoaderTest, FirstTypeFoundWinsInTheOrderGdtTifPng) {
  const uint16_t values[4] = {1, 2, 3, 4};
  struct Case {
    bool gdt, tif, png;
    uint32_t expected;
  } cases[] = {
      {true, true, true, kGdtColor},   {true, false, true, kGdtColor}, {false, true, true, kTifColor},
      {false, false, true, kPngColor}, {true, true, false, kGdtColor},
  };
  // Each round builds an archive with just the flagged types, so the colour found depends on the
  // lookup order alone. A failure prints the flags, such as "011" for ".tif" and ".png" without
  // ".gdt".
  for (const Case& c : cases) {
    std::map<std::string, std::vector<uint8_t>> files;
    if (c.gdt) files["ev/EV10000.gdt"] = Gdt(values, 0, "", Dib24(2, 2, kGdtColor));
    if (c.tif) files["ev/EV10000.tif"] = Tif(kTifColor);
    if (c.png) files["ev/EV10000.png"] = Png(kPngColor);
    Source* source = Archive(files);
    std::unique_ptr<DibSurface> surface = LoadImage(source, "ev/EV10000", 0, 0, nullptr);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->bit_depth(), 32);
    EXPECT_EQ(surface->width(), 2);
    EXPECT_EQ(PixelAt(*surface, 1, 1), c.expected) << c.gdt << c.tif << c.png;
  }
}

TEST_F(PictureLoaderTest, GdtCarriesItsValuesAndNameToTheInfoRecord) {
  // 0x0102 would show swapped bytes, and 0xFFFF would show a value read as signed.
  const uint16_t values[4] = {0x0102, 7, 0xFFFF, 0};
  // A length of 5 cuts "TITLE and more" to "TITLE". With 21 the field is full and holds no zero
  // byte, so the record needs a 22nd byte for the terminator.
  struct Case {
    uint8_t length;
    std::string field;
    std::string expected;
  } cases[] = {
      {0, "ignored", ""},
      {5, "TITLE and more", "TITLE"},
      {21, "ABCDEFGHIJKLMNOPQRSTU", "ABCDEFGHIJKLMNOPQRSTU"},
      {200, "ABCDEFGHIJKLMNOPQRSTU", "ABCDEFGHIJKLMNOPQRSTU"},  // clamped to the field
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = Gdt(values, c.length, c.field, Dib24(3, 1, kGdtColor));
    GdtInfo info;
    // Filling the name with 'x' proves that the decoder writes the terminator itself, even for
    // length 0.
    std::memset(info.name, 'x', sizeof info.name);
    std::unique_ptr<DibSurface> surface = DecodeGdt(file, &info);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(info.values[0], 0x0102);
    EXPECT_EQ(info.values[1], 7);
    EXPECT_EQ(info.values[2], 0xFFFF);
    EXPECT_EQ(info.values[3], 0);
    EXPECT_EQ(std::string(info.name), c.expected);
    EXPECT_EQ(PixelAt(*surface, 2, 0), kGdtColor);
  }
  // Through the lookup too.
  Source* source = Archive({{"A.gdt", Gdt(values, 3, "XYZ", Dib24(1, 1, kGdtColor))}});
  GdtInfo info;
  ASSERT_NE(LoadImage(source, "A", 0, 0, &info), nullptr);
  EXPECT_EQ(std::string(info.name), "XYZ");
  EXPECT_EQ(info.values[0], 0x0102);
}

TEST_F(PictureLoaderTest, DamagedGdtDecodesToNothing) {
  const uint16_t values[4] = {};
  // 30 bytes of ".gdt" header, 40 of DIB header and two rows of 12 make 94 bytes; the cuts below
  // count on this.
  const std::vector<uint8_t> good = Gdt(values, 0, "", Dib24(4, 2, kGdtColor));
  // Patches a copy of the good file, low byte first, so each case has one thing wrong: with(kDib +
  // 14, 7, 2) writes 07 00 over the depth.
  auto with = [&](size_t offset, uint32_t value, int bytes) {
    std::vector<uint8_t> file = good;
    for (int i = 0; i < bytes; ++i) file[offset + size_t(i)] = uint8_t(value >> (8 * i));
    return file;
  };
  constexpr size_t kDib = 30;
  // From kDib, width is at 4, height at 8, depth at 14 and compression at 16. The huge height
  // times the 12-byte row is 3 * 2^32, which a 32-bit product would turn into 0 and so let past a
  // size check. Depth 8 calls for a table of 256 four-byte colours, while only 24 bytes follow the
  // header.
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  } cases[] = {
      {"empty", {}},
      {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 29)},
      {"no DIB", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
      {"DIB header cut", std::vector<uint8_t>(good.begin(), good.begin() + 60)},
      {"header size 12", with(kDib, 12, 4)},
      {"header size past the file", with(kDib, 4000, 4)},
      {"width 0", with(kDib + 4, 0, 4)},
      {"negative width", with(kDib + 4, 0xFFFFFFFF, 4)},
      {"height 0", with(kDib + 8, 0, 4)},
      {"huge height", with(kDib + 8, 0x40000000, 4)},
      {"depth 7", with(kDib + 14, 7, 2)},
      {"compressed", with(kDib + 16, 1, 4)},
      {"rows past the file", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"colour table past the file", with(kDib + 14, 8, 2)},
  };
  for (const Case& c : cases) {
    GdtInfo info;
    // A marker that must survive: the decoder may fill the record only once every check has
    // passed.
    info.values[0] = 77;
    EXPECT_EQ(DecodeGdt(c.file, &info), nullptr) << c.what;
    EXPECT_EQ(info.values[0], 77) << c.what << ": the info record is left alone";
  }
  // The unpatched file decodes, so the failures above come from the patches. It also shows that
  // the info record is optional.
  EXPECT_NE(DecodeGdt(good, nullptr), nullptr);
}

TEST_F(PictureLoaderTest, ErrorsNameTheLineAndTheFile) {
  plat::headless::SetUnexpectedHandler(nullptr);  // the decoders' own boxes say why
  const uint16_t values[4] = {};
  std::vector<uint8_t> damaged_gdt = Gdt(values, 0, "", Dib24(2, 2, kGdtColor));
  // Takes 4 of the 16 row bytes and leaves both headers whole, so the file is found but cannot be
  // decoded.
  damaged_gdt.resize(damaged_gdt.size() - 4);
  Source* source = Archive({
      {"bad/GDT.gdt", damaged_gdt},
      {"bad/TIF.tif", {'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F}},
      {"bad/PNG.png", {0x89, 'P', 'N', 'G', 1, 2, 3}},
      {"bad/PNG2.gdt", damaged_gdt},  // a damaged ".gdt" is not passed over for the ".png"
      {"bad/PNG2.png", Png(kPngColor)},
  });
  struct Case {
    std::string name;
    int line;
    std::string message;
  } cases[] = {
      {"missing/EV", 453, "Script Error: file not found 'missing/EV'."},
      {"bad/GDT", 434, "Script Error: file not found 'bad/GDT.gdt'."},
      {"bad/TIF", 434, "Script Error: file not found 'bad/TIF.tif'."},
      {"bad/PNG", 434, "Script Error: file not found 'bad/PNG.png'."},
      {"bad/PNG2", 434, "Script Error: file not found 'bad/PNG2.gdt'."},
  };
  for (const Case& c : cases) {
    ExceptionHandle e = Failure(source, c.name);
    EXPECT_STREQ(e.source, "script\\scr_gui.cpp") << c.name;
    EXPECT_EQ(e.line, c.line) << c.name;
    EXPECT_EQ(e.type, 0) << c.name;
    EXPECT_EQ(std::string(e.message), c.message);
  }
  // This function takes the full file name, extension included, and throws an error with its own
  // line and a message ending in a newline.
  try {
    LoadSurfaceArchive_Qd(source, "bad/NONE.png", 32);
    ADD_FAILURE() << "no error";
  } catch (const ExceptionHandle& e) {
    EXPECT_EQ(e.line, 359);
    EXPECT_STREQ(e.message, "LoadSurfaceArchive_Qd: File not found 'bad/NONE.png'.\n");
  }
  // With the third argument 1 a missing picture gives null and no throw. The fourth asks for it to
  // be marked as seen, yet the set stays empty.
  EXPECT_EQ(LoadImage(source, "missing/EV", 1, 1, nullptr), nullptr);
  EXPECT_EQ(g_seen_images.count(), 0);
}

TEST_F(PictureLoaderTest, NamesLongerThan127BytesAreNotFound) {
  const std::string fits(123, 'a');  // + ".png": 127 bytes
  const std::string over(124, 'b');  // + ".png": 128 bytes
  // Both files exist on disk, so only the length of the name can make the second one fail.
  Source* source = Folder({{fits + ".png", Png(kPngColor)}, {over + ".png", Png(kPngColor)}});
  EXPECT_NE(LoadImage(source, fits, 0, 0, nullptr), nullptr);
  EXPECT_EQ(LoadImage(source, over, 1, 0, nullptr), nullptr);
  EXPECT_EQ(Failure(source, over).line, 453);
}

TEST_F(PictureLoaderTest, OnlyAFoundPictureMarkedAsUsedEntersTheSeenSet) {
  Source* source = Archive({{"select/SEL_A_0.png", Png(kPngColor)}, {"EV10000.tif", Tif(kTifColor)}});
  // The fourth argument is 0 here, so the picture loads but leaves no trace in the set.
  ASSERT_NE(LoadImage(source, "select/SEL_A_0", 0, 0, nullptr), nullptr);
  EXPECT_EQ(g_seen_images.count(), 0);
  ASSERT_NE(LoadImage(source, "select/SEL_A_0", 0, 1, nullptr), nullptr);
  ASSERT_NE(LoadImage(source, "EV10000", 0, 1, nullptr), nullptr);
  EXPECT_EQ(LoadImage(source, "EV20000", 1, 1, nullptr), nullptr);
  // The missing EV20000 was marked as used too, but adds nothing. Names are kept without folder or
  // extension: "select/SEL_A_0" is stored as "SEL_A_0".
  EXPECT_EQ(g_seen_images.count(), 2);
  EXPECT_TRUE(g_seen_images.Contains("SEL_A_0"));
  EXPECT_TRUE(g_seen_images.Contains("EV10000"));
}

}  // namespace
