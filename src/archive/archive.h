// The ".saf" archive readers: Archive (0x0301, flat, LZSS), Archive3 (0x0301, flat, zlib),
// Archive4 (0x0401 tree, zlib; also reads 0x0301) and Archive5 (0x0501, the current format).
// The versions differ only in layout constants, so one reader serves all four.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "archive/source.h"

struct ArchiveLayout {
  uint32_t entry_bytes;    // 32 or 24
  uint32_t name_width;     // 20 or 12
  uint8_t scramble_start;  // start of the running directory key
  uint16_t scrambled[2];   // versions whose directory is descrambled (0 = none)
  bool tree;               // entry 0 is the root of a directory tree; else one flat list
  bool lzss;               // packed entries are LZSS; else zlib
  bool caller_directory;   // the directory is read into the SetDirectoryBuffer buffer
  int message_class;       // 3 or 5: whose name the inflate error carries
};

class ArchiveReader : public Source {
 public:
  ~ArchiveReader() override;

  void SetDirectoryBuffer(std::span<uint8_t> buffer) override;
  int32_t Open(std::string_view path) override;
  void Close() override;
  uint64_t Tell() override;
  SourceFile* GetHandle() override;
  int32_t FindEntry(const ArchiveEntry* directory, int32_t count, std::string_view path) override;
  bool OpenEntry(std::string_view name) override;
  void CloseEntry() override {}
  uint32_t GetEntrySize() override;
  uint32_t GetEntryUnpackedSize() override;
  bool ReadDecode(uint8_t* destination) override;
  int32_t Read(void* buffer, uint32_t n) override;
  uint8_t* ReadByName(std::string_view name, std::span<uint8_t> buffer, uint32_t size, uint32_t* size_out) override;
  uint8_t* ReadEntry(int32_t entry, std::span<uint8_t> buffer, uint32_t size, uint32_t* size_out) override;
  int64_t Seek(int64_t sectors, int32_t origin) override;
  const ArchiveEntry* GetDirectory(int32_t* count_out) override;
  const ArchiveEntry* GetCurrentEntry() override;

  uint16_t version() const { return version_; }

 protected:
  explicit ArchiveReader(const ArchiveLayout& layout) : layout_(layout) {}

 private:
  // The entry a name selects: the lookup, then only file entries whose data lies inside the
  // file and whose unpacked size the stored bytes can produce.
  int32_t FindUsableEntry(std::string_view name);

  const ArchiveLayout& layout_;
  int32_t entry_count_ = 0;
  std::unique_ptr<ArchiveEntry[]> directory_;
  int32_t current_ = -1;
  std::unique_ptr<SourceFile> file_;
  std::span<uint8_t> caller_buffer_;
  uint16_t version_ = 0;
};

extern const ArchiveLayout kArchiveLayout;
extern const ArchiveLayout kArchive3Layout;
extern const ArchiveLayout kArchive4Layout;
extern const ArchiveLayout kArchive5Layout;

class Archive : public ArchiveReader {
 public:
  Archive() : ArchiveReader(kArchiveLayout) {}
};
class Archive3 : public ArchiveReader {
 public:
  Archive3() : ArchiveReader(kArchive3Layout) {}
};
class Archive4 : public ArchiveReader {
 public:
  Archive4() : ArchiveReader(kArchive4Layout) {}
};
class Archive5 : public ArchiveReader {
 public:
  Archive5() : ArchiveReader(kArchive5Layout) {}
};

// The loose-file source: a folder whose files are opened by relative name.
class ArchiveFolder : public Source {
 public:
  ~ArchiveFolder() override;

  void SetDirectoryBuffer(std::span<uint8_t> buffer) override { directory_ = buffer; }
  int32_t Open(std::string_view path) override;
  void Close() override;
  uint64_t Tell() override;
  SourceFile* GetHandle() override { return file_.get(); }
  int32_t FindEntry(const ArchiveEntry*, int32_t, std::string_view) override { return -1; }
  bool OpenEntry(std::string_view name) override;
  void CloseEntry() override { file_.reset(); }
  uint32_t GetEntrySize() override;
  uint32_t GetEntryUnpackedSize() override { return 0; }
  bool ReadDecode(uint8_t*) override { return true; }
  int32_t Read(void* buffer, uint32_t n) override;
  uint8_t* ReadByName(std::string_view, std::span<uint8_t>, uint32_t, uint32_t* size_out) override;
  uint8_t* ReadEntry(int32_t entry, std::span<uint8_t> buffer, uint32_t size, uint32_t* size_out) override;
  int64_t Seek(int64_t sectors, int32_t origin) override;
  const ArchiveEntry* GetDirectory(int32_t* count_out) override;
  const ArchiveEntry* GetCurrentEntry() override { return nullptr; }

  const std::string* folder_path() const { return has_path_ ? &path_ : nullptr; }

 private:
  std::span<uint8_t> directory_;  // kept as given, never read
  std::string path_;
  bool has_path_ = false;
  std::unique_ptr<SourceFile> file_;
};

// Decodes an LZSS stream into destination, writing at most destination_size bytes; returns
// the count written. The ring buffer is process-wide: one thread at a time.
size_t LzssDecode(uint8_t* destination, size_t destination_size, const uint8_t* source, size_t source_size);
