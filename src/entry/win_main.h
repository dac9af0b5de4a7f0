// The program entry and life cycle: WinMain, the game's outer loop GameMain and the helpers
// they call at start.
#pragma once

#include <cstdint>
#include <string>

#include "entry/engine_parts.h"

// The process's command line, as the program reads it (what GetCommandLine gives).
void SetProcessCommandLine(std::string command_line);
const std::string& ProcessCommandLine();

// 0 after a normal end and for a refused second copy, 1 after a failed start or any error
// object (the orderly quit included).
int WinMain(void* instance, void* previous_instance, const char* command_line, int32_t show);

void GameMain();
void LoadSystemSounds();
void StopAllSoundChannels();
int32_t CalcAttenuation(int32_t volume);
int EnumFontsCallback(const FontFamilyEntry& font, uint32_t font_type, intptr_t user);
// What the settings write-back stores as FullScreen: the display device's mode while there is
// one, else the setting as it was read.
bool DisplayInFullScreen();
