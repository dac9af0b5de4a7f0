// Stand-in for the speed presets and volume rules until they are built: fixed values.
#include "game/presets.h"

void SetMessageWait(int32_t) {}
int32_t GetMessageWaitIndex() { return 2; }
int32_t MessageSpeed() { return 100; }
void SetMessageSkip(int32_t) {}
int32_t GetMessageSkipIndex() { return 3; }
int32_t SkipTime() { return 1; }
int32_t MusicLevel(int32_t volume) { return volume * 255 / 100 / 10; }
int32_t VoiceLevel(int32_t volume) { return volume * 255 / 100; }
int32_t EffectLevel(int32_t volume) { return volume * 255 / 100 / 10; }
int32_t MasterLevel(int32_t volume) { return volume * 255 / 100; }
void ApplyBgmEnable(int32_t) {}
void ApplyVoiceEnable(int32_t) {}
void ApplySeEnable(int32_t) {}
void ApplyMasterVolume() {}
