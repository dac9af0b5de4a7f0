// The debug dialog for a flag number: an edit with an up-down control (0..2047) whose number
// is remembered from one visit to the next and read by nothing else.
#include "game/settings_dialogs.h"
#include "platform/dialog.h"
#include "resources/resources.h"
#include "shell/app_state.h"

namespace {

using res::kFlagNumberEdit, res::kFlagOffButton, res::kFlagOnButton, res::kFlagSpin;
constexpr int32_t kLargestFlag = 2047;

uint32_t g_flag_number = 0;

struct FlagDialogState {
  bool edit_focused = false;
};

intptr_t FlagDialogProc(plat::Dialog* d, uint32_t message, plat::WParam wparam, plat::LParam lparam) {
  if (message == plat::kWmInitDialog) {
    plat::SetDialogUserData(d, reinterpret_cast<void*>(lparam));
    plat::CenterDialog(d);
    plat::SetUpDownRange(d, kFlagSpin, 0, kLargestFlag);
    plat::SetControlInt(d, kFlagNumberEdit, g_flag_number);
    return 1;
  }
  if (message != plat::kWmCommand) return 0;
  auto* state = static_cast<FlagDialogState*>(plat::DialogUserData(d));
  const int32_t id = int32_t(plat::LowWord(wparam));
  const uint32_t code = plat::HighWord(wparam);
  switch (id) {
    case kFlagNumberEdit:
      if (code == plat::kEnSetFocus) state->edit_focused = true;
      if (code == plat::kEnKillFocus) state->edit_focused = false;
      return 1;
    case plat::kIdOkButton:
    case plat::kIdCancelButton: {
      // Enter or Escape while typing the number only leaves the edit.
      if (state->edit_focused) {
        plat::SetFocusedControl(d, plat::kIdOkButton);
        return 1;
      }
      bool ok = false;
      uint32_t number = plat::ControlInt(d, kFlagNumberEdit, &ok);
      if (ok) g_flag_number = number;
      plat::EndDialog(d, id);
      return 1;
    }
    case kFlagOnButton:
    case kFlagOffButton: return 1;  // they change nothing
    default: return 0;
  }
}

}  // namespace

void FlagDialog() {
  FlagDialogState state;
  plat::RunDialog(*res::FindDialogTemplate(res::kFlagDialog), g_main_window, FlagDialogProc,
                  reinterpret_cast<plat::LParam>(&state));
}
