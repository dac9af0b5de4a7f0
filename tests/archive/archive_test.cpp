// The current archive format and the whole-file loaders: lookups, raw and zlib entries,
// every error message and damaged archives.
#include "archive/archive.h"

#include <zlib.h>

#include <memory>

#include "archive/source.h"
#include "archive_test_util.h"
#include "platform/files.h"
#include "support/archive_builder.h"
#include "support/harness.h"

namespace {

using archive_test::RawArchive;
using archive_test::RawEntry;
using archive_test::ThrownMessage;
using saf::Packing;
using support::ArchiveBuilder;

// Writes small archives and loose folders to the test's own folder, opens them as sources and
// checks what lookups, loaders and direct calls return. Sound archives come from ArchiveBuilder;
// damaged ones come from RawArchive, which writes counts, indexes and sizes just as given. Load
// turns an absent name into "<missing>", so hits and misses can share one table, while
// ThrownMessage compares the exact error text. SourcePtr gives up the test's reference through
// SourceCloseAndRelease.
struct SourceDeleter {
  void operator()(Source* s) const { SourceCloseAndRelease(s); }
};
using SourcePtr = std::unique_ptr<Source, SourceDeleter>;

class ArchiveTest : public support::EngineTest {
 protected:
  // Calls without a name all write test.saf, so a test that holds several sources finishes its
  // lookups in one before it opens the next. EXPECT is used because ASSERT cannot return from a
  // function with a result.
  SourcePtr Open(const std::vector<uint8_t>& bytes, const std::string& name = "test.saf") {
    EXPECT_TRUE(plat::WriteFileAtomic(InFolder(name), bytes));
    return SourcePtr(OpenArchive(InFolder(name).c_str()));
  }
  // The text of a whole-file load, or "<missing>".
  std::string Load(Source* s, const std::string& name) {
    // Asked first because loading an unknown name throws. The empty span passed below makes the
    // loader allocate the buffer, which the unique_ptr then owns.
    if (!SourceExists(s, name)) return "<missing>";
    uint32_t size = 0;
    std::unique_ptr<uint8_t[]> data(SourceLoadFile(s, name, {}, &size));
    return std::string(reinterpret_cast<char*>(data.get()), size);
  }
};

TEST_F(ArchiveTest, LookupFollowsTheTreeWithEitherSeparatorAnyCaseAndNoDrive) {
  SourcePtr s = Open(ArchiveBuilder()
                         .Add("bgm/title.ogg", "title")
                         .Add("bgm/deep/x.txt", "x", Packing::kZlib)
                         .Add("a.txt", "a")
                         .Add("twentycharacters.txt", "twenty")
                         .Add("folder_of_twenty_chr/f.txt", "f")
                         .Build());
  // The two long names are exactly 20 characters and fill the name field with no padding, so one
  // character more must miss and not be cut down to a match. title.ogg exists only under bgm and
  // a.txt only at the root, which shows that a lookup does not search other folders.
  struct Case {
    const char* name;
    const char* expect;
  } cases[] = {
      {"bgm/title.ogg", "title"},
      {"BGM\\TITLE.OGG", "title"},
      {"C:bgm/title.ogg", "title"},
      {"bgm\\Deep/X.TXT", "x"},
      {"a.txt", "a"},
      {"twentycharacters.txt", "twenty"},
      {"twentycharacters.txtX", "<missing>"},  // 21 characters never match the 20-byte field
      {"folder_of_twenty_chr/f.txt", "f"},
      {"folder_of_twenty_chrX/f.txt", "<missing>"},
      {"bgm", "<missing>"},  // a directory is no file
      {"bgm/", "<missing>"},
      {"bgm//title.ogg", "<missing>"},  // an empty component names no folder
      {"/bgm/title.ogg", "<missing>"},
      {"title.ogg", "<missing>"},
      {"bgm/a.txt", "<missing>"},
      {"", "<missing>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Load(s.get(), c.name), c.expect) << c.name;
}

TEST_F(ArchiveTest, WholeLoadsInflateZlibEntriesAndFailWithTheirMessages) {
  std::string big(100000, 'q');
  auto bytes = ArchiveBuilder()
                   .Add("raw.bin", "raw bytes")
                   .Add("packed.txt", big, Packing::kZlib)
                   .Add("empty.txt", "")
                   .Add("zbad.txt", "will be damaged", Packing::kZlib)
                   .Build();
  // zbad.txt is the last file (sorted), so its data is the last sector: break its zlib header.
  bytes[bytes.size() - 2048] ^= 0xFF;
  SourcePtr s = Open(bytes);

  uint32_t size = 0;
  std::unique_ptr<uint8_t[]> data(SourceLoadFile(s.get(), "packed.txt", {}, &size));
  EXPECT_EQ(size, big.size());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data.get()), size), big);
  EXPECT_EQ(Load(s.get(), "raw.bin"), "raw bytes");

  // An entry with no bytes fails just like an unknown name. In zbad.txt the flip turns the first
  // byte 0x78 into 0x87, which raises the 16-bit zlib header by 15 * 256 = 3840. A valid header is
  // a multiple of 31 and 3840 is not, so inflate stops at the header check.
  struct Case {
    const char* name;
    const char* message;
  } cases[] = {
      {"empty.txt", "File not found 'empty.txt'."},
      {"missing.txt", "File not found 'missing.txt'."},
      {"zbad.txt", "Archive5::ReadDecode: inflate error 'incorrect header check'."},
  };
  // The delete matters only if a load wrongly succeeds; ThrownMessage then gives an empty string
  // and the row fails without a leak.
  for (const Case& c : cases)
    EXPECT_EQ(ThrownMessage([&] { delete[] SourceLoadFile(s.get(), c.name, {}, nullptr); }), c.message) << c.name;
}

TEST_F(ArchiveTest, TextLoadAddsOneZeroByteAndCallerBuffersAreBounded) {
  SourcePtr s = Open(ArchiveBuilder().Add("ten.txt", "0123456789").Build());
  uint32_t size = 0;
  std::unique_ptr<uint8_t[]> data(SourceLoadTextFile(s.get(), "ten.txt", {}, &size));
  // The reported size counts the added zero: 10 characters + 1.
  EXPECT_EQ(size, 11u);
  EXPECT_STREQ(reinterpret_cast<char*>(data.get()), "0123456789");

  uint8_t room[11];
  EXPECT_EQ(SourceLoadTextFile(s.get(), "ten.txt", room, &size), room);
  EXPECT_EQ(room[10], 0);
  // Ten bytes hold the file but not its closing zero, so the text loader refuses this buffer and
  // the plain loader below accepts it.
  uint8_t small[10];
  EXPECT_EQ(ThrownMessage([&] { SourceLoadTextFile(s.get(), "ten.txt", small, &size); }),
            "SourceLoadFile: buffer too small 'ten.txt'.");
  EXPECT_EQ(SourceLoadFile(s.get(), "ten.txt", small, &size), small);
  EXPECT_EQ(size, 10u);
}

TEST_F(ArchiveTest, MissingArchiveThrowsAndNullPathGivesAnUnopenedArchive) {
  std::string path = InFolder("nothing.saf");
  EXPECT_EQ(ThrownMessage([&] { OpenArchive(path.c_str()); }), "ArchiveOpen: File not found '" + path + "'.");
  SourcePtr unopened(OpenArchive(nullptr));
  EXPECT_FALSE(SourceExists(unopened.get(), "a.txt"));
  // Starts at -1 so that the 0 checked below proves the call wrote it.
  int32_t count = -1;
  EXPECT_EQ(SourceGetDirectory(unopened.get(), &count), nullptr);
  EXPECT_EQ(count, 0);
}

TEST_F(ArchiveTest, InterfaceOperationsOnAnArchive) {
  SourcePtr s = Open(ArchiveBuilder().Add("a.txt", "aaaa").Add("b.txt", "bb", Packing::kZlib).Build());
  EXPECT_EQ(s->QueryInterface(0, nullptr), 1);
  // A new source holds one reference, the one SourcePtr gives up; the Release below must balance
  // this AddRef or that count is wrong.
  EXPECT_EQ(s->AddRef(), 2);
  EXPECT_EQ(s->Release(), 1);
  int32_t count = 0;
  ASSERT_NE(SourceGetDirectory(s.get(), &count), nullptr);
  EXPECT_EQ(count, 3);  // the root and two files
  EXPECT_EQ(SourceGetFolderPath(s.get()), nullptr);

  ASSERT_TRUE(s->OpenEntry("b.txt"));
  EXPECT_EQ(s->GetEntryUnpackedSize(), 2u);
  EXPECT_EQ(SourceOpenEntrySize(s.get(), "b.txt"), 2u);
  const ArchiveEntry* current = s->GetCurrentEntry();
  ASSERT_NE(current, nullptr);
  // Tell gives a position in the archive file, and start counts sectors of 2048 bytes. The Seek
  // results below are relative to the entry instead: 1 from its start, then one further is 2.
  EXPECT_EQ(SourceTell(s.get()), uint64_t(current->start) * 2048);
  EXPECT_EQ(s->Seek(1, 0), 1);
  EXPECT_EQ(s->Seek(1, 1), 2);
  EXPECT_EQ(s->Seek(1, 2), 0);

  // ReadByName and ReadEntry give raw bytes, never inflated ones.
  uint8_t buffer[64];
  uint32_t got = 0;
  // The size argument of 0 reads the whole stored entry. The upper-case name must find b.txt too.
  ASSERT_EQ(s->ReadByName("B.TXT", buffer, 0, &got), buffer);
  EXPECT_EQ(got, current->stored_size);
  EXPECT_EQ(buffer[0], 0x78);  // zlib's header
  EXPECT_EQ(s->ReadByName("none", buffer, 0, &got), nullptr);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(s->ReadEntry(99, buffer, 0, &got), nullptr);

  // A failed open also drops the entry that was open before, so no stale size or entry can be
  // read.
  EXPECT_FALSE(s->OpenEntry("none"));
  EXPECT_EQ(s->GetCurrentEntry(), nullptr);
  EXPECT_EQ(s->GetEntrySize(), 0u);
}

TEST_F(ArchiveTest, DamagedArchivesFindNothingBadAndNeverReadOutside) {
  using namespace saf_format;
  std::vector<uint8_t> data(16, 'd');
  // In a directory row the numbers are the first child's index, 0 and the child count; in a file
  // row they are the start sector, stored size and unpacked size. The file is 2048 + 16 = 2064
  // bytes long, so sector 7, at 14336, lies outside. A stored size of 0xFFFFFFFF from 2048 would
  // wrap to 2047 in 32 bits and seem to fit. Deflate expands at most about 1032 to 1, so 16 bytes
  // cannot unpack to 4 GB.
  struct Case {
    const char* what;
    uint16_t count;
    std::vector<RawEntry> entries;
  } cases[] = {
      {"children past the directory", 2, {{"", true, 1, 0, 5}, {"a.txt", false, 1, 16, 0}}},
      {"huge child index", 2, {{"", true, 0xFFFFFFF0u, 0, 0x20}, {"a.txt", false, 1, 16, 0}}},
      {"entry past the end", 2, {{"", true, 1, 0, 1}, {"a.txt", false, 7, 16, 0}}},
      {"size past the end", 2, {{"", true, 1, 0, 1}, {"a.txt", false, 1, 0xFFFFFFFFu, 0}}},
      {"unpacked size beyond any zlib ratio", 2, {{"", true, 1, 0, 1}, {"a.txt", false, 1, 16, 0xFFFFFFFFu}}},
      {"folder whose children are outside",
       3,
       {{"", true, 1, 0, 1}, {"sub", true, 2, 0, 9}, {"a.txt", false, 1, 16, 0}}},
  };
  for (const Case& c : cases) {
    SourcePtr s = Open(RawArchive(kVersion5, c.count, c.entries, {{2048, data}}));
    // In the last row the root's only child is sub, so a.txt must not turn up at the root, nor
    // through sub, whose children would be entries 2 to 10 of 3.
    EXPECT_FALSE(SourceExists(s.get(), "a.txt")) << c.what;
    EXPECT_FALSE(SourceExists(s.get(), "sub/a.txt")) << c.what;
  }
  // A count larger than the directory keeps the entries that are there.
  SourcePtr s = Open(RawArchive(kVersion5, 3, {{"", true, 1, 0, 1}, {"a.txt", false, 1, 16, 0}}, {{2048, data}}));
  // The unpacked size of 0 marks the entry as stored raw.
  EXPECT_EQ(Load(s.get(), "a.txt"), std::string(16, 'd'));
  // Files too short for a header or a directory are empty archives, not errors.
  for (std::vector<uint8_t> tiny :
       {std::vector<uint8_t>{}, std::vector<uint8_t>{1, 5}, std::vector<uint8_t>{1, 5, 9, 0, 1}}) {
    SourcePtr t = Open(tiny);
    EXPECT_FALSE(SourceExists(t.get(), "a.txt"));
  }
}

TEST_F(ArchiveTest, TruncatedOrShortZlibDataIsAnErrorNotAHalfFilledBuffer) {
  using namespace saf_format;
  std::string text(5000, 'z');
  // Breaks up the run of z, so that the packed stream is long enough for a cut at half to fall
  // inside its data.
  for (int i = 0; i < 5000; i += 7) text[size_t(i)] = char('a' + i % 26);
  uLongf packed_size = compressBound(uLong(text.size()));
  std::vector<uint8_t> packed(packed_size);
  ASSERT_EQ(compress2(packed.data(), &packed_size, reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()), 9),
            Z_OK);
  packed.resize(packed_size);
  std::vector<uint8_t> half(packed.begin(), packed.begin() + long(packed.size() / 2));
  // Takes the sizes apart from the bytes, so the directory can claim something the zlib stream
  // does not hold.
  auto archive = [&](uint32_t stored, uint32_t unpacked, const std::vector<uint8_t>& bytes) {
    return Open(
        RawArchive(kVersion5, 2, {{"", true, 1, 0, 1}, {"z.txt", false, 1, stored, unpacked}}, {{2048, bytes}}));
  };
  auto load = [&](Source* s) { delete[] SourceLoadFile(s, "z.txt", {}, nullptr); };

  SourcePtr good = archive(uint32_t(packed.size()), uint32_t(text.size()), packed);
  EXPECT_EQ(Load(good.get(), "z.txt"), text);
  SourcePtr truncated = archive(uint32_t(half.size()), uint32_t(text.size()), half);
  // The stored size matches the shortened data, so the bounds checks pass and only inflating can
  // find the loss. The escapes keep the last two question marks and the quote from forming a
  // trigraph.
  EXPECT_EQ(ThrownMessage([&] { load(truncated.get()); }), "Archive5::ReadDecode: inflate error '\?\?\?'.");
  // This stream is whole but ends 10 bytes before the claimed size; a short result must be an
  // error too.
  SourcePtr longer = archive(uint32_t(packed.size()), uint32_t(text.size() + 10), packed);
  EXPECT_EQ(ThrownMessage([&] { load(longer.get()); }), "Archive5::ReadDecode: inflate error '\?\?\?'.");
}

TEST_F(ArchiveTest, FolderSourceReadsLooseFilesByRelativeNameOnly) {
  std::string folder = InFolder("loose");
  ASSERT_TRUE(plat::MakeDirectory(folder));
  ASSERT_TRUE(plat::MakeDirectory(folder + "/Sub"));
  ASSERT_TRUE(plat::WriteFileAtomic(folder + "/Sub/File.TXT", support::Bytes("inside")));
  // Lies beside the opened folder and really exists, so the names below that lead to it are
  // refused for their form and not because the file is absent.
  ASSERT_TRUE(plat::WriteFileAtomic(InFolder("outside.txt"), support::Bytes("outside")));
  SourcePtr s(OpenFolder(folder.c_str()));
  EXPECT_STREQ(SourceGetFolderPath(s.get()), folder.c_str());
  EXPECT_EQ(SourceGetDirectory(s.get(), nullptr), nullptr);
  EXPECT_EQ(Load(s.get(), "sub/file.txt"), "inside");
  EXPECT_EQ(Load(s.get(), "SUB\\FILE.txt"), "inside");
  for (std::string bad : {std::string("../outside.txt"), std::string("Sub/../../outside.txt"), InFolder("outside.txt"),
                          std::string("C:x"), std::string("Sub"), std::string("")})
    EXPECT_FALSE(SourceExists(s.get(), bad)) << bad;
  EXPECT_EQ(ThrownMessage([&] { SourceLoadFile(s.get(), "nope.txt", {}, nullptr); }), "File not found 'nope.txt'.");

  ASSERT_TRUE(s->OpenEntry("sub/file.txt"));
  EXPECT_EQ(s->GetEntrySize(), 6u);
  EXPECT_EQ(s->FindEntry(nullptr, 0, "sub/file.txt"), -1);
  uint8_t buffer[16];
  uint32_t got = 0;
  // A folder has no directory to index, so the 5 is ignored and the open file is read: the 6 bytes
  // of "inside".
  EXPECT_EQ(s->ReadEntry(5, buffer, 0, &got), buffer);
  EXPECT_EQ(got, 6u);
  EXPECT_EQ(s->ReadByName("sub/file.txt", buffer, 0, &got), nullptr);
  s->CloseEntry();
  // With the entry closed, a read reports -1 and the position falls back to 0.
  EXPECT_EQ(s->Read(buffer, 1), -1);
  EXPECT_EQ(s->Tell(), 0u);
}

}  // namespace
