// The player-name dialog: the family and given names of the system save data, which the
// message texts put in for "#1" and "#2". Both names are required.
#include <string>

#include "game/game_state.h"
#include "game/settings_dialogs.h"
#include "platform/dialog.h"
#include "platform/sjis.h"
#include "resources/resources.h"
#include "shell/app_state.h"

namespace {

using res::kNameFamilyEdit, res::kNameGivenEdit;
// Both edit boxes take at most this many bytes. The copy on OK is bounded separately by the size
// of each save field, so this limit alone does not protect the fields.
constexpr int32_t kTypedBytes = 8;

intptr_t NameDialogProc(plat::Dialog* d, uint32_t message, plat::WParam wparam, plat::LParam) {
  if (message == plat::kWmInitDialog) {
    plat::CenterDialog(d);
    plat::SetEditLimit(d, kNameFamilyEdit, kTypedBytes);
    plat::SetEditLimit(d, kNameGivenEdit, kTypedBytes);
    plat::SetControlText(d, kNameFamilyEdit, g_global_save.family_name);
    plat::SetControlText(d, kNameGivenEdit, g_global_save.given_name);
    return 1;
  }
  if (message != plat::kWmCommand) return 0;
  switch (plat::LowWord(wparam)) {
    case plat::kIdOkButton: {
      const std::string family = plat::ControlText(d, kNameFamilyEdit), given = plat::ControlText(d, kNameGivenEdit);
      // Both names are checked before either is copied, so with one box empty the dialog stays
      // open and neither saved name changes.
      if (family.empty() || given.empty()) return 1;
      // sizeof gives the room in the field only while the name is an array member; with a pointer
      // it would give the pointer's size.
      plat::CopySjisTruncated(g_global_save.family_name, sizeof g_global_save.family_name, family);
      plat::CopySjisTruncated(g_global_save.given_name, sizeof g_global_save.given_name, given);
      plat::EndDialog(d, 1);
      return 1;
    }
    // The saved names are written only on OK, so cancelling has nothing to undo.
    case plat::kIdCancelButton: plat::EndDialog(d, -1); return 1;
    default: return 0;
  }
}

}  // namespace

void PlayerNameDialog() {
  plat::RunDialog(*res::FindDialogTemplate(res::kNameDialog), g_main_window, NameDialogProc, 0);
}
