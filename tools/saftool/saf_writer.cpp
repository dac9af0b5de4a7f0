// The archive writer and reader of saftool: directory layout and scrambling, zlib and LZSS
// packing, and the reverse for listing and extraction.
#include "saftool/saf_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "archive/archive.h"
#include "archive/archive_format.h"
#include "platform/byte_reader.h"
#include "platform/files.h"
#include "platform/sjis.h"

namespace saf {
namespace {

using namespace saf_format;

// Changes ASCII letters only. The result serves as a key for finding duplicates, while the archive
// keeps the spelling it was given.
std::string Lowered(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return s;
}

// Folders are split at '/' and '\' between characters: a 0x5C second byte stays in its name.
std::vector<std::string> SplitPath(const std::string& path) {
  // Starting with one empty part keeps back() valid. A leading, trailing or doubled separator
  // leaves an empty part, as "a//b" gives "a", "" and "b", and NameFits then rejects the path.
  std::vector<std::string> parts(1);
  for (size_t i = 0, n; (n = plat::SjisCharLength(path, i)) != 0; i += n) {
    if (n == 1 && (path[i] == '/' || path[i] == '\\'))
      parts.emplace_back();
    else
      parts.back().append(path, i, n);
  }
  return parts;
}

// The top bit of the first byte is where the directory mark goes, so a name that already has it
// set would read back as a folder. A name of exactly width bytes fits, since the field has no
// terminator.
bool NameFits(const std::string& name, uint32_t width) {
  return !name.empty() && name != "." && name != ".." && name.size() <= width && !(uint8_t(name[0]) & kDirectoryMark);
}

// The one reason that lists every path with a name that does not fit.
std::string NamesDoNotFit(const std::vector<std::string>& paths, uint32_t width) {
  std::string error = "names do not fit the archive (at most " + std::to_string(width) +
                      " characters, no empty or dot component, ASCII first byte):";
  for (const std::string& path : paths) error += " '" + path + "'";
  return error;
}

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

// Lays out one entry as the name padded with spaces, then a, b and c as little-endian 32-bit
// values. For a file these are start sector, stored size and unpacked size; for a folder, first
// child index, 0 and child count. The mark must be set before scrambling, which covers the whole
// entry. The entry has to fit the 32-byte buffer.
void PutEntry(std::vector<uint8_t>& out, const std::string& name, bool directory, uint32_t a, uint32_t b, uint32_t c,
              uint32_t entry_bytes, uint32_t width, uint8_t key) {
  uint8_t e[32];
  std::memset(e, ' ', width);
  std::memcpy(e, name.data(), std::min<size_t>(name.size(), width));
  if (directory) e[0] |= kDirectoryMark;
  uint32_t fields[3] = {a, b, c};
  for (int f = 0; f < 3; ++f)
    for (int i = 0; i < 4; ++i) e[width + uint32_t(f) * 4 + uint32_t(i)] = uint8_t(fields[f] >> (8 * i));
  ScrambleEntry(e, entry_bytes, key);
  out.insert(out.end(), e, e + entry_bytes);
}

struct Packed {
  std::vector<uint8_t> stored;
  // Stays 0 for data stored raw, which is how ReadArchive tells it from packed data.
  uint32_t unpacked = 0;
};

bool Pack(const FileToPack& file, Packed& out, std::string& error) {
  // Half the 32-bit range leaves room for the margin compressBound adds, even where uLong has 32
  // bits.
  if (file.data.size() > UINT32_MAX / 2) {
    error = "file too large: '" + file.path + "'";
    return false;
  }
  // An empty file has to go this way, because its unpacked size of 0 already means raw.
  if (file.packing == Packing::kRaw || file.data.empty()) {
    out.stored = file.data;
    return true;
  }
  out.unpacked = uint32_t(file.data.size());
  if (file.packing == Packing::kLzss) {
    out.stored = LzssEncode(file.data);
  } else {
    // size goes in as the buffer's capacity and comes back as the number of bytes written, hence
    // the second resize.
    uLongf size = compressBound(uLong(file.data.size()));
    out.stored.resize(size);
    if (compress2(out.stored.data(), &size, file.data.data(), uLong(file.data.size()), 9) != Z_OK) {
      error = "zlib failed on '" + file.path + "'";
      return false;
    }
    out.stored.resize(size);
  }
  // Equal size counts as no gain, so 100 bytes packed to 100 are stored raw. The unpacked size
  // must return to 0 together with the data, or the reader would try to decode raw bytes.
  if (file.raw_unless_smaller && out.stored.size() >= file.data.size()) {
    out.stored = file.data;
    out.unpacked = 0;
  }
  return true;
}

// The maps are sorted by key, and that order becomes the order of the children in the archive's
// directory.
struct Folder {
  std::map<std::string, Folder> folders;  // by lower-case name
  std::map<std::string, size_t> files;    // lower-case name -> index into the input
  std::string name;
};

}  // namespace

// Packs greedily, taking the longest match found at each position or else one literal byte. A pair
// holds a 12-bit ring position and a 4-bit length, so lengths run from 3 to 18. kChain limits the
// candidates tried per position, trading some compression for speed.
std::vector<uint8_t> LzssEncode(std::span<const uint8_t> data) {
  // Matches refer only to bytes written by this stream, so the ring's initial contents and the
  // bytes carried over from an earlier call never matter.
  constexpr size_t kMaxDistance = 4095, kMinMatch = 3, kMaxMatch = 18, kChain = 256;
  constexpr size_t kHashSize = 1 << 14;
  // head holds the newest position for each hash and prev links it to older ones, with -1 ending
  // the chain.
  std::vector<int64_t> head(kHashSize, -1), prev(data.size(), -1);
  // Reads three bytes, so callers must check that i + 2 is inside the data. Different triples may
  // share a hash; the byte comparison in the search sorts them out.
  auto hash = [&](size_t i) { return ((data[i] << 8) ^ (data[i + 1] << 4) ^ data[i + 2]) & (kHashSize - 1); };
  std::vector<uint8_t> out;
  size_t flag_at = 0;
  // Starting at 8 makes the first pass open a flag byte. Each flag byte covers the next eight
  // items, lowest bit first, and is filled in through flag_at as they are written.
  int bit = 8;
  auto insert = [&](size_t i) {
    if (i + 2 < data.size()) {
      size_t h = hash(i);
      prev[i] = head[h];
      head[h] = int64_t(i);
    }
  };
  for (size_t i = 0; i < data.size();) {
    if (bit == 8) {
      flag_at = out.size();
      out.push_back(0);
      bit = 0;
    }
    size_t best_len = 0, best_from = 0;
    if (i + kMinMatch <= data.size()) {
      size_t limit = std::min(kMaxMatch, data.size() - i);
      size_t tries = 0;
      // Walks from the nearest candidate to the farthest, so the distance test can end the search
      // at the first one out of range.
      for (int64_t j = head[hash(i)]; j >= 0 && i - size_t(j) <= kMaxDistance && tries < kChain; j = prev[j], ++tries) {
        size_t len = 0;
        while (len < limit && data[size_t(j) + len] == data[i + len]) ++len;
        // Only a strictly longer match replaces the best one, so the nearest of equal matches
        // wins.
        if (len > best_len) {
          best_len = len;
          best_from = size_t(j);
          if (len == limit) break;
        }
      }
    }
    if (best_len >= kMinMatch) {
      // Input offset 0 lies at ring position 4078. For seven "a" bytes, the first is a literal and
      // the other six match offset 0, overlapping their own output. Position 4078 is 0xFEE, so the
      // pair is EE F3, with F the high position bits and 3 the length less 3. The whole stream is
      // 01 61 EE F3.
      size_t position = (4078 + best_from) % 4096;
      out.push_back(uint8_t(position));
      out.push_back(uint8_t(((position >> 4) & 0xF0) | (best_len - kMinMatch)));
      // Positions inside the match are entered too, so that later matches can begin there.
      for (size_t k = 0; k < best_len; ++k) insert(i + k);
      i += best_len;
    } else {
      // A set bit marks a literal; a pair leaves its bit at 0.
      out[flag_at] |= uint8_t(1u << bit);
      out.push_back(data[i]);
      insert(i);
      ++i;
    }
    ++bit;
  }
  return out;
}

// Checks the names, then fixes the order of the entries, and only then packs and writes. The order
// must be final first because folder entries hold the indexes of their children. Once writing has
// begun, a failure leaves out partly filled.
bool BuildArchive(uint16_t version, const std::vector<FileToPack>& files, std::vector<uint8_t>& out,
                  std::string& error) {
  const bool v5 = version == kVersion5;
  if (!v5 && version != kVersion4 && version != kVersion3) {
    error = "unknown archive version";
    return false;
  }
  const uint32_t entry_bytes = v5 ? kEntryBytes5 : kEntryBytes3;
  const uint32_t width = v5 ? kNameWidth5 : kNameWidth3;
  const uint8_t key = v5 ? kScrambleStart5 : kScrambleStart3;
  const bool tree = version != kVersion3;

  // Entries in directory order: a tree is laid out breadth first, so that every folder's
  // children are consecutive; the flat list keeps the input order.
  struct Slot {
    std::string name;
    bool directory = false;
    // Points into the tree under root. Map nodes do not move, so the pointer stays valid while
    // slots grows.
    const Folder* folder = nullptr;
    size_t file = 0;
  };
  std::vector<Slot> slots;
  Folder root;
  std::vector<std::string> unfit;
  for (const FileToPack& file : files) {
    std::vector<std::string> parts = tree ? SplitPath(file.path) : std::vector<std::string>{file.path};
    if (!std::all_of(parts.begin(), parts.end(), [&](const std::string& p) { return NameFits(p, width); }))
      unfit.push_back(file.path);
  }
  if (!unfit.empty()) {
    error = NamesDoNotFit(unfit, width);
    return false;
  }
  if (tree) {
    for (size_t i = 0; i < files.size(); ++i) {
      std::vector<std::string> parts = SplitPath(files[i].path);
      Folder* at = &root;
      for (size_t p = 0; p + 1 < parts.size(); ++p) {
        // Together with the check on the last part, this catches a clash in either input order:
        // "a" then "a/b" fails here, "a/b" then "a" fails below.
        if (at->files.count(Lowered(parts[p]))) {
          error = "a file and a folder of one name: '" + files[i].path + "'";
          return false;
        }
        Folder& sub = at->folders[Lowered(parts[p])];
        // Folders that differ only in case are merged, and the spelling seen last is the one
        // written.
        sub.name = parts[p];
        at = &sub;
      }
      std::string lower = Lowered(parts.back());
      if (at->files.count(lower) || at->folders.count(lower)) {
        error = "duplicate name: '" + files[i].path + "'";
        return false;
      }
      at->files[lower] = i;
    }
    // The root must be slot 0, because ReadArchive starts its walk there.
    slots.push_back({"", true, &root, 0});
  } else {
    std::set<std::string> seen;
    for (size_t i = 0; i < files.size(); ++i) {
      if (!seen.insert(Lowered(files[i].path)).second) {
        error = "duplicate name: '" + files[i].path + "'";
        return false;
      }
      slots.push_back({files[i].path, false, nullptr, i});
    }
  }
  std::vector<std::pair<uint32_t, uint32_t>> children;  // per slot: first child, count
  // slots grows while the loop runs, so it is indexed afresh instead of held by reference. If the
  // root holds folder "a" with file "x" and a file "b", the slots become root, a, b, x. The root
  // then gets first child 1 and count 2, and "a" gets 3 and 1.
  for (size_t s = 0; s < slots.size(); ++s) {
    children.emplace_back(0, 0);
    if (!slots[s].directory) continue;
    const Folder* f = slots[s].folder;
    children[s] = {uint32_t(slots.size()), uint32_t(f->folders.size() + f->files.size())};
    for (const auto& [lower, sub] : f->folders) slots.push_back({sub.name, true, &sub, 0});
    for (const auto& [lower, index] : f->files)
      slots.push_back({SplitPath(files[index].path).back(), false, nullptr, index});
  }
  // The header stores the entry count in 16 bits.
  if (slots.size() > 0xFFFF) {
    error = "too many entries for one archive";
    return false;
  }

  out.clear();
  PutU16(out, version);
  PutU16(out, uint16_t(slots.size()));
  std::vector<uint8_t> data;
  // Rounds the header and directory up to whole sectors. Start sectors count from the beginning of
  // the archive, so this has to be known before the first file entry is written.
  uint64_t data_start = (kHeaderBytes + uint64_t(slots.size()) * entry_bytes + kSectorBytes - 1) / kSectorBytes;
  for (size_t s = 0; s < slots.size(); ++s) {
    const Slot& slot = slots[s];
    if (slot.directory) {
      PutEntry(out, slot.name, true, children[s].first, 0, children[s].second, entry_bytes, width, key);
      continue;
    }
    const FileToPack& file = files[slot.file];
    if (file.packing == Packing::kLzss && version != kVersion3) {
      error = "LZSS entries need version 0x0301: '" + file.path + "'";
      return false;
    }
    Packed packed;
    if (!Pack(file, packed, error)) return false;
    // data is padded to a whole sector after each file, so the division is exact. An empty file
    // takes no space and shares its start sector with whatever follows.
    uint64_t sector = data_start + data.size() / kSectorBytes;
    if (sector > UINT32_MAX || data.size() + packed.stored.size() > UINT32_MAX) {
      error = "archive too large";
      return false;
    }
    PutEntry(out, slot.name, false, uint32_t(sector), uint32_t(packed.stored.size()), packed.unpacked, entry_bytes,
             width, key);
    data.insert(data.end(), packed.stored.begin(), packed.stored.end());
    data.resize((data.size() + kSectorBytes - 1) / kSectorBytes * kSectorBytes);
  }
  // Fills the gap between the directory and the first data sector with zeros, so the offsets
  // written in the entries hold.
  out.resize(size_t(data_start * kSectorBytes), 0);
  out.insert(out.end(), data.begin(), data.end());
  return true;
}

bool IsOggStream(std::span<const uint8_t> data) { return data.size() >= 4 && std::memcmp(data.data(), "OggS", 4) == 0; }

bool CollectFolder(const std::string& folder, Packing packing, std::vector<FileToPack>& files, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    error = "not a folder: '" + folder + "'";
    return false;
  }
  std::vector<fs::path> found;
  // A failed increment also ends the walk, so ec has to be checked after the loop to tell an error
  // from a finished listing.
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file()) found.push_back(it->path());
  if (ec) {
    error = "cannot read folder '" + folder + "': " + ec.message();
    return false;
  }
  // Directory iteration has no defined order. Sorting makes the archive repeatable, above all for
  // the flat version, which keeps the input order.
  std::sort(found.begin(), found.end());
  for (const fs::path& path : found) {
    FileToPack file;
    // The generic form uses '/' on every platform, which SplitPath understands and which the flat
    // version stores as part of the name.
    file.path = fs::relative(path, folder).generic_string();
    if (!plat::ReadWholeFile(path.string(), file.data, UINT32_MAX / 2)) {
      error = "cannot read '" + path.string() + "'";
      return false;
    }
    file.packing = IsOggStream(file.data) ? Packing::kRaw : packing;
    file.raw_unless_smaller = true;
    files.push_back(std::move(file));
  }
  return true;
}

// Decodes the whole directory first, then adds files in order for the flat version or by walking
// the tree from entry 0. Files added before a failure stay in the caller's vector.
bool ReadArchive(std::span<const uint8_t> bytes, uint16_t& version, std::vector<ListedFile>& files,
                 std::string& error) {
  plat::ByteReader r(bytes);
  version = r.U16();
  uint32_t count = r.U16();
  const bool v5 = version == kVersion5;
  if (!r.ok() || (!v5 && version != kVersion4 && version != kVersion3)) {
    error = "not a .saf archive of a known version";
    return false;
  }
  const uint32_t entry_bytes = v5 ? kEntryBytes5 : kEntryBytes3;
  const uint32_t width = v5 ? kNameWidth5 : kNameWidth3;
  std::vector<ArchiveEntry> entries(count);
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t e[32];
    if (!r.Read(e, entry_bytes)) {
      error = "directory cut short";
      return false;
    }
    // The writer makes the same call to scramble, so ScrambleEntry has to be its own inverse for a
    // given key.
    ScrambleEntry(e, entry_bytes, v5 ? kScrambleStart5 : kScrambleStart3);
    plat::ByteReader er(e, entry_bytes);
    // Blanks the whole field first, since width may be less than its size.
    std::memset(entries[i].name, ' ', sizeof entries[i].name);
    er.Read(entries[i].name, width);
    entries[i].start = er.U32();
    entries[i].stored_size = er.U32();
    entries[i].unpacked_size = er.U32();
  }
  auto name_of = [&](const ArchiveEntry& e) {
    std::string name(reinterpret_cast<const char*>(e.name), width);
    // Clears the directory mark before the name is used in a path. Trailing spaces count as
    // padding and are dropped, and an all-blank name becomes empty because npos + 1 is 0.
    name[0] = char(uint8_t(name[0]) & 0x7F);
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
  };
  auto add_file = [&](const ArchiveEntry& e, const std::string& path) {
    ListedFile file;
    file.path = path;
    file.stored_size = e.stored_size;
    file.unpacked_size = e.unpacked_size;
    plat::ByteReader all(bytes);
    // The offset is computed in 64 bits, so a large start sector cannot wrap round to a position
    // inside the file.
    plat::ByteReader stored = all.Sub(uint64_t(e.start) * kSectorBytes, e.stored_size);
    if (!stored.ok()) {
      error = "entry outside the file: '" + path + "'";
      return false;
    }
    // The ratio test comes before the resize below, so a false unpacked size cannot demand memory
    // out of proportion to the stored bytes.
    if (e.unpacked_size == 0) {
      file.data.assign(stored.data(), stored.data() + stored.size());
    } else if (e.unpacked_size > uint64_t(e.stored_size) * kMaxZlibRatio) {
      error = "impossible unpacked size: '" + path + "'";
      return false;
    } else {
      file.data.resize(e.unpacked_size);
      uLongf size = e.unpacked_size;
      bool zlib =
          uncompress(file.data.data(), &size, stored.data(), uLong(stored.size())) == Z_OK && size == e.unpacked_size;
      // An entry does not record how it was packed, so version 0x0301 tries LZSS once zlib has
      // failed. Either decoder must yield exactly the unpacked size.
      if (!zlib && !(version == kVersion3 &&
                     LzssDecode(file.data.data(), file.data.size(), stored.data(), stored.size()) == e.unpacked_size)) {
        error = "entry does not decode: '" + path + "'";
        return false;
      }
    }
    files.push_back(std::move(file));
    return true;
  };
  if (version == kVersion3) {
    for (const ArchiveEntry& e : entries)
      if (!add_file(e, name_of(e))) return false;
    return true;
  }
  if (count == 0) return true;
  // Breadth-first walk; each entry is visited once, so a damaged tree cannot loop.
  std::vector<bool> seen(count, false);
  std::vector<std::pair<uint32_t, std::string>> queue = {{0, ""}};
  // With the root marked, a folder that lists entry 0 as its child is rejected.
  seen[0] = true;
  for (size_t q = 0; q < queue.size(); ++q) {
    // Takes copies, because adding to queue in the loop below may move its elements.
    auto [index, prefix] = queue[q];
    const ArchiveEntry& dir = entries[index];
    // In a folder entry, start is the first child's index and unpacked_size the number of
    // children. The 64-bit sum cannot wrap past the check.
    if (uint64_t(dir.start) + dir.unpacked_size > count) {
      error = "folder children outside the directory";
      return false;
    }
    for (uint32_t k = 0; k < dir.unpacked_size; ++k) {
      uint32_t child = dir.start + k;
      if (seen[child]) {
        error = "directory entry used twice";
        return false;
      }
      seen[child] = true;
      const ArchiveEntry& e = entries[child];
      std::string path = prefix + name_of(e);
      // Tests the stored byte, since name_of has already removed the mark from path. Subfolders
      // wait in the queue with their path as the prefix for their children, while files are
      // decoded at once.
      if (e.name[0] & kDirectoryMark)
        queue.emplace_back(child, path + "/");
      else if (!add_file(e, path))
        return false;
    }
  }
  return true;
}

}  // namespace saf
