// The factories and the helpers that sit on the source interface, the whole-file loaders among
// them.
#include "archive/source.h"

#include <new>
#include <string>

#include "archive/archive.h"
#include "base/exception.h"

// Builds sources and runs whole-file loads through the virtual interface, so archives and folders
// follow the same path. A load opens the entry, takes its decoded size, provides or checks the
// buffer, then reads or decodes into it. The open entry is state of the source itself, so an
// existence test or a load replaces the one the caller had open.
int32_t Source::QueryInterface(uint32_t, void**) { return 1; }

Source* OpenArchive(const char* path) {
  Source* source = new Archive5;
  if (path) {
    try {
      source->Open(path);
    } catch (...) {
      // Drops the only reference when Open throws, as the caller never receives the pointer.
      source->Release();
      throw;
    }
  }
  return source;
}

Source* OpenFolder(const char* path) {
  Source* source = new ArchiveFolder;
  if (path) source->Open(path);
  return source;
}

SourceFile* SourceGetHandle(Source* source) { return source->GetHandle(); }
uint64_t SourceTell(Source* source) { return source->Tell(); }
void SourceCloseEntry(Source* source) { source->CloseEntry(); }
const ArchiveEntry* SourceGetDirectory(Source* source, int32_t* count_out) { return source->GetDirectory(count_out); }

const char* SourceGetFolderPath(Source* source) {
  // An open archive has a directory and stops here; a folder gives null and goes on to the cast.
  if (source->GetDirectory(nullptr)) return nullptr;
  auto* folder = dynamic_cast<ArchiveFolder*>(source);
  const std::string* path = folder ? folder->folder_path() : nullptr;
  return path ? path->c_str() : nullptr;
}

void SourceCloseAndRelease(Source* source) {
  if (!source) return;
  source->Close();
  source->Release();
}

int SourceExists(Source* source, std::string_view name) {
  if (!source->OpenEntry(name)) return 0;
  source->CloseEntry();
  return 1;
}

uint32_t SourceOpenEntrySize(Source* source, std::string_view name) {
  if (!source->OpenEntry(name)) return 0;
  uint32_t unpacked = source->GetEntryUnpackedSize();
  return unpacked ? unpacked : source->GetEntrySize();
}

// An unpacked size of 0 marks raw storage, and n matters only then. A folder reports 0 for its
// files, so they take the raw path.
bool SourceReadEntryData(Source* source, uint8_t* buffer, uint32_t n) {
  if (source->GetEntryUnpackedSize() != 0) return source->ReadDecode(buffer);
  return source->Read(buffer, n) == 1;
}

namespace {

// Closes the current entry however the load ends.
struct EntryCloser {
  Source* source;
  ~EntryCloser() { source->CloseEntry(); }
};

uint8_t* LoadWhole(Source* source, std::string_view name, std::span<uint8_t> buffer, uint32_t* size_out, bool text) {
  const std::string shown(name);
  uint32_t size = SourceOpenEntrySize(source, name);
  if (size == 0) ThrowException("archive.cpp", __LINE__, 0, "File not found '%s'.", shown.c_str());
  EntryCloser closer{source};
  // Summed in 64 bits so that the extra text byte cannot wrap a size of 0xFFFFFFFF to 0.
  uint64_t total = uint64_t(size) + (text ? 1 : 0);
  std::unique_ptr<uint8_t[]> owned;
  uint8_t* data = buffer.data();
  if (buffer.empty()) {
    // Held by owned so that a throw further down frees it; release hands it to the caller on
    // success.
    owned.reset(new (std::nothrow) uint8_t[total]);
    if (!owned) ThrowException("archive.cpp", __LINE__, 0, "SourceLoadFile: out of memory '%s'.", shown.c_str());
    data = owned.get();
  } else if (buffer.size() < total) {
    ThrowException("archive.cpp", __LINE__, 0, "SourceLoadFile: buffer too small '%s'.", shown.c_str());
  }
  bool read;
  try {
    // ReadDecode allocates room for the stored bytes and can run out of memory; its other
    // exceptions pass through unchanged.
    read = SourceReadEntryData(source, data, size);
  } catch (const std::bad_alloc&) {
    ThrowException("archive.cpp", __LINE__, 0, "SourceLoadFile: out of memory '%s'.", shown.c_str());
  }
  if (!read) ThrowException("archive.cpp", __LINE__, 0, "SourceLoadFile: read error '%s'.", shown.c_str());
  if (text) data[size] = 0;
  if (size_out) *size_out = uint32_t(total);
  return owned ? owned.release() : data;
}

}  // namespace

uint8_t* SourceLoadFile(Source* source, std::string_view name, std::span<uint8_t> buffer, uint32_t* size_out) {
  return LoadWhole(source, name, buffer, size_out, false);
}

uint8_t* SourceLoadTextFile(Source* source, std::string_view name, std::span<uint8_t> buffer, uint32_t* size_out) {
  return LoadWhole(source, name, buffer, size_out, true);
}
