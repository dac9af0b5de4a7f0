// Archive files of every version through the engine's readers (directory, lookups, whole
// loads, streams) and through saftool's reader.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/stream.h"
#include "base/exception.h"
#include "fuzz/fuzz_support.h"
#include "platform/files.h"
#include "saftool/saf_writer.h"

namespace {

// Clears the top bit of the first byte, which marks a folder, and drops the padding spaces: 0xE1
// 'b' followed by spaces gives "ab". A field of spaces alone gives an empty name, because npos + 1
// wraps to 0.
std::string Trimmed(const ArchiveEntry& e, size_t width) {
  std::string name(reinterpret_cast<const char*>(e.name), width);
  name[0] = char(uint8_t(name[0]) & 0x7F);
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

// Runs even when the caller's Open failed, so a null directory and a zero count are both ordinary
// input here.
void Exercise(Source* source, size_t width) {
  int32_t count = 0;
  const ArchiveEntry* directory = source->GetDirectory(&count);
  std::vector<std::string> names = {"a.txt", "bgm/title.ogg", "C:x\\y.txt", "//", "../a"};
  std::vector<std::string> folders;
  for (int32_t i = 0; i < count && i < 64 && directory; ++i) {
    std::string name = Trimmed(directory[i], width);
    names.push_back(name);
    if (directory[i].name[0] & 0x80) folders.push_back(name);
  }
  // Each folder is joined with every entry, not just its own, so lookups meet both real and false
  // paths. A null directory leaves folders empty, which keeps the inner loop from touching it. The
  // caps allow at most 8 * 64 = 512 joined names.
  for (size_t f = 0; f < folders.size() && f < 8; ++f)
    for (int32_t i = 0; i < count && i < 64; ++i) names.push_back(folders[f] + "/" + Trimmed(directory[i], width));
  // A missed name throws; one throw per reader covers that path, the other misses are only
  // looked up (a throw costs far more than a lookup under the sanitizers).
  bool missed = false;
  for (const std::string& name : names) {
    if (SourceExists(source, name) || !missed) {
      try {
        uint32_t size = 0;
        delete[] SourceLoadTextFile(source, name, {}, &size);
      } catch (const ExceptionHandle&) {
        missed = true;
      }
    }
    uint8_t buffer[64];
    uint32_t got = 0;
    source->ReadByName(name, buffer, 0, &got);
    if (got > sizeof buffer) __builtin_trap();
  }
  // Starts one below the first index and ends one past the last: a count of 2 tries -1, 0, 1 and
  // 2.
  for (int32_t i = -1; i <= count && i < 64; ++i) {
    uint8_t buffer[64];
    uint32_t got = 0;
    source->ReadEntry(i, buffer, 0, &got);
  }
  if (source->GetDirectory(nullptr)) {
    Stream* stream = NewArchiveStream(source);
    for (const std::string& name : names) {
      if (!stream->Open(name)) continue;
      uint8_t buffer[700];
      uint64_t total = 0;
      while (uint32_t n = stream->Read(buffer, sizeof buffer)) total += n;
      // A damaged entry may deliver fewer bytes than its stated size, but never more.
      if (total > stream->Size()) __builtin_trap();
      stream->Seek(-3, 2);
      stream->Read(buffer, 10);
    }
    // One stream serves all the names and is released before the caller closes the source it reads
    // from.
    stream->Release();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DrainLogsAfterInput drain;
  static const std::string path = fuzz::ScratchPath("archive.saf");
  if (!fuzz::WriteScratchFile(path, {data, size})) return 0;
  {
    std::unique_ptr<Source> readers[] = {std::make_unique<Archive5>(), std::make_unique<Archive4>(),
                                         std::make_unique<Archive3>(), std::make_unique<Archive>()};
    std::vector<uint8_t> directory(100 * 24);
    // All four readers open the same file, whatever version its bytes claim, so each also meets
    // archives meant for the others.
    for (size_t i = 0; i < 4; ++i) {
      readers[i]->SetDirectoryBuffer(directory);
      readers[i]->Open(path);
      // Index 0 is Archive5, whose names are 20 bytes wide; the other three use 12.
      Exercise(readers[i].get(), i == 0 ? 20 : 12);
      readers[i]->Close();
    }
  }
  uint16_t version = 0;
  std::vector<saf::ListedFile> files;
  std::string error;
  saf::ReadArchive({data, size}, version, files, error);
  plat::RemoveFile(path);
  return 0;
}
