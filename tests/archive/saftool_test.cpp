// saftool's library: folders packed into each version read back by the engine's readers.
#include <algorithm>
#include <memory>

#include "archive/archive.h"
#include "platform/files.h"
#include "saftool/saf_writer.h"
#include "support/archive_builder.h"
#include "support/harness.h"

namespace {

using saf::Packing;

// Packs small sets of files with saf::BuildArchive and checks the resulting bytes from two sides:
// through the engine's Source readers and through the library's own saf::ReadArchive. The
// round-trip test takes the long way, from a folder on disk through CollectFolder, BuildArchive
// and an archive file to the reader class for that version. The refusal tests skip the folder and
// hand file lists straight to BuildArchive, or damaged bytes straight to ReadArchive, and expect
// false.
class SaftoolTest : public support::EngineTest {};

TEST_F(SaftoolTest, FoldersRoundTripThroughEveryVersion) {
  struct Case {
    uint16_t version;
    Packing packing;
    // Adds subfolders to the case. The two 0x0301 cases leave it off and pack flat names.
    bool tree;
  } cases[] = {{0x0501, Packing::kZlib, true},
               {0x0501, Packing::kRaw, true},
               {0x0401, Packing::kZlib, true},
               {0x0301, Packing::kLzss, false},
               {0x0301, Packing::kZlib, false}};
  for (const Case& c : cases) {
    // Version and packing together keep the five input folders apart. Both 0x0501 cases start with
    // "in1281" and differ only in the packing number, and a shared folder would let files of a
    // tree case leak into a flat one.
    std::string folder = InFolder("in" + std::to_string(c.version) + std::to_string(int(c.packing)));
    ASSERT_TRUE(plat::MakeDirectory(folder));
    // "x表.txt": the second byte of 表 is 0x5C, which must not split the name.
    std::map<std::string, std::string> files = {
        {"a.txt", std::string(4000, 'a') + "end"}, {"b.ogg", "OggS raw"}, {"x\x95\x5C.txt", std::string(300, 'h')}};
    if (c.tree) {
      files["bgm/x/deep.txt"] = "deep";
      files["bgm/y.txt"] = "why";
      files["y\x95/z.txt"] = "zed";  // a lead byte before a separator stands alone
      // The parent folder has to exist before its child, and && keeps that order.
      ASSERT_TRUE(plat::MakeDirectory(folder + "/bgm") && plat::MakeDirectory(folder + "/bgm/x"));
      ASSERT_TRUE(plat::MakeDirectory(folder + "/y\x95"));
    }
    for (const auto& [name, text] : files)
      ASSERT_TRUE(plat::WriteFileAtomic(folder + "/" + name, support::Bytes(text)));

    std::vector<saf::FileToPack> collected;
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(saf::CollectFolder(folder, c.packing, collected, error)) << error;
    ASSERT_TRUE(saf::BuildArchive(c.version, collected, bytes, error)) << error;
    std::string path = InFolder("out.saf");
    ASSERT_TRUE(plat::WriteFileAtomic(path, bytes));

    std::unique_ptr<Source> reader;
    std::vector<uint8_t> directory(64 * 24);
    // The version alone does not settle the reader: 0x0301 data packed with kLzss goes to Archive,
    // and with kZlib to Archive3.
    if (c.version == 0x0501)
      reader = std::make_unique<Archive5>();
    else if (c.version == 0x0401)
      reader = std::make_unique<Archive4>();
    else if (c.packing == Packing::kLzss)
      reader = std::make_unique<Archive>();
    else
      reader = std::make_unique<Archive3>();
    reader->SetDirectoryBuffer(directory);
    reader->Open(path);
    for (const auto& [name, text] : files) {
      uint32_t size = 0;
      // SourceLoadFile hands over a new[] array, so the array form of unique_ptr must own it. The
      // length comes back in size, as the bytes carry no terminator.
      std::unique_ptr<uint8_t[]> data(SourceLoadFile(reader.get(), name, {}, &size));
      EXPECT_EQ(std::string(reinterpret_cast<char*>(data.get()), size), text) << name << " " << c.version;
    }
    ASSERT_TRUE(reader->OpenEntry("b.ogg"));
    EXPECT_EQ(reader->GetEntryUnpackedSize(), 0u);  // sounds are streamed, so stored raw
    ASSERT_TRUE(reader->OpenEntry("a.txt"));
    // An unpacked size of 0 marks an entry stored raw. The 4003 bytes of a.txt are nearly all one
    // letter, so both packers shrink it and the size is nonzero in every case but kRaw.
    EXPECT_EQ(reader->GetEntryUnpackedSize() != 0, c.packing != Packing::kRaw);

    uint16_t version = 0;
    std::vector<saf::ListedFile> listed;
    // ReadArchive works on the bytes in memory, so a failure here with the reader checks above
    // passing points at the library's reader rather than at the written file.
    ASSERT_TRUE(saf::ReadArchive(bytes, version, listed, error)) << error;
    EXPECT_EQ(version, c.version);
    // The counts are compared first because files[f.path] adds an empty string for an unknown
    // path. An extra empty file in the listing would otherwise compare equal.
    ASSERT_EQ(listed.size(), files.size());
    for (const saf::ListedFile& f : listed)
      EXPECT_EQ(std::string(f.data.begin(), f.data.end()), files[f.path]) << f.path;
  }
}

// The whole folder is collected with kZlib, so the choice to store a file raw falls to the
// library, file by file. A nonzero unpacked_size afterwards tells which files were really packed.
TEST_F(SaftoolTest, StoresOggStreamsAndWhatPackingCannotShrinkRaw) {
  std::string folder = InFolder("in");
  ASSERT_TRUE(plat::MakeDirectory(folder) && plat::MakeDirectory(folder + "/se"));
  std::vector<uint8_t> noise(3000);
  uint32_t x = 12345;
  // A linear congruential generator with a fixed seed gives the same noise on every run. The
  // product wraps at 32 bits, and the top byte is taken because the low bits of such a generator
  // repeat after short periods.
  for (uint8_t& b : noise) b = uint8_t((x = x * 1103515245u + 12345u) >> 24);
  // The 2000 zeros would shrink well under zlib, so raw storage proves that the stream was
  // recognised and not merely that packing gained nothing.
  std::vector<uint8_t> vorbis = support::Bytes("OggS" + std::string(2000, '\0'));
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    bool packed;
  } cases[] = {
      {"se/hit.snd", vorbis, false},                                // an Ogg stream by its signature
      {"se/hit.ogg", vorbis, false},                                // and one under its usual name
      {"noise.bin", noise, false},                                  // zlib would make it larger
      {"quiet.txt", support::Bytes(std::string(3000, 'q')), true},  // this one shrinks
  };
  for (const Case& c : cases) ASSERT_TRUE(plat::WriteFileAtomic(folder + "/" + c.name, c.data));
  std::vector<saf::FileToPack> collected;
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(saf::CollectFolder(folder, Packing::kZlib, collected, error)) << error;
  ASSERT_TRUE(saf::BuildArchive(0x0501, collected, bytes, error)) << error;
  uint16_t version = 0;
  std::vector<saf::ListedFile> listed;
  ASSERT_TRUE(saf::ReadArchive(bytes, version, listed, error)) << error;
  // Four files went in and four come out, so the folder "se" is not listed as an entry of its own.
  ASSERT_EQ(listed.size(), std::size(cases));
  for (const Case& c : cases) {
    // Entries are looked up by path, so the test does not depend on the order in which the archive
    // lists them.
    auto it = std::find_if(listed.begin(), listed.end(), [&](const saf::ListedFile& f) { return f.path == c.name; });
    ASSERT_NE(it, listed.end()) << c.name;
    EXPECT_EQ(it->unpacked_size != 0, c.packed) << c.name;
    EXPECT_EQ(it->data, c.data) << c.name;
  }
}

// Two of the three last name parts are 21 characters long, too many for version 0x0501. Both must
// be reported by one call, so that a user can rename them in one go.
TEST_F(SaftoolTest, ListsEveryNameThatDoesNotFitInOneMessage) {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_FALSE(saf::BuildArchive(0x0501,
                                 {{"twentyonecharacters.x", {1}, Packing::kRaw},
                                  {"fine.txt", {2}, Packing::kRaw},
                                  {"bgm/another_long_name.ogg", {3}, Packing::kRaw}},
                                 out, error));
  EXPECT_NE(error.find("'twentyonecharacters.x'"), std::string::npos) << error;
  EXPECT_NE(error.find("'bgm/another_long_name.ogg'"), std::string::npos) << error;
  // The entry that fits stands between the two bad ones and must not be blamed.
  EXPECT_EQ(error.find("fine.txt"), std::string::npos) << error;
}

// Each row breaks one rule: a name part too long for its version (21 characters in 0x0501, 13 in
// 0x0301 and 0x0401), an empty or ".." path part, a packing or characters the version does not
// take, or an unknown version. A refusal has to come with a message as well.
TEST_F(SaftoolTest, RefusesWhatTheFormatCannotHold) {
  struct Case {
    uint16_t version;
    std::string path;
    Packing packing;
  } cases[] = {
      {0x0501, "twentyonecharacters.x", Packing::kRaw},
      {0x0301, "thirteen.char", Packing::kRaw},
      {0x0401, "a/b/thirteen.char", Packing::kRaw},
      {0x0501, "a//b.txt", Packing::kRaw},
      {0x0501, "../up.txt", Packing::kRaw},
      {0x0501, "lz.txt", Packing::kLzss},
      {0x0501, "\x82\xa0.txt", Packing::kRaw},
      {0x0999, "a.txt", Packing::kRaw},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_FALSE(saf::BuildArchive(c.version, {{c.path, {1, 2}, c.packing}}, out, error)) << c.path;
    EXPECT_FALSE(error.empty());
  }
  std::vector<uint8_t> out;
  std::string error;
  // The last two refusals need two entries to show: names that differ only in case, and "a" used
  // both as a file and as a folder.
  EXPECT_FALSE(saf::BuildArchive(0x0501, {{"A.txt", {1}, Packing::kRaw}, {"a.TXT", {2}, Packing::kRaw}}, out, error));
  EXPECT_FALSE(saf::BuildArchive(0x0501, {{"a", {1}, Packing::kRaw}, {"a/b", {2}, Packing::kRaw}}, out, error));
}

TEST_F(SaftoolTest, ReaderRejectsDamagedArchives) {
  // A valid archive to cut pieces from. It must stay at least 2050 bytes long, as the last case
  // copies that many from its start.
  std::vector<uint8_t> good = support::ArchiveBuilder().Add("d/a.txt", "aaaa", Packing::kZlib).Build();
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"unknown version", {9, 9, 0, 0}},
      {"directory cut short", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
      {"data cut off", std::vector<uint8_t>(good.begin(), good.begin() + 2050)},
  };
  for (const Case& c : cases) {
    uint16_t version;
    std::vector<saf::ListedFile> files;
    std::string error;
    EXPECT_FALSE(saf::ReadArchive(c.bytes, version, files, error)) << c.what;
  }
}

}  // namespace
