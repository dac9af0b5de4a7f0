// Game paths, case-insensitive lookup, atomic writes, the instance lock and executable memory.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/byte_reader.h"
#include "platform/exec_memory.h"
#include "platform/headless/headless.h"
#include "platform/instance_lock.h"
#include "platform/sjis.h"
#include "support/harness.h"

namespace {

class Files : public support::EngineTest {
 protected:
  void Write(const std::string& name, const std::string& bytes) {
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
  };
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
  EXPECT_EQ(file->ReadAt(1, buffer, sizeof buffer), 4u);
  EXPECT_STREQ(buffer, "ello");
  EXPECT_FALSE(plat::ReadFile::Open(program_folder() + "script/data/missing.txt"));
}

TEST_F(Files, OnlyRegularFilesOpen) {
  ASSERT_EQ(mkdir(InFolder("folder").c_str(), 0755), 0);
  EXPECT_FALSE(plat::ReadFile::Open(InFolder("folder")));
  EXPECT_FALSE(plat::IsRegularFile(InFolder("folder")));
  EXPECT_TRUE(plat::IsDirectory(InFolder("FOLDER")));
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
  EXPECT_FALSE(plat::ReadWholeFile(path, back, 3));  // over the size cap
  // A folder that does not exist: the write fails and nothing is left behind.
  EXPECT_FALSE(plat::WriteFileAtomic(InFolder("none/x.dat"), bytes));
}

TEST_F(Files, DirectoriesRenameAndRemove) {
  EXPECT_TRUE(plat::MakeDirectory(InFolder("save")));
  EXPECT_TRUE(plat::MakeDirectory(InFolder("save")));  // already there
  Write("save/a.dat", "x");
  EXPECT_TRUE(plat::RenameFile(InFolder("save/a.dat"), InFolder("save\\b.dat")));
  EXPECT_TRUE(plat::IsRegularFile(InFolder("save/b.dat")));
  EXPECT_TRUE(plat::RemoveFile(InFolder("save/b.dat")));
  EXPECT_FALSE(plat::RemoveFile(InFolder("save/b.dat")));
}

TEST_F(Files, TheInstanceLockIsHeldOnce) {
  ASSERT_EQ(plat::AcquireInstanceLock("QUORAL"), plat::InstanceLock::kTaken);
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
  std::string uid = std::to_string(::geteuid());
  const Case cases[] = {
      {"locks", nullptr, nullptr, "locks/QUORAL.lock", plat::InstanceLock::kTaken},
      {nullptr, "run", nullptr, "run/QUORAL.lock", plat::InstanceLock::kTaken},
      {nullptr, nullptr, nullptr, "tmp/QUORAL-" + uid + ".lock", plat::InstanceLock::kTaken},
      {"missing", nullptr, nullptr, "", plat::InstanceLock::kUnavailable},
      {nullptr, nullptr, "elsewhere.txt", "", plat::InstanceLock::kUnavailable},
  };
  const char* saved_runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string runtime_copy = saved_runtime ? saved_runtime : "";
  for (const std::string dir : {"locks", "run", "tmp"}) plat::MakeDirectory(InFolder(dir));
  setenv("TMPDIR", InFolder("tmp").c_str(), 1);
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
      std::filesystem::create_symlink(InFolder(c.link_to), InFolder("tmp/QUORAL-" + uid + ".lock"));
    }
    plat::headless::TakeDebugOutput();
    EXPECT_EQ(plat::AcquireInstanceLock("QUORAL"), c.result);
    if (!c.lock_file.empty()) {
      EXPECT_TRUE(plat::IsRegularFile(InFolder(c.lock_file)));
    }
    std::string debug = plat::headless::TakeDebugOutput();
    EXPECT_EQ(debug.find("starting without it") != std::string::npos, c.result == plat::InstanceLock::kUnavailable)
        << debug;
    plat::ReleaseInstanceLock();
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
  ASSERT_TRUE(memory.MakeExecutable());
  EXPECT_EQ(reinterpret_cast<int (*)()>(memory.data())(), 42);
  plat::SetExecMemoryRefused(true);
  plat::ExecMemory refused;
  EXPECT_FALSE(refused.Allocate(4096));
  plat::SetExecMemoryRefused(false);
}

TEST(ByteReader, ReadsLittleEndianAndFailsStickilyPastTheEnd) {
  const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
  plat::ByteReader r(bytes, sizeof bytes);
  EXPECT_EQ(r.U16(), 0x0201);
  EXPECT_EQ(r.U32(), 0x06050403u);
  EXPECT_TRUE(r.ok());
  EXPECT_TRUE(r.at_end());
  EXPECT_EQ(r.U8(), 0);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.U32(), 0u);  // stays failed

  plat::ByteReader s(bytes, sizeof bytes);
  EXPECT_FALSE(s.Sub(4, 3).ok());
  EXPECT_FALSE(s.ok());
  plat::ByteReader t(bytes, sizeof bytes);
  EXPECT_TRUE(t.Sub(2, 4).ok());
  EXPECT_FALSE(t.Skip(UINT64_MAX));
  plat::ByteReader u(bytes, sizeof bytes);
  EXPECT_FALSE(u.Seek(uint64_t(1) << 40));
  EXPECT_TRUE(u.Take(7).empty());
}

}  // namespace
