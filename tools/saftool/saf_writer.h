// Writing and reading ".saf" archives of every version: the library behind saftool, the test
// fixtures and the demo builder.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace saf {

enum class Packing { kRaw, kZlib, kLzss };

struct FileToPack {
  std::string path;  // relative, '/' or '\' between folders
  std::vector<uint8_t> data;
  Packing packing = Packing::kZlib;
  bool raw_unless_smaller = false;  // stored raw when packing would not make it smaller
};

// The bytes of an archive of version 0x0301 (flat: the whole path is the name; raw, zlib or
// LZSS), 0x0401 or 0x0501 (a tree; raw or zlib). False, with a reason, when a name is empty,
// too long for the version, a duplicate, or a packing the version cannot read; every name
// that does not fit is listed in the one reason.
bool BuildArchive(uint16_t version, const std::vector<FileToPack>& files, std::vector<uint8_t>& out,
                  std::string& error);

// Data that begins as an Ogg stream ("OggS"), whatever its name.
bool IsOggStream(std::span<const uint8_t> data);

// Every regular file below folder, paths relative to it. Ogg streams are stored raw whatever
// the packing asked for, because the engine streams them; any other file is stored raw when
// packing would not make it smaller.
bool CollectFolder(const std::string& folder, Packing packing, std::vector<FileToPack>& files, std::string& error);

struct ListedFile {
  std::string path;
  uint32_t stored_size = 0;
  uint32_t unpacked_size = 0;
  std::vector<uint8_t> data;  // unpacked
};

// Reads an archive back: every file with its path and unpacked bytes. False on damage.
bool ReadArchive(std::span<const uint8_t> bytes, uint16_t& version, std::vector<ListedFile>& files, std::string& error);

std::vector<uint8_t> LzssEncode(std::span<const uint8_t> data);

}  // namespace saf
