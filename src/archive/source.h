// The resource source interface: archives and loose folders behind one reference-counted
// object, and the helpers every reader of game data calls (up to the whole-file loaders).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/ref_counted.h"
#include "platform/files.h"

// An open file with its own file pointer: what a source hands out as its file handle. The
// file itself is shared: a byte stream keeps it and reads it at its own offsets, never through
// this file pointer, so the sound thread and the main thread never share a position.
struct SourceFile {
  std::shared_ptr<plat::ReadFile> file;
  uint64_t position = 0;

  uint64_t Size() const { return file->Size(); }
  // Reads up to n bytes at the file pointer and moves it; returns the count read.
  size_t Read(void* buffer, size_t n) {
    size_t got = file->ReadAt(position, buffer, n);
    position += got;
    return got;
  }
};

// One directory entry, as read from any archive version. For a directory entry (bit 7 of
// name[0] set) start is the index of its first child and unpacked_size its child count.
struct ArchiveEntry {
  uint8_t name[20];  // blank-padded; the older formats use the first 12 bytes
  uint32_t start = 0;
  uint32_t stored_size = 0;
  uint32_t unpacked_size = 0;  // 0: stored raw
};

class Source : public RefCounted {
 public:
  virtual int32_t QueryInterface(uint32_t id, void** out);  // returns 1, writes nothing
  virtual void SetDirectoryBuffer(std::span<uint8_t> buffer) = 0;
  virtual int32_t Open(std::string_view path) = 0;
  virtual void Close() = 0;
  virtual uint64_t Tell() = 0;
  virtual SourceFile* GetHandle() = 0;
  virtual void Reserved8() {}
  // Index of the entry that path names in the directory, or -1.
  virtual int32_t FindEntry(const ArchiveEntry* directory, int32_t count, std::string_view path) = 0;
  virtual bool OpenEntry(std::string_view name) = 0;
  virtual void CloseEntry() = 0;
  virtual uint32_t GetEntrySize() = 0;
  virtual uint32_t GetEntryUnpackedSize() = 0;
  // Decodes the current entry into destination, which holds its unpacked size; false when
  // the stored bytes could not all be read or the data does not decode to that size.
  virtual bool ReadDecode(uint8_t* destination) = 0;
  // Reads n bytes at the file position: 1 when all were read, 0 otherwise (-1: no file).
  virtual int32_t Read(void* buffer, uint32_t n) = 0;
  virtual uint8_t* ReadByName(std::string_view name, std::span<uint8_t> buffer, uint32_t size, uint32_t* size_out) = 0;
  // Raw bytes of an entry: size bytes (the stored size when 0), cut to the buffer; size out
  // is the count actually read. Null when there is nothing to read from.
  virtual uint8_t* ReadEntry(int32_t entry, std::span<uint8_t> buffer, uint32_t size, uint32_t* size_out) = 0;
  virtual int64_t Seek(int64_t sectors, int32_t origin) = 0;
  virtual int32_t Reserved19() { return 1; }
  virtual const ArchiveEntry* GetDirectory(int32_t* count_out) = 0;
  virtual const ArchiveEntry* GetCurrentEntry() = 0;

 protected:
  Source() = default;
};

// An Archive5 holding one reference, opened on path when given (a missing file throws).
Source* OpenArchive(const char* path);
// An ArchiveFolder holding one reference over the folder path (when given); never fails.
Source* OpenFolder(const char* path);

SourceFile* SourceGetHandle(Source* source);
uint64_t SourceTell(Source* source);
void SourceCloseEntry(Source* source);
const ArchiveEntry* SourceGetDirectory(Source* source, int32_t* count_out);
// The folder of a folder source, else null.
const char* SourceGetFolderPath(Source* source);
void SourceCloseAndRelease(Source* source);

int SourceExists(Source* source, std::string_view name);
// Opens the entry and gives its size after decoding, 0 when missing; the entry stays open.
uint32_t SourceOpenEntrySize(Source* source, std::string_view name);
// The current entry's data: decoded whole when it is stored packed, else n raw bytes at the
// file position. False when the data could not be read or decoded in full.
bool SourceReadEntryData(Source* source, uint8_t* buffer, uint32_t n);

// Loads a whole file. Without a buffer (empty span) a new one is allocated with new[] and the
// caller deletes it; a given buffer must hold the whole file. Throws "File not found '%s'."
// for a missing or empty file.
uint8_t* SourceLoadFile(Source* source, std::string_view name, std::span<uint8_t> buffer, uint32_t* size_out);
// The same with a 0 byte after the data (in the buffer too); size out counts it.
uint8_t* SourceLoadTextFile(Source* source, std::string_view name, std::span<uint8_t> buffer, uint32_t* size_out);
