// Byte streams that sound decoding reads piece by piece: a plain file (FileStream) or one
// raw entry of a resource source (ArchiveStream).
//
// Threads: a stream is opened on the main thread, then read, sought and released on the sound
// thread while the main thread goes on using the same source (every voice is looked up with
// SourceExists first). So an ArchiveStream touches the source only in Open, on the main
// thread: it keeps the entry's file and reads it with positioned reads at its own offsets,
// never through the source's file pointer or current entry.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "archive/source.h"

class Stream : public RefCounted {
 public:
  virtual int32_t QueryInterface(uint32_t id, void** out);  // returns 1, writes nothing
  virtual int32_t Open(std::string_view name) = 0;          // 1 when opened
  virtual int32_t Close() = 0;
  virtual uint32_t Read(void* buffer, uint32_t n) = 0;  // bytes read
  // origin 0 from the start, 1 from the current position, 2 from the end; the new position.
  virtual int64_t Seek(int64_t offset, int32_t origin) = 0;
  virtual int64_t Tell() = 0;
  virtual uint64_t Size() = 0;

 protected:
  Stream() = default;
};

class FileStream final : public Stream {
 public:
  ~FileStream() override { Close(); }
  int32_t Open(std::string_view name) override;
  int32_t Close() override;
  uint32_t Read(void* buffer, uint32_t n) override;
  int64_t Seek(int64_t offset, int32_t origin) override;
  int64_t Tell() override;
  uint64_t Size() override { return size_; }

 private:
  std::unique_ptr<SourceFile> file_;
  uint64_t size_ = 0;
};

// Reads one raw entry at its own position, so several streams can share one archive file.
// It holds a reference to a shared archive; over a folder it owns a private folder source.
// The entry's file stays readable while the stream is open, even if the archive is closed.
class ArchiveStream final : public Stream {
 public:
  explicit ArchiveStream(Source* source);
  ~ArchiveStream() override;
  int32_t Open(std::string_view name) override;
  int32_t Close() override;
  uint32_t Read(void* buffer, uint32_t n) override;
  int64_t Seek(int64_t offset, int32_t origin) override;
  int64_t Tell() override { return position_ - base_; }
  uint64_t Size() override { return entry_size_; }

 private:
  Source* source_;
  std::shared_ptr<plat::ReadFile> file_;  // the open entry's file
  uint64_t entry_size_ = 0;
  int64_t position_ = 0;  // absolute offset in the source's file of the next byte
  int64_t base_ = 0;      // absolute offset of the entry's first byte
  bool owns_source_;
};

Stream* NewFileStream();
Stream* NewArchiveStream(Source* source);
