// demogen: draws, composes and packs the bundled demo game.
//   demogen DEMO_FOLDER OUTPUT_FOLDER
// makes every picture and sound from code, converts demo/script to Shift-JIS and writes
// "system.saf", "script.saf" and "sound.saf" into the output folder, each replaced whole.
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include "demogen/assets.h"
#include "demogen/lettering.h"
#include "platform/files.h"
#include "saftool/saf_writer.h"

namespace {

// Pictures and sounds are compressed already; the texts and the WAV files are not.
saf::Packing PackingFor(const std::string& path) {
  return path.ends_with(".txt") || path.ends_with(".WAV") ? saf::Packing::kZlib : saf::Packing::kRaw;
}

void Pack(const std::filesystem::path& folder, const char* name, std::vector<demogen::Asset> assets) {
  std::vector<saf::FileToPack> files;
  for (demogen::Asset& a : assets) files.push_back(saf::FileToPack{a.path, std::move(a.data), PackingFor(a.path)});
  std::vector<uint8_t> bytes;
  std::string error;
  if (!saf::BuildArchive(0x0501, files, bytes, error)) throw std::runtime_error(std::string(name) + ": " + error);
  // Beside the target, then renamed: a reader never sees half an archive.
  if (!plat::WriteFileAtomic((folder / name).string(), bytes))
    throw std::runtime_error(std::string("cannot write ") + (folder / name).string());
  std::printf("demogen: %s, %zu files, %zu bytes\n", name, files.size(), bytes.size());
}

template <typename T>
void Append(std::vector<demogen::Asset>& to, T&& more) {
  for (auto& a : more) to.push_back(std::move(a));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: demogen DEMO_FOLDER OUTPUT_FOLDER\n");
    return 2;
  }
  try {
    const auto start = std::chrono::steady_clock::now();
    const std::filesystem::path output = argv[2];
    std::filesystem::create_directories(output);
    // Three independent parts at once: the sounds, the figures, and everything that letters
    // (the one font renderer stays on this thread).
    auto sounds = std::async(std::launch::async, [] {
      std::vector<demogen::Asset> sound = demogen::MakeMusic();
      Append(sound, demogen::MakeVoices());
      Append(sound, demogen::MakeEffects());
      return sound;
    });
    auto figures = std::async(std::launch::async, [] {
      std::vector<demogen::Asset> pictures = demogen::MakeCharacters();
      Append(pictures, demogen::MakeEvents());
      return pictures;
    });
    demogen::Lettering lettering;
    std::vector<demogen::Asset> system;
    system.push_back(demogen::MakeSystemPicture(lettering));
    Append(system, demogen::MakeInterfaceSounds());
    std::vector<demogen::Asset> script = demogen::ConvertScripts((std::filesystem::path(argv[1]) / "script").string());
    Append(script, demogen::MakeScreens(lettering));
    Append(script, demogen::MakeBackgrounds(lettering));
    Append(script, figures.get());
    std::vector<demogen::Asset> sound = sounds.get();

    Pack(output, "system.saf", std::move(system));
    Pack(output, "script.saf", std::move(script));
    Pack(output, "sound.saf", std::move(sound));
    const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("demogen: done in %.1f s\n", elapsed);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "demogen: %s\n", e.what());
    return 1;
  }
  return 0;
}
