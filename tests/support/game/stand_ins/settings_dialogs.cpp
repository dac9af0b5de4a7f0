// Stand-in for the settings dialogs until they are built.
#include "game/settings_dialogs.h"

void PlayerNameDialog() {}
void SoundSettingsDialog() {}
void SystemSettingsDialog() {}
void FlagDialog() {}
