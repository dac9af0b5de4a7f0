// Stand-in for the save and load dialog until it is built: always cancelled.
#include "game/save_load_dialog.h"

int32_t SaveLoadDialog(int32_t) { return -1; }
