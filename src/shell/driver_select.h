// The display-driver selection dialog (dialog 102), opened by the display device when the
// player asks to choose the driver.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialog.h"

// The chosen driver's index in the list of descriptions (Shift-JIS), or -1 when cancelled.
int32_t ShowDriverSelectDialog(const std::vector<std::string>& descriptions);
intptr_t DriverSelectDlgProc(plat::Dialog* dialog, uint32_t message, plat::WParam wparam, plat::LParam lparam);
