// The byte streams over plain files and over entries of resource sources.
#include "archive/stream.h"

#include <algorithm>
#include <string>

#include "base/runtime.h"

int32_t Stream::QueryInterface(uint32_t, void**) { return 1; }

int32_t FileStream::Open(std::string_view name) {
  Close();
  std::unique_ptr<plat::ReadFile> file = plat::ReadFile::Open(name);
  if (!file) return 0;
  file_ = std::make_unique<SourceFile>();
  file_->file = std::move(file);
  size_ = file_->Size() & 0xFFFFFFFFu;  // sizes of 4 GB and more are outside what is read
  return 1;
}

int32_t FileStream::Close() {
  file_.reset();
  size_ = 0;
  return 1;
}

uint32_t FileStream::Read(void* buffer, uint32_t n) { return file_ ? uint32_t(file_->Read(buffer, n)) : 0; }

int64_t FileStream::Seek(int64_t offset, int32_t origin) {
  if (!file_) return -1;
  int64_t from;
  switch (origin) {
    case 0: from = 0; break;
    case 1: from = int64_t(file_->position); break;
    case 2: from = int64_t(file_->Size()); break;
    default: return -1;
  }
  // A position before the start fails and leaves the file pointer, as a file system does.
  if (offset < -from || offset > INT64_MAX / 2) return -1;
  file_->position = uint64_t(from + offset);
  return int64_t(file_->position);
}

int64_t FileStream::Tell() { return file_ ? int64_t(file_->position) : 0; }

ArchiveStream::ArchiveStream(Source* source) : source_(source), owns_source_(false) {
  if (!SourceGetDirectory(source, nullptr)) {
    source_ = OpenFolder(SourceGetFolderPath(source));
    owns_source_ = true;
  } else {
    source_->AddRef();
  }
}

ArchiveStream::~ArchiveStream() {
  Close();
  if (owns_source_)
    SourceCloseAndRelease(source_);
  else
    source_->Release();
}

int32_t ArchiveStream::Open(std::string_view name) {
  Close();
  uint32_t size = SourceOpenEntrySize(source_, name);
  if (size == 0) return 0;
  // A packed entry can only be decoded whole; streaming it would hand out packed bytes.
  if (source_->GetEntryUnpackedSize() != 0) {
    std::string shown(name);
    DebugPrintf("ArchiveStream::Open: '%s' is stored packed and cannot be streamed.\n", shown.c_str());
    SourceCloseEntry(source_);
    return 0;
  }
  SourceFile* handle = SourceGetHandle(source_);
  if (!handle) {
    SourceCloseEntry(source_);
    return 0;
  }
  file_ = handle->file;
  entry_size_ = size;
  base_ = position_ = int64_t(SourceTell(source_));
  SourceCloseEntry(source_);  // the stream keeps the file; the source is free for others
  return 1;
}

int32_t ArchiveStream::Close() {
  file_.reset();
  entry_size_ = 0;
  return 1;
}

uint32_t ArchiveStream::Read(void* buffer, uint32_t n) {
  int64_t rel = position_ - base_;
  if (!file_ || rel < 0 || uint64_t(rel) >= entry_size_) return 0;
  uint64_t k = std::min<uint64_t>(n, entry_size_ - uint64_t(rel));
  size_t got = file_->ReadAt(uint64_t(position_), buffer, size_t(k));
  position_ += int64_t(got);
  return uint32_t(got);
}

int64_t ArchiveStream::Seek(int64_t offset, int32_t origin) {
  // Positions are only compared at the next Read; a sum that would overflow leaves the position.
  int64_t from;
  switch (origin) {
    case 0: from = base_; break;
    case 1: from = position_; break;
    case 2: from = base_ + int64_t(entry_size_); break;
    default: return position_;
  }
  int64_t target;
  if (!__builtin_add_overflow(from, offset, &target)) position_ = target;
  return position_;
}

Stream* NewFileStream() { return new FileStream; }

Stream* NewArchiveStream(Source* source) { return new ArchiveStream(source); }
