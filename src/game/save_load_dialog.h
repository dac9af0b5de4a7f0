// The save and load dialog: the 99 slots with their time and comment, the last saved slot
// marked, the selected slot's thumbnail, comments, overwriting and deleting.
#pragma once

#include <cstdint>

// mode 0 save, 1 load; the chosen 0-based slot, or -1.
int32_t SaveLoadDialog(int32_t mode);
