// Builds ".saf" archives in code for tests, through saftool's library.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "saftool/saf_writer.h"

namespace support {

class ArchiveBuilder {
 public:
  explicit ArchiveBuilder(uint16_t version = 0x0501) : version_(version) {}

  ArchiveBuilder& Add(std::string path, std::vector<uint8_t> data, saf::Packing packing = saf::Packing::kRaw);
  ArchiveBuilder& Add(std::string path, std::string_view text, saf::Packing packing = saf::Packing::kRaw);

  // The archive's bytes; fails the test (and returns nothing) when saftool refuses the files.
  std::vector<uint8_t> Build() const;
  // Writes the archive to path and returns path.
  std::string WriteTo(const std::string& path) const;

 private:
  uint16_t version_;
  std::vector<saf::FileToPack> files_;
};

std::vector<uint8_t> Bytes(std::string_view text);

}  // namespace support
