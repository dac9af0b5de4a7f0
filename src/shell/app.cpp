// The application's window procedure and its menu command table.
#include "shell/app.h"

#include "base/input.h"
#include "base/settings.h"
#include "platform/message_box.h"
#include "platform/sjis.h"
#include "resources/resources.h"
#include "shell/frame_step.h"
#include "shell/shell_hooks.h"

// Turns window messages and menu commands into requests and settings that other code acts on.
// WindowProc passes command ids to RunCommand, and whatever neither handles goes to MainWindow.
// Quitting, returning to the title and loading only set QuitRequested or MenuRequest, which the
// frame step picks up once messages have been dispatched. Dialogs and game setters are reached
// through g_shell_hooks, and each entry is tested for null before its call.
ShellHooks g_shell_hooks;

namespace {

void Call(void (*hook)()) {
  if (hook) hook();
}

// The draw-speed commands, normal to automatic: the skip values and the SkipFrame setting.
constexpr int32_t kSkipValues[] = {0, 1, 3, 7, 15, 0};
// Parallel to kSkipValues: apart from the last pair, SkipFrame is the skip plus one, so skipping 3
// means one frame in 4 is drawn. SkipFrame 0 makes Present measure the skip itself.
constexpr int32_t kSkipFrames[] = {1, 2, 4, 8, 16, 0};
// The message-speed commands: the waits, slow to fastest, and the skips, off to fastest.
constexpr int32_t kMessageWaits[] = {3, 2, 1, 0};
constexpr int32_t kMessageSkips[] = {0, 4, 3, 2, 1};

}  // namespace

App::App() : class_record_(new WindowClass(kMainWindowClass)) {}

App::~App() { delete class_record_; }

plat::Window* App::CreateMainWindow(plat::Menu* menu) {
  class_record_->style |= plat::kCsOwnDc;
  class_record_->background = plat::kBlackBrush;
  class_record_->icon = class_record_->small_icon = res::kMainIcon;
  cursor_ = plat::kIdcArrow;
  class_record_->Register();

  Rect rect{0, 0, plat::kClientWidth, plat::kClientHeight};
  plat::WindowRect desktop = plat::DesktopRect();
  Point centre = RectCenter(Rect{desktop.left, desktop.top, desktop.right, desktop.bottom});
  RectCenterAt(rect, centre.x, centre.y);
  plat::WindowRect outer{rect.left, rect.top, rect.right, rect.bottom};
  // Grows the client rectangle by the frame, the caption and the menu bar (true), so the client
  // area itself stays 800 x 600.
  plat::AdjustWindowRectEx(outer, kMainWindowStyle, true, 0);
  // Kept apart from the window, because full screen detaches the menu while commands still set its
  // check marks.
  menu_ = menu;
  return Create(0, kMainWindowClass, SJIS(u8"翠風物語"), kMainWindowStyle,
                Rect{outer.left, outer.top, outer.right, outer.bottom}, nullptr, menu, nullptr);
}

plat::LResult App::WindowProc(uint32_t message, plat::WParam wparam, plat::LParam lparam) {
  switch (message) {
    case plat::kWmPaint:
      Call(g_shell_hooks.repaint_window_object);
      return plat::DefWindowProc(handle_, message, wparam, lparam);  // validates
    case plat::kWmClose:
      // The flag is only raised here; PumpMessages throws after the dispatch returns. No is the
      // default button, so a stray Enter keeps the game running.
      if (plat::ShowMessageBox(handle_, SJIS(u8"終了してもよろしいですか？"), SJIS(u8"終了"),
                               plat::kMbYesNo | plat::kMbIconQuestion | plat::kMbDefButton2) == plat::kIdYes)
        QuitRequested = 1;
      return 0;
    case plat::kWmEndSession:
      // Asked from outside (a termination signal): the orderly quit, without the question.
      if (wparam) QuitRequested = 1;
      return 0;
    case plat::kWmActivateApp:
      // The base updates active_ first, so AppActive copies the new state; at 0, PumpMessages
      // blocks for messages until activation.
      MainWindow::WindowProc(message, wparam, lparam);
      AppActive = active_;
      return 0;
    case plat::kWmChar: InjectInput(wparam, lparam); return 0;
    case plat::kWmCommand:
      if (RunCommand(plat::LowWord(wparam))) return 0;
      break;
    default: break;
  }
  return MainWindow::WindowProc(message, wparam, lparam);
}

bool App::RunCommand(uint32_t id) {
  ShellHooks& h = g_shell_hooks;
  switch (id) {
    case res::kCommandQuit: plat::SendMessage(handle_, plat::kWmClose, 0, 0); return true;
    case res::kCommandToggleFullScreen: ToggleFullScreen(); return true;
    case res::kCommandBackToTitle: MenuRequest = 1; return true;
    case res::kCommandDrawSpeedNormal:
    case res::kCommandDrawSpeed2x:
    case res::kCommandDrawSpeed4x:
    case res::kCommandDrawSpeed8x:
    case res::kCommandDrawSpeed16x:
    case res::kCommandDrawSpeedAuto: {
      // The ids must be consecutive and in the order of the arrays: the 8x command gives index 3,
      // hence skip 7 and SkipFrame 8.
      size_t i = id - res::kCommandDrawSpeedNormal;
      plat::CheckMenuRadioItem(menu_, res::kCommandDrawSpeedNormal, res::kCommandDrawSpeedAuto, id);
      if (screen_) screen_->SetSkip(kSkipValues[i], kSkipValues[i]);
      SkipReload = SkipCounter = kSkipValues[i];
      g_settings.SkipFrame = kSkipFrames[i];
      return true;
    }
    case res::kCommandSave:
      if (h.save_load_dialog && h.save_load_dialog(0) != -1)
        plat::ShowMessageBox(handle_, SJIS(u8"セーブしました"), SJIS(u8"セーブ"), plat::kMbOk);
      return true;
    case res::kCommandLoad:
      if (h.save_load_dialog) {
        int32_t slot = h.save_load_dialog(1);
        if (slot != -1) {
          // The slot travels through this setter, because the request itself becomes a
          // ScriptException holding only the code 1.
          if (h.set_load_slot) h.set_load_slot(slot);
          MenuRequest = 2;
        }
      }
      return true;
    case res::kCommandRewind:
      // The question stays, but going back is not a request: the run would only end, and
      // the player would lose the game they meant to keep.
      plat::ShowMessageBox(handle_, SJIS(u8"シナリオを少し戻ります。よろしいですか？"), SJIS(u8"確認"), plat::kMbYesNo);
      return true;
    case res::kCommandShowVariables: {
      if (!menu_) return false;
      uint32_t state = plat::GetMenuState(menu_, res::kCommandShowVariables);
      if (state == plat::kMenuNotFound) return true;
      // The check mark is the only record here of whether the window is shown, so window and mark
      // change together. An unchecked item with other state bits set is left alone.
      if (state & plat::kMfChecked) {
        if (h.show_variable_window) h.show_variable_window(0);
        plat::CheckMenuItem(menu_, res::kCommandShowVariables, false);
      } else if (state == 0) {
        if (h.show_variable_window) h.show_variable_window(1);
        plat::CheckMenuItem(menu_, res::kCommandShowVariables, true);
      }
      return true;
    }
    case res::kCommandShowFlags: Call(h.flag_dialog); return true;
    case res::kCommandMessageWaitSlow:
    case res::kCommandMessageWaitNormal:
    case res::kCommandMessageWaitFast:
    case res::kCommandMessageWaitFastest:
      plat::CheckMenuRadioItem(menu_, res::kCommandMessageWaitSlow, res::kCommandMessageWaitFastest, id);
      // The normal speed is index 1 and passes 2; a smaller wait is faster.
      if (h.set_message_wait) h.set_message_wait(kMessageWaits[id - res::kCommandMessageWaitSlow]);
      return true;
    case res::kCommandMessageSkipOff:
    case res::kCommandMessageSkipSlow:
    case res::kCommandMessageSkipNormal:
    case res::kCommandMessageSkipFast:
    case res::kCommandMessageSkipFastest:
      plat::CheckMenuRadioItem(menu_, res::kCommandMessageSkipOff, res::kCommandMessageSkipFastest, id);
      // Off passes 0, while the running skips count down: slow is index 1 and passes 4, fastest
      // passes 1.
      if (h.set_message_skip) h.set_message_skip(kMessageSkips[id - res::kCommandMessageSkipOff]);
      return true;
    case res::kCommandSoundSettings: Call(h.sound_settings_dialog); return true;
    case res::kCommandSystemSettings: Call(h.system_settings_dialog); return true;
    case res::kCommandPlayerName: Call(h.player_name_dialog); return true;
    default: return false;  // kCommandF10 and the ids between go to default handling
  }
}
