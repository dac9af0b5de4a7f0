// What the generator makes: named files for the three archives, and the makers of each part.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace demogen {

class Lettering;

struct Asset {
  std::string path;  // inside its archive, '/' between folders
  std::vector<uint8_t> data;
};

// The system archive's picture "SYSTEM.png".
Asset MakeSystemPicture(Lettering& lettering);
// The interface sounds "SUBMIT.WAV" and "CANCEL.WAV".
std::vector<Asset> MakeInterfaceSounds();

// Script archive pictures: the brand, title, ending, turn and selection screens.
std::vector<Asset> MakeScreens(Lettering& lettering);
// Backgrounds "H" + gg + "0000", bodies and faces of the two characters.
std::vector<Asset> MakeCharacters();
std::vector<Asset> MakeBackgrounds(Lettering& lettering);
// Event pictures with their overlays, and their save thumbnails "thumb/G" + code + "_1.tif".
std::vector<Asset> MakeEvents();

// Sound archive: music under "bgm/", voices under "voice/", effects under "se/".
std::vector<Asset> MakeMusic();
std::vector<Asset> MakeVoices();
std::vector<Asset> MakeEffects();

// The scripts of demo/script, converted from UTF-8 to Shift-JIS.
std::vector<Asset> ConvertScripts(const std::string& folder);

}  // namespace demogen
