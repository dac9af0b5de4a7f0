// saftool: packs a folder into a ".saf" archive, lists an archive and extracts it.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "saftool/saf_writer.h"

namespace {

// Gives exit status 2 for a command line that was not understood, while Fail gives 1 for a command
// that could not finish. Callers return either value straight out of main.
int Usage() {
  std::fprintf(stderr,
               "usage: saftool pack [--version 0x0501|0x0401|0x0301] [--packing raw|zlib|lzss] ARCHIVE FOLDER\n"
               "       saftool list ARCHIVE\n"
               "       saftool extract ARCHIVE FOLDER\n"
               "Ogg streams are always stored raw (the engine streams them), and so is every file\n"
               "that packing would not make smaller.\n");
  return 2;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "saftool: %s\n", message.c_str());
  return 1;
}

// Shared by List and Extract. ReadArchive unpacks the data as well as the directory, so even a
// listing fails when an entry does not decode.
bool Load(const char* path, uint16_t& version, std::vector<saf::ListedFile>& files, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!plat::ReadWholeFile(path, bytes, UINT32_MAX)) {
    error = std::string("cannot read '") + path + "'";
    return false;
  }
  return saf::ReadArchive(bytes, version, files, error);
}

int Pack(int argc, char** argv) {
  uint16_t version = 0x0501;
  saf::Packing packing = saf::Packing::kZlib;
  int i = 2;
  // Options are read in pairs from argv[2] until an argument lacks the leading "--" or has nothing
  // after it. With "pack --packing raw a.saf dir", argc is 6 and i goes from 2 to 4, which leaves
  // the archive and the folder.
  for (; i + 1 < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
    std::string option = argv[i], value = argv[i + 1];
    if (option == "--version" && (value == "0x0501" || value == "0x0401" || value == "0x0301"))
      version = uint16_t(std::stoul(value, nullptr, 16));
    else if (option == "--packing" && value == "raw")
      packing = saf::Packing::kRaw;
    else if (option == "--packing" && value == "zlib")
      packing = saf::Packing::kZlib;
    else if (option == "--packing" && value == "lzss")
      packing = saf::Packing::kLzss;
    else
      return Usage();
  }
  if (argc - i != 2) return Usage();
  std::vector<saf::FileToPack> files;
  std::vector<uint8_t> bytes;
  std::string error;
  // The archive is built completely in memory before anything is written, so a failure here leaves
  // an existing archive file as it was.
  if (!saf::CollectFolder(argv[i + 1], packing, files, error) || !saf::BuildArchive(version, files, bytes, error))
    return Fail(error);
  if (!plat::WriteFileAtomic(argv[i], bytes)) return Fail(std::string("cannot write '") + argv[i] + "'");
  return 0;
}

int List(const char* archive) {
  uint16_t version;
  std::vector<saf::ListedFile> files;
  std::string error;
  if (!Load(archive, version, files, error)) return Fail(error);
  std::printf("version 0x%04X, %zu files\n", version, files.size());
  // An unpacked size of 0 marks an entry stored raw, so its stored size is printed in both
  // columns.
  for (const saf::ListedFile& f : files)
    std::printf("%10u %10u %s\n", f.stored_size, f.unpacked_size ? f.unpacked_size : f.stored_size, f.path.c_str());
  return 0;
}

int Extract(const char* archive, const std::string& folder) {
  uint16_t version;
  std::vector<saf::ListedFile> files;
  std::string error;
  if (!Load(archive, version, files, error)) return Fail(error);
  // Reached only after the whole archive has been decoded, so a damaged one creates no folders or
  // files.
  if (!plat::MakeDirectory(folder)) return Fail("cannot create '" + folder + "'");
  for (const saf::ListedFile& f : files) {
    // Names from the archive stay inside the folder the user named.
    std::optional<std::string> path = plat::JoinGamePath(folder, f.path);
    if (!path) return Fail("refusing the name '" + f.path + "'");
    // Creates the parent folders from the outside in. For folder "out" and path "out/a/b.txt" the
    // search starts at index 4, finds the slash at 5 and makes "out/a". Files that share a folder
    // repeat the call, so MakeDirectory has to accept one that already exists.
    for (size_t slash = path->find('/', folder.size() + 1); slash != std::string::npos;
         slash = path->find('/', slash + 1))
      if (!plat::MakeDirectory(path->substr(0, slash))) return Fail("cannot create '" + path->substr(0, slash) + "'");
    if (!plat::WriteFileAtomic(*path, f.data)) return Fail("cannot write '" + *path + "'");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Guarantees argv[2] for the commands below; Pack checks its own argument count because its
  // options vary in number.
  if (argc < 3) return Usage();
  std::string command = argv[1];
  if (command == "pack") return Pack(argc, argv);
  if (command == "list" && argc == 3) return List(argv[2]);
  if (command == "extract" && argc == 4) return Extract(argv[2], argv[3]);
  return Usage();
}
