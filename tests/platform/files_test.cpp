// Game paths, case-insensitive lookup, atomic writes, the instance lock and executable memory.
#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>

#include "platform/byte_reader.h"
#include "platform/exec_memory.h"
#include "platform/headless/headless.h"
#include "platform/instance_lock.h"
#include "platform/sjis.h"
#include "support/harness.h"

namespace {

// Checks the file layer against real files in the test's own folder, then the instance lock,
// executable memory and the byte reader. The file tests put files, folders, pipes or links in
// place with Write or direct system calls, call the plat function and look at what is left on
// disk. Several settings they change belong to the whole process, such as environment variables,
// the disk space limit and the refusal of executable memory, so the tests put them back or lift
// them.
class Files : public support::EngineTest {
 protected:
  void Write(const std::string& name, const std::string& bytes) {
    // Binary mode keeps the bytes as given. The stream is a temporary and closes at the end of
    // this statement, so the file is complete before the next call reads it. The parent folder
    // must already exist.
    std::ofstream(InFolder(name), std::ios::binary) << bytes;
  }
};

TEST_F(Files, GameNamesNeverLeaveTheirBase) {
  struct Case {
    const char* name;
    const char* joined;  // null: refused
  } cases[] = {
      {"bgm\\title.ogg", "/base/bgm/title.ogg"},
      {"a/b/c.txt", "/base/a/b/c.txt"},
      {"..\\x", nullptr},
      {"a/../../x", nullptr},
      {"..", nullptr},
      {"/etc/passwd", nullptr},
      {"\\x", nullptr},
      {"C:\\x", nullptr},
      {"", nullptr},
      {"..a/b..", "/base/..a/b.."},
      // A lead byte before a separator does not hide it: the ".." after it is found.
      {"\x95/..\\", nullptr},
      {"\x95\\..", nullptr},
      {"a/\x95/../../x", nullptr},
      {"\x81\\..\\x", nullptr},
      {"\x95/x", "/base/\x95/x"},
  };
  // Only a whole component of ".." is refused, so "..a/b.." passes. In Shift-JIS the bytes 95 5C
  // form one character, yet "\x95\\.." is refused too: the search for ".." takes a 0x5C as a
  // separator even there.
  for (const Case& c : cases) {
    auto joined = plat::JoinGamePath("/base", c.name);
    if (c.joined) {
      ASSERT_TRUE(joined) << c.name;
      EXPECT_EQ(*joined, c.joined);
    } else {
      EXPECT_FALSE(joined) << c.name;
    }
  }
  // A 0x5C trail byte is part of its character, not a separator.
  std::string hyou = SJIS(u8"表");
  // The bytes are 95 5C 5C 78. The first 5C belongs to the character and stays; the second is a
  // separator and becomes a slash.
  EXPECT_EQ(*plat::JoinGamePath("/b", hyou + "\\x"), "/b/" + hyou + "/x");
}

TEST_F(Files, LooksUpNamesCaseInsensitivelyWithEitherSeparator) {
  ASSERT_EQ(mkdir(InFolder("Script").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(InFolder("Script/Data").c_str(), 0755), 0);
  Write("Script/Data/Start.TXT", "hello");
  auto file = plat::ReadFile::Open(program_folder() + "script\\data\\start.txt");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Size(), 5u);
  char buffer[8] = {};
  // Asks for 8 bytes from offset 1 of a 5-byte file. The read is cut to the 4 that exist and does
  // not fail; the zeroed buffer supplies the NUL for the comparison below.
  EXPECT_EQ(file->ReadAt(1, buffer, sizeof buffer), 4u);
  EXPECT_STREQ(buffer, "ello");
  EXPECT_FALSE(plat::ReadFile::Open(program_folder() + "script/data/missing.txt"));
}

TEST_F(Files, OnlyRegularFilesOpen) {
  ASSERT_EQ(mkdir(InFolder("folder").c_str(), 0755), 0);
  EXPECT_FALSE(plat::ReadFile::Open(InFolder("folder")));
  EXPECT_FALSE(plat::IsRegularFile(InFolder("folder")));
  // The folder was made in lower case, so this also shows that the check ignores case.
  EXPECT_TRUE(plat::IsDirectory(InFolder("FOLDER")));
}

TEST_F(Files, ANamedPipeIsRefusedWithoutWaitingForAWriter) {
  const std::string pipe = InFolder("voice.ogg");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  // WriteFileAtomic writes to the name plus ".tmp" first. A pipe in that place would make its open
  // wait for a reader.
  ASSERT_EQ(mkfifo((InFolder("save.dat") + ".tmp").c_str(), 0644), 0);
  const uint8_t bytes[] = {1, 2, 3};
  std::vector<uint8_t> whole;
  // Runs on a second thread so that an open that blocks can be noticed with a timeout instead of
  // hanging the test run.
  auto reader = std::async(std::launch::async, [&] {
    // The three calls run in order, and the && stops at the first that wrongly succeeds. True
    // therefore means that all three were refused.
    return !plat::ReadFile::Open(pipe) && !plat::ReadWholeFile(pipe, whole, 100) &&
           !plat::WriteFileAtomic(InFolder("save.dat"), bytes);
  });
  if (reader.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
    ADD_FAILURE() << "opening a named pipe blocks";
    // Unblock the waiting opens so that the test ends: a writer for the reads, a reader for the write.
    for (int i = 0; i < 3 && reader.wait_for(std::chrono::milliseconds(200)) == std::future_status::timeout; ++i) {
      // O_NONBLOCK keeps the rescue itself from waiting. Opening a pipe this way for writing fails
      // when nobody is reading, hence the check before close.
      int w = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
      int r = ::open((InFolder("save.dat") + ".tmp").c_str(), O_RDONLY | O_NONBLOCK);
      if (w >= 0) ::close(w);
      if (r >= 0) ::close(r);
    }
  }
  EXPECT_TRUE(reader.get());
  EXPECT_FALSE(plat::IsRegularFile(InFolder("save.dat")));
}

TEST_F(Files, AtomicWriteReplacesWholeAndLeavesNoTemporary) {
  std::string path = InFolder("quoral.ini");
  Write("quoral.ini", "old");
  const uint8_t bytes[] = {'n', 'e', 'w', '!'};
  ASSERT_TRUE(plat::WriteFileAtomic(path, bytes));
  std::vector<uint8_t> back;
  ASSERT_TRUE(plat::ReadWholeFile(path, back, 100));
  EXPECT_EQ(std::string(back.begin(), back.end()), "new!");
  EXPECT_FALSE(plat::IsRegularFile(path + ".tmp"));
  // The file has 4 bytes and the cap is 3. The read fails as a whole and does not return the first
  // 3.
  EXPECT_FALSE(plat::ReadWholeFile(path, back, 3));  // over the size cap
  // A folder that does not exist: the write fails and nothing is left behind.
  EXPECT_FALSE(plat::WriteFileAtomic(InFolder("none/x.dat"), bytes));
}

TEST_F(Files, DirectoriesRenameAndRemove) {
  EXPECT_TRUE(plat::MakeDirectory(InFolder("save")));
  // Making a folder that exists counts as success, so callers need no check beforehand. Removing a
  // missing file, below, does report failure.
  EXPECT_TRUE(plat::MakeDirectory(InFolder("save")));  // already there
  Write("save/a.dat", "x");
  EXPECT_TRUE(plat::RenameFile(InFolder("save/a.dat"), InFolder("save\\b.dat")));
  EXPECT_TRUE(plat::IsRegularFile(InFolder("save/b.dat")));
  EXPECT_TRUE(plat::RemoveFile(InFolder("save/b.dat")));
  EXPECT_FALSE(plat::RemoveFile(InFolder("save/b.dat")));
}

TEST_F(Files, NoReplaceRenamesNeverTakeAnExistingName) {
  Write("a.dat", "a");
  Write("b.dat", "b");
  // A plain rename on this platform would silently replace b.dat. Both files are read back to show
  // that the refusal touched neither.
  EXPECT_FALSE(plat::RenameFileNoReplace(InFolder("a.dat"), InFolder("b.dat")));
  std::vector<uint8_t> back;
  ASSERT_TRUE(plat::ReadWholeFile(InFolder("a.dat"), back, 10));
  EXPECT_EQ(std::string(back.begin(), back.end()), "a");
  ASSERT_TRUE(plat::ReadWholeFile(InFolder("b.dat"), back, 10));
  EXPECT_EQ(std::string(back.begin(), back.end()), "b");
  EXPECT_TRUE(plat::RenameFileNoReplace(InFolder("a.dat"), InFolder("c.dat")));
  EXPECT_FALSE(plat::PathExists(InFolder("a.dat")));
  ASSERT_TRUE(plat::ReadWholeFile(InFolder("c.dat"), back, 10));
  EXPECT_EQ(std::string(back.begin(), back.end()), "a");
  EXPECT_FALSE(plat::RenameFileNoReplace(InFolder("missing.dat"), InFolder("d.dat")));
}

// Whatever part of a write the disk refuses, the old file stays as it was and no temporary
// is left; the space taken adds up over the writes.
TEST_F(Files, AFullDiskLeavesTheOldFileWhole) {
  std::string path = InFolder("save.dat");
  Write("save.dat", "old contents");
  const std::vector<uint8_t> bytes(1000, 0x5A);
  // The 1000-byte write runs out of space at once, after the first byte and just before the last
  // one.
  for (uint64_t space : {uint64_t(0), uint64_t(1), uint64_t(999)}) {
    plat::SetDiskSpaceLimit(space);
    EXPECT_FALSE(plat::WriteFileAtomic(path, bytes)) << space;
    std::vector<uint8_t> back;
    ASSERT_TRUE(plat::ReadWholeFile(path, back, 100));
    EXPECT_EQ(std::string(back.begin(), back.end()), "old contents") << space;
    EXPECT_FALSE(plat::PathExists(path + ".tmp")) << space;
  }
  // The first write uses 1000 of the 1500 bytes. The remaining 500 are too few for the second,
  // although it goes to a different file.
  plat::SetDiskSpaceLimit(1500);
  EXPECT_TRUE(plat::WriteFileAtomic(path, bytes));
  EXPECT_FALSE(plat::WriteFileAtomic(InFolder("other.dat"), bytes));  // 500 bytes are left
  EXPECT_FALSE(plat::PathExists(InFolder("other.dat")));
  plat::SetDiskSpaceLimit(std::nullopt);
  EXPECT_TRUE(plat::WriteFileAtomic(InFolder("other.dat"), bytes));
}

TEST_F(Files, PrefixReadsStopAtTheCapAndPipesAreRefusedAtOnce) {
  Write("data.bin", "0123456789");
  std::vector<uint8_t> back;
  // Unlike ReadWholeFile, which fails on a file over its cap, this returns the first bytes and
  // succeeds. A cap above the size gives the whole file.
  ASSERT_TRUE(plat::ReadFilePrefix(InFolder("data.bin"), back, 4));
  EXPECT_EQ(std::string(back.begin(), back.end()), "0123");
  ASSERT_TRUE(plat::ReadFilePrefix(InFolder("data.bin"), back, 100));
  EXPECT_EQ(back.size(), 10u);
  EXPECT_FALSE(plat::ReadFilePrefix(InFolder("missing.bin"), back, 100));
  // Opening a pipe for reading would wait for a writer; it is no regular file and is refused.
  ASSERT_EQ(mkfifo(InFolder("pipe").c_str(), 0644), 0);
  EXPECT_TRUE(plat::PathExists(InFolder("pipe")));
  EXPECT_FALSE(plat::ReadFile::Open(InFolder("pipe")));
  EXPECT_FALSE(plat::ReadFilePrefix(InFolder("pipe"), back, 100));
}

TEST_F(Files, TheInstanceLockIsHeldOnce) {
  ASSERT_EQ(plat::AcquireInstanceLock("QUORAL"), plat::InstanceLock::kTaken);
  // The second request comes from the same process and is still refused, so the lock does not
  // count how often its owner takes it.
  EXPECT_EQ(plat::AcquireInstanceLock("QUORAL"), plat::InstanceLock::kHeld);
  plat::ReleaseInstanceLock();
  EXPECT_EQ(plat::AcquireInstanceLock("QUORAL"), plat::InstanceLock::kTaken);
  plat::ReleaseInstanceLock();
}

// Where the lock lives, and what happens when none can be made there.
TEST_F(Files, TheInstanceLockIsPerUserAndMissingOneIsNoRefusal) {
  struct Case {
    const char* lock_dir;   // QUORAL_LOCK_DIR, relative to the folder; null: unset
    const char* runtime;    // XDG_RUNTIME_DIR
    const char* link_to;    // the expected lock file is a link to this (a trap), or null
    std::string lock_file;  // where the lock must be, relative to the folder; "" for none
    plat::InstanceLock result;
  };
  // The name in the temporary folder carries the user's id, QUORAL-1000.lock for user 1000, so
  // users who share that folder do not block each other.
  std::string uid = std::to_string(::geteuid());
  const Case cases[] = {
      {"locks", nullptr, nullptr, "locks/QUORAL.lock", plat::InstanceLock::kTaken},
      {nullptr, "run", nullptr, "run/QUORAL.lock", plat::InstanceLock::kTaken},
      {nullptr, nullptr, nullptr, "tmp/QUORAL-" + uid + ".lock", plat::InstanceLock::kTaken},
      {"missing", nullptr, nullptr, "", plat::InstanceLock::kUnavailable},
      {nullptr, nullptr, "elsewhere.txt", "", plat::InstanceLock::kUnavailable},
  };
  const char* saved_runtime = std::getenv("XDG_RUNTIME_DIR");
  // Copied because the pointer from getenv may no longer be valid once setenv or unsetenv has run.
  std::string runtime_copy = saved_runtime ? saved_runtime : "";
  for (const std::string dir : {"locks", "run", "tmp"}) plat::MakeDirectory(InFolder(dir));
  setenv("TMPDIR", InFolder("tmp").c_str(), 1);
  // TMPDIR is set for every case, so the first two rows show that either of the other variables
  // wins over it. In the row with the missing folder the lock is unavailable; it does not fall
  // back to TMPDIR.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lock_file);
    if (c.lock_dir)
      setenv("QUORAL_LOCK_DIR", InFolder(c.lock_dir).c_str(), 1);
    else
      unsetenv("QUORAL_LOCK_DIR");
    if (c.runtime)
      setenv("XDG_RUNTIME_DIR", InFolder(c.runtime).c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
    if (c.link_to) {
      Write(c.link_to, "keep");
      // The link sits exactly where the lock file would go. The lock must not be made through it,
      // so the result is kUnavailable.
      std::filesystem::create_symlink(InFolder(c.link_to), InFolder("tmp/QUORAL-" + uid + ".lock"));
    }
    // Empties the captured text, so that the message looked for below can only come from this
    // case.
    plat::headless::TakeDebugOutput();
    EXPECT_EQ(plat::AcquireInstanceLock("QUORAL"), c.result);
    if (!c.lock_file.empty()) {
      EXPECT_TRUE(plat::IsRegularFile(InFolder(c.lock_file)));
    }
    std::string debug = plat::headless::TakeDebugOutput();
    // Compares two conditions: the message has to appear when the lock is unavailable and must be
    // absent when it was taken.
    EXPECT_EQ(debug.find("starting without it") != std::string::npos, c.result == plat::InstanceLock::kUnavailable)
        << debug;
    plat::ReleaseInstanceLock();
    // Clears the way for the next case. A link is removed itself, not its target, and a name that
    // does not exist is no error here.
    std::filesystem::remove(InFolder("tmp/QUORAL-" + uid + ".lock"));
  }
  if (saved_runtime)
    setenv("XDG_RUNTIME_DIR", runtime_copy.c_str(), 1);
  else
    unsetenv("XDG_RUNTIME_DIR");
  unsetenv("TMPDIR");
  setenv("QUORAL_LOCK_DIR", InFolder("").c_str(), 1);
}

TEST(ExecMemory, IsWrittenThenRunAndCanBeRefused) {
  plat::ExecMemory memory;
  ASSERT_TRUE(memory.Allocate(4096));
  const uint8_t return_42[] = {0xB8, 42, 0, 0, 0, 0xC3};  // mov eax, 42; ret
  std::memcpy(memory.data(), return_42, sizeof return_42);
  // The code is copied in first and made executable afterwards; the call below relies on both
  // steps. The bytes are x86 instructions, so the test needs such a processor.
  ASSERT_TRUE(memory.MakeExecutable());
  EXPECT_EQ(reinterpret_cast<int (*)()>(memory.data())(), 42);
  plat::SetExecMemoryRefused(true);
  plat::ExecMemory refused;
  EXPECT_FALSE(refused.Allocate(4096));
  // The switch is not part of the memory object, and this test has no fixture to reset it. Left
  // on, it would carry over to later allocations.
  plat::SetExecMemoryRefused(false);
}

TEST(ByteReader, ReadsLittleEndianAndFailsStickilyPastTheEnd) {
  const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
  plat::ByteReader r(bytes, sizeof bytes);
  EXPECT_EQ(r.U16(), 0x0201);
  // The first read used 01 02, and this one takes 03 04 05 06 with the lowest byte first. That is
  // all 6 bytes, so the end is reached without an error.
  EXPECT_EQ(r.U32(), 0x06050403u);
  EXPECT_TRUE(r.ok());
  EXPECT_TRUE(r.at_end());
  // A failed read returns 0, which is also a valid value. Callers have to ask ok() to tell them
  // apart, and may do so once after a series of reads.
  EXPECT_EQ(r.U8(), 0);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.U32(), 0u);  // stays failed

  plat::ByteReader s(bytes, sizeof bytes);
  // Offset 4 plus length 3 is 7, one past the 6 bytes. The failure marks both the returned reader
  // and the one it came from. Offset 2 plus length 4, below, just fits.
  EXPECT_FALSE(s.Sub(4, 3).ok());
  EXPECT_FALSE(s.ok());
  plat::ByteReader t(bytes, sizeof bytes);
  EXPECT_TRUE(t.Sub(2, 4).ok());
  EXPECT_FALSE(t.Skip(UINT64_MAX));
  plat::ByteReader u(bytes, sizeof bytes);
  // The low 32 bits of this offset are all 0, so a position cut to 32 bits would look like a valid
  // seek to the start.
  EXPECT_FALSE(u.Seek(uint64_t(1) << 40));
  EXPECT_TRUE(u.Take(7).empty());
}

}  // namespace
