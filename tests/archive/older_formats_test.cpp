// The 0x0301 and 0x0401 readers and the LZSS decoder.
#include <memory>
#include <random>

#include "archive/archive.h"
#include "archive_test_util.h"
#include "platform/files.h"
#include "support/archive_builder.h"
#include "support/harness.h"

namespace {

using archive_test::ThrownMessage;
using saf::Packing;
using support::ArchiveBuilder;

// Checks LzssDecode on hand-written streams and against the encoder, then reads built archives
// through Archive, Archive3 and Archive4. Part of the decoder's ring survives from one call to the
// next, so the order of Decode calls matters where a test relies on it. The archive tests create
// the reader class directly, since the class decides how packed entries are decoded, and the flat
// readers need a directory buffer from the caller.
std::vector<uint8_t> Decode(const std::vector<uint8_t>& in, size_t room = 4096) {
  std::vector<uint8_t> out(room);
  out.resize(LzssDecode(out.data(), out.size(), in.data(), in.size()));
  return out;
}

TEST(LzssTest, DecodesLiteralsMatchesAndTheClearedRing) {
  // Flag bits are used from the lowest up: 1 is a literal, 0 a two-byte match. In 0xEE, 0xF2 the
  // position is 0xFEE = 4078, where output starts in the ring, and the length is 2 + 3 = 5, so one
  // literal A becomes six.
  struct Case {
    const char* what;
    std::vector<uint8_t> in;
    std::vector<uint8_t> out;
  } cases[] = {
      {"eight literals", {0xFF, 1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"a match in the cleared ring", {0x00, 0x00, 0x00}, {0, 0, 0}},
      {"a match at r - 1 repeats the last byte", {0x01, 'A', 0xEE, 0xF2}, {'A', 'A', 'A', 'A', 'A', 'A'}},
      {"an overlapping match", {0x03, 'x', 'y', 0xEE, 0xF1}, {'x', 'y', 'x', 'y', 'x', 'y'}},
      {"a lone flag byte", {0xFF}, {}},
      {"half a match", {0x00, 0x00}, {}},
      {"empty", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.in), c.out) << c.what;
}

TEST(LzssTest, TheLastEighteenRingBytesCarryOverAndOutputIsBounded) {
  // The 18 literals fill ring positions 4078 to 4095, the part that is kept for the next call.
  std::vector<uint8_t> first = {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g',  'h', 0xFF, 'i',
                                'j',  'k', 'l', 'm', 'n', 'o', 'p', 0x03, 'q', 'r'};
  EXPECT_EQ(Decode(first).size(), 18u);
  // Position 4078 holds the first byte the previous call wrote.
  std::vector<uint8_t> carried = Decode({0x00, 0xEE, 0xFF});
  // The match 0xEE, 0xFF starts at 4078 and has the greatest length, 15 + 3 = 18, so it returns
  // exactly the carried bytes.
  EXPECT_EQ(std::string(carried.begin(), carried.end()), "abcdefghijklmnopqr");
  EXPECT_EQ(Decode({0x00, 0xEE, 0xFF}, 5).size(), 5u);
}

TEST(LzssTest, EncoderRoundTrips) {
  std::mt19937 rng(7);
  // 17 is one short of the longest match, 5000 wraps the 4096-byte ring and 70000 passes 16 bits.
  for (size_t size : {0u, 1u, 17u, 5000u, 70000u}) {
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i) data[i] = uint8_t(i % 3 == 0 ? rng() % 4 : (i / 100) % 7);
    std::vector<uint8_t> packed = saf::LzssEncode(data);
    std::vector<uint8_t> back(size);
    EXPECT_EQ(LzssDecode(back.data(), back.size(), packed.data(), packed.size()), size);
    EXPECT_EQ(back, data) << size;
  }
}

class OlderFormatsTest : public support::EngineTest {
 protected:
  template <class T>
  std::unique_ptr<T> OpenAs(const std::string& path, std::span<uint8_t> directory = {}) {
    // The buffer must be set before Open, which fills it. It stays the caller's, so the tests
    // declare the vector ahead of the archive and it is destroyed later.
    auto a = std::make_unique<T>();
    a->SetDirectoryBuffer(directory);
    a->Open(path);
    return a;
  }
  static std::string Load(Source* s, const char* name) {
    uint32_t size = 0;
    std::unique_ptr<uint8_t[]> data(SourceLoadFile(s, name, {}, &size));
    return std::string(reinterpret_cast<char*>(data.get()), size);
  }
};

TEST_F(OlderFormatsTest, FlatArchivesWithLzssAndZlibEntries) {
  std::string text(3000, 'l');
  std::string path = ArchiveBuilder(0x0301)
                         .Add("lz.txt", text, Packing::kLzss)
                         .Add("raw.txt", "raw")
                         .Add("twelve__.txt", "12")
                         .WriteTo(InFolder("old.saf"));
  // Three entries of 24 bytes: a 12-byte name and three 32-bit numbers.
  std::vector<uint8_t> directory(3 * 24);
  auto lz = OpenAs<Archive>(path, directory);
  EXPECT_EQ(Load(lz.get(), "LZ.TXT"), text);
  EXPECT_EQ(Load(lz.get(), "raw.txt"), "raw");
  EXPECT_EQ(Load(lz.get(), "twelve__.txt"), "12");
  EXPECT_FALSE(SourceExists(lz.get(), "twelve__.txtx"));  // 13 characters
  // The flat lookup itself wants the key padded, as OpenEntry pads it.
  int32_t entries = 0;
  const ArchiveEntry* flat = lz->GetDirectory(&entries);
  // The names sort as lz, raw, twelve__, so raw.txt has index 1; the key is padded to 12
  // characters.
  EXPECT_EQ(lz->FindEntry(flat, entries, "RAW.TXT     "), 1);
  EXPECT_EQ(lz->FindEntry(flat, entries, "raw.txt"), -1);

  // A directory buffer that is too small holds only what fits.
  std::vector<uint8_t> small(24);
  auto cut = OpenAs<Archive>(path, small);
  int32_t count = 0;
  cut->GetDirectory(&count);
  EXPECT_EQ(count, 1);
  // Without a directory buffer nothing is read and nothing is found.
  auto none = OpenAs<Archive>(path);
  EXPECT_FALSE(SourceExists(none.get(), "raw.txt"));

  std::mt19937 rng(3);
  // Eight LZSS matches take 17 bytes and give at most 8 * 18 = 144, about 8.5 to 1. Random letters
  // carry some 4.7 bits each, so zlib stays far below that, which a run of one letter would not.
  std::string noisy(3000, ' ');
  for (char& c : noisy) c = char('a' + rng() % 26);  // packs to well within LZSS's ratio
  std::string zpath = ArchiveBuilder(0x0301).Add("z.txt", noisy, Packing::kZlib).WriteTo(InFolder("old3.saf"));
  std::vector<uint8_t> zdir(24);
  // The file has the same version number as the LZSS one above; choosing Archive3 is what makes
  // the entry inflate as zlib.
  auto z = OpenAs<Archive3>(zpath, zdir);
  EXPECT_EQ(Load(z.get(), "z.txt"), noisy);
  // An LZSS stream that ends before the unpacked size is a read error, not a half-filled buffer.
  ASSERT_TRUE(plat::WriteFileAtomic(
      InFolder("short.saf"),
      archive_test::RawArchive(0x0301, 1, {{"lz.txt", false, 1, 9, 20}}, {{2048, {0xFF, 1, 2, 3, 4, 5, 6, 7, 8}}})));
  // The nine stored bytes are one flag byte and eight literals, so only 8 of the 20 promised bytes
  // come out.
  auto shortened = OpenAs<Archive>(InFolder("short.saf"), zdir);
  EXPECT_EQ(ThrownMessage([&] { Load(shortened.get(), "lz.txt"); }), "SourceLoadFile: read error 'lz.txt'.");
}

TEST_F(OlderFormatsTest, TreeArchivesOfVersion4) {
  std::string path = ArchiveBuilder(0x0401)
                         .Add("bgm/title.ogg", "t")
                         .Add("data/long.txt", std::string(999, 'p'), Packing::kZlib)
                         .WriteTo(InFolder("v4.saf"));
  // No directory buffer is passed, yet lookups work, unlike in the flat archives.
  auto a = OpenAs<Archive4>(path);
  EXPECT_EQ(Load(a.get(), "BGM\\title.ogg"), "t");
  EXPECT_EQ(Load(a.get(), "data/long.txt"), std::string(999, 'p'));
  EXPECT_FALSE(SourceExists(a.get(), "bgm"));
  EXPECT_FALSE(SourceExists(a.get(), "bgm/title.ogg1"));

  std::vector<uint8_t> bytes;
  ASSERT_TRUE(plat::ReadWholeFile(path, bytes, 1 << 20));
  // The 999 equal letters pack into less than one sector, so the last 2048 bytes begin with this
  // entry's data.
  bytes[bytes.size() - 2048] ^= 0xFF;  // data/long.txt's zlib header
  ASSERT_TRUE(plat::WriteFileAtomic(path, bytes));
  auto bad = OpenAs<Archive4>(path);
  // The expected text names Archive3 although the reader is an Archive4.
  EXPECT_EQ(ThrownMessage([&] { Load(bad.get(), "data/long.txt"); }),
            "Archive3::ReadDecode: inflate error 'incorrect header check'.");

  auto missing = std::make_unique<Archive4>();
  EXPECT_EQ(ThrownMessage([&] { missing->Open(InFolder("none.saf")); }),
            "ArchiveOpen: File not found '" + InFolder("none.saf") + "'.");
}

}  // namespace
