// The archive readers of every ".saf" version: directory reading and descrambling, the flat
// and tree lookups, raw reads and the zlib and LZSS decoding of packed entries.
#include "archive/archive.h"

#include <zlib.h>

#include <cstring>
#include <vector>

#include "archive/archive_format.h"
#include "base/exception.h"
#include "platform/byte_reader.h"
#include "platform/sjis.h"

using namespace saf_format;

// Turns a ".saf" directory into ArchiveEntry records and serves entry data by name or index, raw
// or decoded. Open fills the directory that the lookups search; OpenEntry then selects an entry
// and puts the file pointer at its data, where ReadDecode, Read and Seek take over. ReadEntry and
// ReadByName move that same pointer, so sequential reads of an open entry need a Seek after them.
// In each layout table the entry size must equal the name width plus 12 bytes for three 32-bit
// fields.
const ArchiveLayout kArchiveLayout = {kEntryBytes3, kNameWidth3, kScrambleStart3, {kVersion3, 0}, false, true, true, 3};
const ArchiveLayout kArchive3Layout = {
    kEntryBytes3, kNameWidth3, kScrambleStart3, {kVersion3, 0}, false, false, true, 3};
const ArchiveLayout kArchive4Layout = {kEntryBytes3, kNameWidth3, kScrambleStart3, {kVersion3, kVersion4},
                                       true,         false,       false,           3};
const ArchiveLayout kArchive5Layout = {kEntryBytes5, kNameWidth5, kScrambleStart5, {kVersion5, 0},
                                       true,         false,       false,           5};

namespace {

int Lower(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// _strnicmp over width characters of the key, padded with pad (blanks as "%-*s" pads, or the
// terminator of an unpadded key), against an entry's name bytes. Keys longer than the field
// can never match.
bool NameMatches(const uint8_t* name, std::string_view key, uint32_t width, bool clear_mark, char pad) {
  if (key.size() > width) return false;
  for (uint32_t i = 0; i < width; ++i) {
    int a = i < key.size() ? uint8_t(key[i]) : pad;
    int b = name[i];
    if (i == 0 && clear_mark) b &= 0x7F;
    if (Lower(a) != Lower(b)) return false;
    if (a == 0) return true;
  }
  return true;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

ArchiveReader::~ArchiveReader() = default;

// Must come before Open for a layout that reads its directory into the caller's memory. Only the
// span is kept, so that memory has to last through Open.
void ArchiveReader::SetDirectoryBuffer(std::span<uint8_t> buffer) {
  if (layout_.caller_directory) caller_buffer_ = buffer;
}

int32_t ArchiveReader::Open(std::string_view path) {
  Close();
  std::unique_ptr<plat::ReadFile> file = plat::ReadFile::Open(path);
  if (!file) {
    std::string shown(path);
    ThrowException("archive.cpp", __LINE__, 0, "ArchiveOpen: File not found '%s'.", shown.c_str());
  }
  file_ = std::make_unique<SourceFile>();
  file_->file = std::move(file);

  uint8_t header[kHeaderBytes] = {};
  file_->Read(header, sizeof header);
  plat::ByteReader head(header, sizeof header);
  version_ = head.U16();
  uint32_t count = head.U16();

  // Only whole entries that the file (and a caller's buffer) holds are kept: a short
  // directory leaves the missing entries unfound.
  uint64_t available = file_->Size() > kHeaderBytes ? file_->Size() - kHeaderBytes : 0;
  // With 24-byte entries, a count of 100 in a 1204-byte file gives min(100, 1200 / 24) = 50.
  uint64_t fit = std::min<uint64_t>(count, available / layout_.entry_bytes);
  if (layout_.caller_directory) fit = std::min<uint64_t>(fit, caller_buffer_.size() / layout_.entry_bytes);
  if (layout_.caller_directory && caller_buffer_.empty()) return 1;  // no directory to read into

  std::vector<uint8_t> own;
  uint8_t* raw;
  if (layout_.caller_directory) {
    raw = caller_buffer_.data();
  } else {
    own.resize(size_t(fit * layout_.entry_bytes));
    raw = own.data();
  }
  size_t got = file_->Read(raw, size_t(fit * layout_.entry_bytes));
  fit = got / layout_.entry_bytes;

  // The version read decides only whether to descramble; entry size and lookup style stay those of
  // the layout.
  bool scrambled = version_ == layout_.scrambled[0] || version_ == layout_.scrambled[1];
  directory_.reset(new ArchiveEntry[fit]);
  entry_count_ = int32_t(fit);
  for (uint64_t i = 0; i < fit; ++i) {
    uint8_t* bytes = raw + i * layout_.entry_bytes;
    // Works in place before the fields are parsed, so a caller's buffer ends up holding plain
    // entries. The key restarts for each entry.
    if (scrambled) ScrambleEntry(bytes, layout_.entry_bytes, layout_.scramble_start);
    plat::ByteReader r(bytes, layout_.entry_bytes);
    ArchiveEntry& e = directory_[i];
    std::memset(e.name, ' ', sizeof e.name);
    r.Read(e.name, layout_.name_width);
    e.start = r.U32();
    e.stored_size = r.U32();
    e.unpacked_size = r.U32();
  }
  return 1;
}

// Pointers handed out by GetDirectory, GetCurrentEntry and GetHandle die here. The caller's
// directory buffer stays set, so a later Open uses it again.
void ArchiveReader::Close() {
  file_.reset();
  directory_.reset();
  entry_count_ = 0;
  current_ = -1;
}

uint64_t ArchiveReader::Tell() { return file_ ? file_->position : 0; }

SourceFile* ArchiveReader::GetHandle() { return file_.get(); }

// Searches the directory passed in, not the reader's own, and the first match wins. A flat layout
// compares the whole path as one name.
int32_t ArchiveReader::FindEntry(const ArchiveEntry* directory, int32_t count, std::string_view path) {
  if (!directory || count <= 0) return -1;
  const uint32_t width = layout_.name_width;
  if (!layout_.tree) {
    for (int32_t i = 0; i < count; ++i)
      if (NameMatches(directory[i].name, path, width, false, '\0')) return i;
    return -1;
  }

  // _splitpath: a drive "X:" is dropped; the key is what follows the last separator.
  if (path.size() >= 2 && path[1] == ':') path.remove_prefix(2);
  size_t key_start = 0;
  // Steps by character because the second byte of a Shift-JIS pair can be 0x5C, the backslash
  // code, and must not split the name.
  for (size_t i = 0, bytes; (bytes = plat::SjisCharLength(path, i)) != 0; i += bytes)
    if (bytes == 1 && IsSeparator(path[i])) key_start = i + 1;
  std::string_view folders = path.substr(0, key_start);
  std::string_view key = path.substr(key_start);

  // Children of a directory must lie inside the directory, or the lookup fails.
  int64_t first = directory[0].start;
  // 64-bit values keep first + n from wrapping when both 32-bit fields are large.
  int64_t n = directory[0].unpacked_size;
  if (first + n > count) return -1;
  size_t component_start = 0;
  // For "bg/sky.bmp" the loop finds "bg" among the root's children and narrows first and n to its
  // children; "sky.bmp" is left for the last scan. Each lookup uses up one separator, so a folder
  // entry that points back to itself cannot loop forever.
  for (size_t i = 0, bytes; (bytes = plat::SjisCharLength(folders, i)) != 0; i += bytes) {
    if (bytes != 1 || !IsSeparator(folders[i])) continue;
    std::string_view component = folders.substr(component_start, i - component_start);
    component_start = i + 1;
    int64_t found = -1;
    for (int64_t k = 0; k < n; ++k) {
      if (NameMatches(directory[first + k].name, component, width, true, ' ')) {
        found = first + k;
        break;
      }
    }
    if (found < 0) return -1;
    first = directory[found].start;
    n = directory[found].unpacked_size;
    if (first + n > count) return -1;
  }
  for (int64_t k = 0; k < n; ++k)
    if (NameMatches(directory[first + k].name, key, width, false, ' ')) return int32_t(first + k);
  return -1;
}

int32_t ArchiveReader::FindUsableEntry(std::string_view name) {
  int32_t index;
  if (layout_.tree) {
    index = FindEntry(directory_.get(), entry_count_, name);
  } else {
    // Checked first because resize would cut a longer name, and a 13-character name could then
    // match a 12-character entry.
    if (name.size() > layout_.name_width) return -1;
    std::string padded(name);
    padded.resize(layout_.name_width, ' ');
    index = FindEntry(directory_.get(), entry_count_, padded);
  }
  if (index < 0 || index >= entry_count_ || !file_) return -1;
  const ArchiveEntry& e = directory_[index];
  if (layout_.tree && (e.name[0] & kDirectoryMark)) return -1;
  uint64_t begin = uint64_t(e.start) * kSectorBytes;
  // Start sector 3 begins at byte 6144, so a 10000-byte file admits at most 3856 stored bytes.
  if (begin > file_->Size() || e.stored_size > file_->Size() - begin) return -1;
  uint64_t ratio = layout_.lzss ? kMaxLzssRatio : kMaxZlibRatio;
  // Bounds the size that callers allocate from: 100 stored zlib bytes may claim at most 103200. A
  // raw entry has 0 here and passes.
  if (e.unpacked_size > uint64_t(e.stored_size) * ratio) return -1;
  return index;
}

bool ArchiveReader::OpenEntry(std::string_view name) {
  current_ = FindUsableEntry(name);
  if (current_ < 0) return false;
  file_->position = uint64_t(directory_[current_].start) * kSectorBytes;
  return true;
}

uint32_t ArchiveReader::GetEntrySize() { return current_ < 0 ? 0 : directory_[current_].stored_size; }

uint32_t ArchiveReader::GetEntryUnpackedSize() { return current_ < 0 ? 0 : directory_[current_].unpacked_size; }

// Needs the file pointer where OpenEntry left it, since the stored bytes are read from there. A
// short read or an LZSS size mismatch returns false, while a zlib failure throws.
bool ArchiveReader::ReadDecode(uint8_t* destination) {
  if (current_ < 0) return false;
  const ArchiveEntry& e = directory_[current_];
  std::vector<uint8_t> input(e.stored_size);
  if (file_->Read(input.data(), input.size()) != input.size()) return false;
  if (layout_.lzss) return LzssDecode(destination, e.unpacked_size, input.data(), input.size()) == e.unpacked_size;

  z_stream z = {};
  int result = inflateInit(&z);
  if (result == Z_OK) {
    z.next_in = input.data();
    z.avail_in = uInt(input.size());
    z.next_out = destination;
    z.avail_out = uInt(e.unpacked_size);
    // One call is enough because all the input and the full output space are supplied. Z_OK is
    // accepted too, as the output can fill before the stream's end is reached.
    result = inflate(&z, Z_NO_FLUSH);
    // A stream that ends early would leave part of the destination unwritten.
    if ((result == Z_OK || result == Z_STREAM_END) && z.total_out != e.unpacked_size) result = Z_DATA_ERROR;
  }
  if (result != Z_OK && result != Z_STREAM_END) {
    std::string message = z.msg ? z.msg : "???";
    // Frees the inflate state before the throw, because z_stream has no destructor to do it.
    inflateEnd(&z);
    if (layout_.message_class == 5)
      ThrowException("archive.cpp", __LINE__, 0, "Archive5::ReadDecode: inflate error '%s'.", message.c_str());
    ThrowException("archive.cpp", __LINE__, 0, "Archive3::ReadDecode: inflate error '%s'.", message.c_str());
  }
  inflateEnd(&z);
  return true;
}

// The read is not confined to the current entry, so the caller has to keep n within it.
int32_t ArchiveReader::Read(void* buffer, uint32_t n) {
  if (!file_) return 0;
  return file_->Read(buffer, n) == n ? 1 : 0;
}

uint8_t* ArchiveReader::ReadByName(std::string_view name, std::span<uint8_t> buffer, uint32_t size,
                                   uint32_t* size_out) {
  int32_t index = FindUsableEntry(name);
  if (index < 0) {
    if (size_out) *size_out = 0;
    return nullptr;
  }
  return ReadEntry(index, buffer, size, size_out);
}

// Leaves the current entry selected and copies stored bytes without decoding. With size 0, 5000
// stored bytes and a 4096-byte buffer, it reads 4096.
uint8_t* ArchiveReader::ReadEntry(int32_t entry, std::span<uint8_t> buffer, uint32_t size, uint32_t* size_out) {
  if (size_out) *size_out = 0;
  if (!file_ || entry < 0 || entry >= entry_count_) return nullptr;
  const ArchiveEntry& e = directory_[entry];
  size_t n = std::min<size_t>(size ? size : e.stored_size, buffer.size());
  file_->position = uint64_t(e.start) * kSectorBytes;
  size_t got = file_->Read(buffer.data(), n);
  if (size_out) *size_out = uint32_t(got);
  return buffer.data();
}

// Returns the sector relative to the entry's start. With the entry at sector 10 and the pointer at
// 12, one sector from origin 1 moves to 13 and returns 3. A target before the file's start leaves
// the pointer where it was.
int64_t ArchiveReader::Seek(int64_t sectors, int32_t origin) {
  if (current_ < 0 || (origin != 0 && origin != 1)) return 0;
  constexpr int64_t kFar = int64_t(1) << 40;  // far beyond any file; keeps the products in range
  if (sectors > kFar || sectors < -kFar) return 0;
  int64_t start = directory_[current_].start;
  int64_t target = origin == 0 ? (start + sectors) * int64_t(kSectorBytes)
                               : int64_t(file_->position) + sectors * int64_t(kSectorBytes);
  if (target >= 0) file_->position = uint64_t(target);
  return int64_t(file_->position / kSectorBytes) - start;
}

const ArchiveEntry* ArchiveReader::GetDirectory(int32_t* count_out) {
  if (count_out) *count_out = entry_count_;
  return directory_.get();
}

const ArchiveEntry* ArchiveReader::GetCurrentEntry() { return current_ < 0 ? nullptr : &directory_[current_]; }
