// Archive fixtures made in code through saftool's library.
#include "support/archive_builder.h"

#include <gtest/gtest.h>

#include "platform/files.h"

namespace support {

// Add collects files in call order and returns the builder, so that calls can be chained. Build
// passes the list to saf::BuildArchive and leaves it unchanged, so one builder can write several
// archives.
ArchiveBuilder& ArchiveBuilder::Add(std::string path, std::vector<uint8_t> data, saf::Packing packing) {
  files_.push_back({std::move(path), std::move(data), packing});
  return *this;
}

ArchiveBuilder& ArchiveBuilder::Add(std::string path, std::string_view text, saf::Packing packing) {
  return Add(std::move(path), Bytes(text), packing);
}

std::vector<uint8_t> ArchiveBuilder::Build() const {
  std::vector<uint8_t> out;
  std::string error;
  // A refused build is recorded as a test failure, but the caller carries on with whatever out
  // holds.
  EXPECT_TRUE(saf::BuildArchive(version_, files_, out, error)) << error;
  return out;
}

std::string ArchiveBuilder::WriteTo(const std::string& path) const {
  EXPECT_TRUE(plat::WriteFileAtomic(path, Build())) << path;
  return path;
}

std::vector<uint8_t> Bytes(std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); }

}  // namespace support
