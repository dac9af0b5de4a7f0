// Byte streams over files, archive entries and loose files.
#include "archive/stream.h"

#include <memory>
#include <thread>

#include "archive/source.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "support/archive_builder.h"
#include "support/harness.h"

namespace {

using saf::Packing;
using support::ArchiveBuilder;

// Runs Stream objects over a packed archive, a loose folder and a plain file, and checks opening,
// reading, seeking and their reference counts. Streams are counted objects, so StreamPtr gives
// back its reference with Release instead of deleting. The fixture writes sound.saf with two
// patterned entries, a packed one and an empty one, and keeps it open in archive_ for the tests.
// Most reads are compared with a slice of the same pattern, which shows a wrong position as well
// as wrong bytes.
struct StreamDeleter {
  void operator()(Stream* s) const { s->Release(); }
};
using StreamPtr = std::unique_ptr<Stream, StreamDeleter>;

// Repeats 23 letters starting at first. Reads of 100 or 150 bytes are no multiple of 23, so
// neighbouring blocks differ, and the runs from 'a' and from 'A' share no letter, so mixed-up
// entries show too.
std::string Pattern(char first, size_t n) {
  std::string s(n, ' ');
  for (size_t i = 0; i < n; ++i) s[i] = char(first + i % 23);
  return s;
}

std::string ReadText(Stream* s, uint32_t n) {
  std::string out(n, '\0');
  // Cut to what Read returned, so a short read gives a short string and a read at the end an empty
  // one.
  out.resize(s->Read(out.data(), n));
  return out;
}

class StreamTest : public support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    a_ = Pattern('a', 3000);
    b_ = Pattern('A', 5000);
    ArchiveBuilder()
        .Add("se/a.ogg", a_)
        .Add("se/b.ogg", b_)
        .Add("se/packed.ogg", a_, Packing::kZlib)
        .Add("se/empty.ogg", "")
        .WriteTo(InFolder("sound.saf"));
    archive_ = OpenArchive(InFolder("sound.saf").c_str());
  }
  void TearDown() override {
    // The StreamPtrs are locals of the test bodies and have already released their references
    // here.
    SourceCloseAndRelease(archive_);
    EngineTest::TearDown();
  }
  std::string a_, b_;
  Source* archive_ = nullptr;
};

TEST_F(StreamTest, ArchiveStreamReadsItsEntryAndStopsAtTheEnd) {
  StreamPtr s(NewArchiveStream(archive_));
  // The entry was added as "se/a.ogg", so lookup ignores case and takes a backslash as a
  // separator.
  ASSERT_EQ(s->Open("SE\\A.OGG"), 1);
  EXPECT_EQ(s->Size(), 3000u);
  EXPECT_EQ(ReadText(s.get(), 2900), a_.substr(0, 2900));
  EXPECT_EQ(s->Tell(), 2900);
  EXPECT_EQ(ReadText(s.get(), 500), a_.substr(2900));  // only up to the end
  EXPECT_EQ(ReadText(s.get(), 10), "");

  // The second argument is the origin: 0 the start, 1 the current position, 2 the end. Below, 10
  // from the start and 5 further on give 15.
  s->Seek(0, 2);
  EXPECT_EQ(s->Tell(), 3000);
  s->Seek(10, 0);
  s->Seek(5, 1);
  EXPECT_EQ(ReadText(s.get(), 4), a_.substr(15, 4));
  s->Seek(-4, 2);
  EXPECT_EQ(ReadText(s.get(), 100), a_.substr(2996));
  // A position before the start leaves the stream with nothing to read, where the file stream
  // refuses the same seek and stays put.
  s->Seek(-1, 0);
  EXPECT_EQ(ReadText(s.get(), 4), "");
  s->Seek(INT64_MAX, 1);  // no overflow, simply outside
  s->Seek(INT64_MAX, 1);
  EXPECT_EQ(ReadText(s.get(), 4), "");
}

TEST_F(StreamTest, TwoStreamsOnOneArchiveReadAlternately) {
  StreamPtr s1(NewArchiveStream(archive_)), s2(NewArchiveStream(archive_));
  ASSERT_EQ(s1->Open("se/a.ogg"), 1);
  ASSERT_EQ(s2->Open("se/b.ogg"), 1);
  std::string got1, got2;
  // The first stream is asked for 4000 bytes and ends after 30 rounds. The second gets 33 full
  // blocks, 4950 bytes, then the last 50, then nothing.
  for (int i = 0; i < 40; ++i) {
    got1 += ReadText(s1.get(), 100);
    got2 += ReadText(s2.get(), 150);
    // Another user of the archive moves its file position in between.
    SourceExists(archive_, "se/packed.ogg");
  }
  EXPECT_EQ(got1, a_);
  EXPECT_EQ(got2, b_);  // 40 x 150 bytes asked, 5000 there
}

// The same stream is tried with four names, the last one a folder, and after each refusal it must
// behave as empty.
TEST_F(StreamTest, OpenRefusesMissingEmptyAndPackedEntries) {
  StreamPtr s(NewArchiveStream(archive_));
  for (const char* name : {"se/none.ogg", "se/empty.ogg", "se/packed.ogg", "se"}) {
    EXPECT_EQ(s->Open(name), 0) << name;
    EXPECT_EQ(s->Size(), 0u);
    EXPECT_EQ(ReadText(s.get(), 4), "");
  }
  EXPECT_EQ(s->QueryInterface(0, nullptr), 1);
  // Both calls return the count after the change, so StreamPtr's own reference is left for its
  // destructor.
  EXPECT_EQ(s->AddRef(), 2);
  EXPECT_EQ(s->Release(), 1);
}

TEST_F(StreamTest, AStreamKeepsItsArchiveAlive) {
  // A second source on the same file, so that closing it does not disturb the fixture's archive_.
  Source* own = OpenArchive(InFolder("sound.saf").c_str());
  StreamPtr s(NewArchiveStream(own));
  ASSERT_EQ(s->Open("se/b.ogg"), 1);
  own->Release();  // the stream's reference keeps it open
  EXPECT_EQ(ReadText(s.get(), 10), b_.substr(0, 10));
  own->Close();  // the open stream keeps its entry's file, and nothing breaks
  EXPECT_EQ(ReadText(s.get(), 10), b_.substr(10, 10));
  EXPECT_EQ(s->Open("se/a.ogg"), 0);  // but nothing more opens through a closed archive
}

TEST_F(StreamTest, AStreamIsReadAndReleasedOnAnotherThreadWhileTheArchiveIsInUse) {
  // As the sound thread reads a voice while the main thread looks up the next one.
  Stream* s = NewArchiveStream(archive_);
  // Opened before the thread starts. From then on only that thread touches the stream and gives up
  // its one reference, which is why no StreamPtr holds it.
  ASSERT_EQ(s->Open("se/b.ogg"), 1);
  std::string got;
  std::thread sound([&] {
    // 50 reads of 100 bytes take exactly the 5000 bytes of the entry.
    for (int i = 0; i < 50; ++i) got += ReadText(s, 100);
    s->Release();
  });
  for (int i = 0; i < 200; ++i) {
    EXPECT_TRUE(SourceExists(archive_, "se/a.ogg"));
    uint32_t size = 0;
    delete[] SourceLoadFile(archive_, "se/packed.ogg", {}, &size);
    EXPECT_EQ(size, a_.size());
  }
  // The join must come before got is read, as the other thread writes to it until then.
  sound.join();
  EXPECT_EQ(got, b_);
}

TEST_F(StreamTest, APackedEntryAskedForAsAStreamIsNamedInTheDebugOutput) {
  StreamPtr s(NewArchiveStream(archive_));
  // Throws away earlier output, so that the text found below comes from this Open.
  plat::headless::TakeDebugOutput();
  EXPECT_EQ(s->Open("se/packed.ogg"), 0);
  EXPECT_NE(plat::headless::TakeDebugOutput().find("'se/packed.ogg' is stored packed"), std::string::npos);
}

TEST_F(StreamTest, FolderStreamsUseAPrivateFolderSource) {
  std::string folder = InFolder("sound");
  ASSERT_TRUE(plat::MakeDirectory(folder) && plat::MakeDirectory(folder + "/se"));
  ASSERT_TRUE(plat::WriteFileAtomic(folder + "/se/Loose.ogg", support::Bytes(b_)));
  Source* loose = OpenFolder(folder.c_str());
  StreamPtr s1(NewArchiveStream(loose)), s2(NewArchiveStream(loose));
  // Closed before either stream opens anything. Over an archive the Open calls below would fail,
  // so this shows that the streams do not rely on the caller's folder source.
  SourceCloseAndRelease(loose);
  ASSERT_EQ(s1->Open("se/loose.ogg"), 1);
  ASSERT_EQ(s2->Open("SE/LOOSE.OGG"), 1);
  EXPECT_EQ(s1->Size(), b_.size());
  EXPECT_EQ(ReadText(s1.get(), 7), b_.substr(0, 7));
  EXPECT_EQ(ReadText(s2.get(), 3), b_.substr(0, 3));
  // Continues at 7 although the other stream has read in between: each has its own position.
  EXPECT_EQ(ReadText(s1.get(), 3), b_.substr(7, 3));
  s1->Seek(0, 2);
  EXPECT_EQ(s1->Tell(), int64_t(b_.size()));
  // SetUp wrote sound.saf right beside this folder, so the file exists and it is the way out
  // through ".." that is refused.
  EXPECT_EQ(s1->Open("../sound.saf"), 0);
}

TEST_F(StreamTest, FileStreamReadsSeeksAndTells) {
  ASSERT_TRUE(plat::WriteFileAtomic(InFolder("plain.ogg"), support::Bytes(a_)));
  StreamPtr s(NewFileStream());
  EXPECT_EQ(s->Open(InFolder("missing.ogg")), 0);
  EXPECT_EQ(s->Open(InFolder(".")), 0);  // a folder is no file
  // The file was written in lower case, and the earlier failed calls have left the stream usable.
  ASSERT_EQ(s->Open(InFolder("PLAIN.OGG")), 1);
  EXPECT_EQ(s->Size(), 3000u);
  // Seek returns the new position, or -1 when it refuses.
  EXPECT_EQ(s->Seek(0, 2), 3000);
  EXPECT_EQ(s->Tell(), 3000);
  EXPECT_EQ(ReadText(s.get(), 5), "");
  EXPECT_EQ(s->Seek(-10, 1), 2990);
  EXPECT_EQ(ReadText(s.get(), 20), a_.substr(2990));
  EXPECT_EQ(s->Seek(-1, 0), -1);  // refused, the position stays
  EXPECT_EQ(s->Tell(), 3000);
  EXPECT_EQ(s->Seek(4, 0), 4);
  EXPECT_EQ(ReadText(s.get(), 3), a_.substr(4, 3));
  EXPECT_EQ(s->Close(), 1);
  EXPECT_EQ(s->Size(), 0u);
  EXPECT_EQ(ReadText(s.get(), 3), "");
}

}  // namespace
