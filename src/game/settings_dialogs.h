// The player-name, sound settings, system settings and flag dialogs of the menu.
#pragma once

void PlayerNameDialog();
void SoundSettingsDialog();
void SystemSettingsDialog();
void FlagDialog();
