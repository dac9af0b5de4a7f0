// Stand-in for the sound commands until they are built: nothing plays.
#include "game/sound_commands.h"

#include "not_built.h"

std::string SoundRecord[4];
void PlayMusic(int32_t, std::string_view, int32_t) {}
void StartMusic(int32_t, std::string_view, int32_t) {}
void PlaySE(int32_t, std::string_view, int32_t) {}
int32_t OpenSound(Source*, std::string_view, int32_t, int32_t, int32_t, int32_t, int32_t) { return -1; }
void RestoreSavedScene() {}
void ResetSoundChannels() {}
ScriptState* ExecuteSoundCommand(ScriptState* node) { ThrowNotBuilt(node); }
