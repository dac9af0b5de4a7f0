// The driver selection dialog: a drop-down list of the drivers' descriptions.
#include "shell/driver_select.h"

#include "resources/resources.h"

// Lets the user pick a driver from a modal drop-down list. The address of the descriptions reaches
// the dialog procedure as the lparam of its init message, so the vector has to outlive that
// message. The value given to EndDialog comes back as the result: the selected index, or -1 for
// cancel; a missing template also gives -1.
int32_t ShowDriverSelectDialog(const std::vector<std::string>& descriptions) {
  const plat::DialogTemplate* tmpl = res::FindDialogTemplate(res::kDriverDialog);
  if (!tmpl) return -1;
  return int32_t(plat::RunDialog(*tmpl, nullptr, DriverSelectDlgProc, plat::LParam(&descriptions)));
}

intptr_t DriverSelectDlgProc(plat::Dialog* dialog, uint32_t message, plat::WParam wparam, plat::LParam lparam) {
  switch (message) {
    case plat::kWmInitDialog: {
      const auto* list = reinterpret_cast<const std::vector<std::string>*>(lparam);
      for (const std::string& description : *list) plat::AddListString(dialog, res::kDriverCombo, description);
      // Preselects the first driver, so OK without a choice gives 0.
      plat::SetListSelection(dialog, res::kDriverCombo, 0);
      return 1;
    }
    case plat::kWmCommand:
      switch (plat::LowWord(wparam)) {
        case plat::kIdOkButton: plat::EndDialog(dialog, plat::ListSelection(dialog, res::kDriverCombo)); return 1;
        case plat::kIdCancelButton: plat::EndDialog(dialog, -1); return 1;
        default: return 0;
      }
    default: return 0;
  }
}
