// The program's window resources as data: menu 110, accelerator table 128 and the dialog
// templates (driver selection, save and load, number, flag, system, sound and name).
#pragma once

#include <cstdint>

#include "platform/dialog.h"
#include "platform/menu.h"
#include "resources/resource_ids.h"

namespace res {

const plat::MenuTemplate& MainMenu();
const plat::AcceleratorTable& MainAccelerators();
// The template with the id, or null.
const plat::DialogTemplate* FindDialogTemplate(int32_t id);

}  // namespace res
