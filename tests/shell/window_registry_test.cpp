// Window objects, their registry and the driver selection dialog.
#include <gtest/gtest.h>

#include "platform/sjis.h"
#include "resources/resources.h"
#include "shell/driver_select.h"
#include "shell/window.h"
#include "support/harness.h"

namespace {

// The destructor is protected, so a Probe cannot live on the stack or be deleted directly; it goes
// through Window::Delete or the shutdown.
class Probe : public Window {
 public:
  explicit Probe(int* destroyed) : destroyed_(destroyed) {}
  void* created_with = nullptr;
  plat::LResult WindowProc(uint32_t message, plat::WParam wparam, plat::LParam lparam) override {
    // The creation message carries a CreateInfo in lparam; its create_params is the last argument
    // the caller gave to Create.
    if (message == plat::kWmCreate) created_with = reinterpret_cast<plat::CreateInfo*>(lparam)->create_params;
    return Window::WindowProc(message, wparam, lparam);
  }

 protected:
  ~Probe() override { ++*destroyed_; }

 private:
  // Points into the test, so each Probe must be gone before the test's counter is.
  int* destroyed_;
};

class Shell : public support::EngineTest {};

TEST_F(Shell, WindowObjectsAreFoundByHandleAndShutdownDeletesThem) {
  InitWindowSystem(nullptr);
  int destroyed = 0;
  int user = 0;
  auto* a = new Probe(&destroyed);
  auto* b = new Probe(&destroyed);
  ASSERT_NE(a->Create(0, nullptr, "a", 0, Rect{0, 0, 10, 10}, nullptr, nullptr, &user), nullptr);
  EXPECT_EQ(a->created_with, &user);  // the creator's value, not the record behind it
  b->Create(0, nullptr, "b", 0, Rect{0, 0, 10, 10}, nullptr, nullptr, nullptr);
  EXPECT_EQ(FindWindowObject(a->handle()), a);
  EXPECT_EQ(FindWindowObject(b->handle()), b);
  // Kept apart because the object is gone after Window::Delete, and the checks below still need
  // the handle.
  plat::Window* handle = a->handle();
  // Closing a plain window asks the program to end.
  plat::SendMessage(handle, plat::kWmClose, 0, 0);
  plat::Message m;
  // GetMessage returns false when it takes the quit message, which the close has posted.
  EXPECT_FALSE(plat::GetMessage(m));
  Window::Delete(a);
  EXPECT_FALSE(plat::IsWindow(handle));
  EXPECT_EQ(FindWindowObject(handle), nullptr);
  ShutdownWindowSystem();
  // One destruction comes from Window::Delete; the other is b, which the test never deletes and
  // the shutdown must.
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(plat::FindWindowByClass("DefaultWindowClass"), nullptr);
}

TEST_F(Shell, DriverDialogCancelledGivesMinusOne) {
  std::vector<std::string> drivers = {SJIS(u8"プライマリ ディスプレイ ドライバ"), "Second"};
  // The answer is laid down first because ShowDriverSelectDialog returns only once the dialog is
  // closed; the script runs while it is open.
  person.AnswersDialog(res::kDriverDialog, [&](plat::Dialog* d) {
    EXPECT_EQ(plat::DialogCaption(d), SJIS(u8"ドライバの選択"));
    EXPECT_EQ(plat::ListCount(d, res::kDriverCombo), 2);
    EXPECT_EQ(plat::ListString(d, res::kDriverCombo, 0), drivers[0]);
    EXPECT_EQ(plat::ListSelection(d, res::kDriverCombo), 0);
    plat::ClickControl(d, plat::kIdCancelButton);
  });
  EXPECT_EQ(ShowDriverSelectDialog(drivers), -1);
  person.AnswersDialog(res::kDriverDialog, [](plat::Dialog* d) {
    plat::ChooseListItem(d, res::kDriverCombo, 1);
    // The return key confirms the dialog, and the result is the chosen index, 1 for the second
    // driver.
    plat::PressDialogKey(d, plat::kVkReturn);
  });
  EXPECT_EQ(ShowDriverSelectDialog(drivers), 1);
}

// Every template has its dialog's ids and fits the client area at the chosen scale.
TEST_F(Shell, EveryDialogTemplateIsThereAndFitsTheWindow) {
  constexpr int32_t kOk = plat::kIdOkButton, kCancel = plat::kIdCancelButton;
  struct Case {
    int32_t id;
    // Ids that must be present. Their order in the template does not matter, and a control missing
    // from this list is no error.
    std::vector<int32_t> controls;
  } cases[] = {
      {res::kDriverDialog, {res::kDriverCombo, kOk, kCancel}},
      {res::kSaveLoadDialog,
       {res::kSaveLoadCommentEdit, res::kSaveLoadCorrectButton, kOk, kCancel, res::kSaveLoadDeleteButton,
        res::kSaveLoadThumbnail, res::kSaveLoadSlotList}},
      {res::kNumberDialog, {res::kNumberEdit, kOk, kCancel}},
      {res::kFlagDialog, {kOk, res::kFlagNumberEdit, res::kFlagSpin, res::kFlagOnButton, res::kFlagOffButton}},
      {res::kSystemDialog,
       {kOk, res::kSystemWindowRadio, res::kSystemFullScreenRadio, res::kSystemNormalDisplayRadio,
        res::kSystemFastDisplayRadio, res::kSystemRedTrackbar, res::kSystemGreenTrackbar, res::kSystemBlueTrackbar,
        res::kSystemAlphaTrackbar, res::kSystemColorPreview, res::kSystemDefaultColorButton, res::kSystemFontCombo,
        res::kSystemStopSkipUnreadCheck, res::kSystemEndSkipOnChoiceCheck}},
      {res::kSoundDialog,
       {kOk, res::kSoundVoiceOnRadio, res::kSoundVoiceOffRadio, res::kSoundBgmOnRadio, res::kSoundBgmOffRadio,
        res::kSoundSeOnRadio, res::kSoundSeOffRadio, res::kSoundMainVolumeTrackbar, res::kSoundBgmVolumeTrackbar,
        res::kSoundVoiceVolumeTrackbar, res::kSoundSeVolumeTrackbar, res::kSoundVoiceTestButton,
        res::kSoundSeTestButton}},
      {res::kNameDialog, {kOk, kCancel, res::kNameFamilyEdit, res::kNameGivenEdit}},
  };
  for (const Case& c : cases) {
    const plat::DialogTemplate* t = res::FindDialogTemplate(c.id);
    ASSERT_NE(t, nullptr) << c.id;
    // Template sizes are in dialog units and are multiplied up to pixels before the comparison
    // with the client area. The height must also leave room for the menu bar.
    EXPECT_LE(t->width * plat::kDialogUnitPixels, plat::kClientWidth) << c.id;
    EXPECT_LE(t->height * plat::kDialogUnitPixels + plat::kMenuBarHeight, plat::kClientHeight) << c.id;
    for (int32_t id : c.controls) {
      bool found = false;
      for (size_t i = 0; i < t->control_count; ++i) found |= t->controls[i].id == id;
      EXPECT_TRUE(found) << c.id << " " << id;
    }
    for (size_t i = 0; i < t->control_count; ++i) {
      const plat::ControlTemplate& ct = t->controls[i];
      // One unit of slack is allowed: in a dialog 100 wide, a control at x 10 passes with a width
      // of 91 but not 92.
      EXPECT_LE(ct.x + ct.width, t->width + 1) << c.id << " " << ct.id;
      if (ct.kind != plat::ControlKind::kComboBox) {  // a combo box's height is its drop-down list's
        EXPECT_LE(ct.y + ct.height, t->height + 1) << c.id << " " << ct.id;
      }
    }
  }
  // An id without a template gives null, not some default template.
  EXPECT_EQ(res::FindDialogTemplate(114), nullptr);
}

}  // namespace
