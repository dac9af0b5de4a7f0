// The game's speed presets (message speed, skip time) as live values chosen by index, and the
// rules that turn the settings' sound switches and volumes into channel volumes.
#pragma once

#include <cstdint>

// Message speed: a percentage of the message window's base delay (0, 50, 200 or 400).
void SetMessageWait(int32_t index);
int32_t GetMessageWaitIndex();
int32_t MessageSpeed();
// Skip time in milliseconds (0, 1, 100, 600 or 1000).
void SetMessageSkip(int32_t index);
int32_t GetMessageSkipIndex();
int32_t SkipTime();

// Channel levels 0..255 of a 0..100 setting: music and effects reach at most 25, voice 255.
int32_t MusicLevel(int32_t volume);
int32_t VoiceLevel(int32_t volume);
int32_t EffectLevel(int32_t volume);
int32_t MasterLevel(int32_t volume);

void ApplyBgmEnable(int32_t on);
void ApplyVoiceEnable(int32_t on);
void ApplySeEnable(int32_t on);
// The master volume from the settings' MainVolume.
void ApplyMasterVolume();
