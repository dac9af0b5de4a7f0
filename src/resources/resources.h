// The program's window resources as data: menu 110, accelerator table 128 and the dialog
// templates (driver selection, save and load, number, flag, system, sound and name).
#pragma once

#include <cstdint>

#include "platform/dialog.h"
#include "platform/menu.h"

namespace res {

constexpr int32_t kMainMenu = 110;
constexpr int32_t kMainAccelerators = 128;
constexpr int32_t kMainIcon = 103;

enum DialogId : int32_t {
  kDriverDialog = 102,
  kSaveLoadDialog = 110,
  kNumberDialog = 111,
  kFlagDialog = 112,
  kSystemDialog = 113,
  kSoundDialog = 115,
  kNameDialog = 116,
};

const plat::MenuTemplate& MainMenu();
const plat::AcceleratorTable& MainAccelerators();
// The template with the id, or null.
const plat::DialogTemplate* FindDialogTemplate(int32_t id);

}  // namespace res
