// The process-wide settings.
#include "app/base/settings.h"

GameSettings g_game_settings;
ProcessSettings g_settings;
ProgramOptions g_options;
