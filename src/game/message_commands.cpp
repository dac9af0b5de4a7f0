// The message line, TOF, and the page break with skip and auto modes, the blinking page icon
// and the message window's five buttons.
#include "game/message_commands.h"

#include <memory>

#include "base/act.h"
#include "base/exception.h"
#include "base/input.h"
#include "base/settings.h"
#include "draw/screen_objects.h"
#include "game/backlog_screen.h"
#include "game/game_host.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/message_window.h"
#include "game/picture_commands.h"
#include "game/presets.h"
#include "game/save_files.h"
#include "game/sound_commands.h"
#include "game/text_cells.h"
#include "game/text_window.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/sjis.h"
#include "resources/resource_ids.h"
#include "scene/hover_tracker.h"
#include "script/interpreter.h"
#include "script/script_state.h"
#include "script/variables.h"
#include "shell/app_state.h"
#include "shell/frame_step.h"
#include "sound/sound_device.h"

namespace {

constexpr size_t kMessageBytes = 1024;
constexpr uint8_t kNotAMessage = 0xFF;  // a node type no command has
constexpr uint32_t kSkipKeys = kInputSkip1 | kInputSkip2;
constexpr uint32_t kHideBits = kInputMouseRight | kInputCancel;
constexpr uint32_t kAdvanceBits = kInputMouseLeft | kInputOk;
constexpr uint32_t kLit = 255, kUnlit = 128;
constexpr Rect kPageIconSource{752, 408, 776, 432};
constexpr uint32_t kBlinkMs = 200;

TextWindow* Text() { return g_message_window->text; }

// Runs a window's opening or closing task to its end, one frame a step.
void RunToEnd(ACT* made) {
  ScopedACT task(made);
  RunTaskToEnd(task.get());
}

// The font of the settings at the window's current size and gap.
void ReapplyFont() {
  const Point metrics = Text()->GetFontMetrics();
  Text()->SetFont(metrics.x, metrics.y - metrics.x, g_game_settings.FontName);
  SettingsChanged &= ~kChangedFont;
}

// Text whose names are expanded already, drawn at once.
void ShowAtOnce(uint32_t color, const char* text) {
  auto cells = std::make_unique<TextCell[]>(kTextCellCapacity);
  TextToCells(std::span<TextCell>(cells.get(), kTextCellCapacity), text, NameExpansion::kVerbatim);
  Text()->Begin(color, 0, cells.get(), nullptr, 0);
}

// Typed at the message speed; a font change during the display starts the text again in the
// new font, as often as it happens.
void Type(uint32_t color, const char* text) {
  const uint32_t delay = uint32_t(int64_t(g_message_window->base_delay) * MessageSpeed() / 100);
  auto cells = std::make_unique<TextCell[]>(kTextCellCapacity);
  TextToCells(std::span<TextCell>(cells.get(), kTextCellCapacity), text, NameExpansion::kVerbatim);
  for (;;) {
    try {
      Text()->Begin(color, delay, cells.get(), FontChangedCheck, 0);
      return;
    } catch (const ScriptException& e) {
      if (e.code != 3) throw;
    }
    Text()->Clear(0x00000000);
    Text()->SetCursor(0, 0);
    ReapplyFont();
  }
}

// The voice written just above a message line starts with its text: the voice command defers
// to a message line that follows it, so this one is not one while the voice runs.
void RunVoiceAbove(ScriptState* node) {
  ScriptState* voice = node->prev_state();
  if (!voice || voice->type != kNodeVoi) return;
  struct Restore {
    ScriptState* node;
    ~Restore() { node->type = kNodeMessage; }
  } restore{node};
  node->type = kNotAMessage;
  voice->Execute();
}

ScriptState* MessageLine(ScriptState* node) {
  CommitPicture();
  if (!g_message_window->visible()) RunToEnd(g_message_window->StartOpen());
  RunVoiceAbove(node);

  TextWindow* text = Text();
  text->Clear(0x00000000);
  PumpFrame();
  text->SetCursor(0, 0);
  text->skip_hold_time = uint32_t(SkipTime());
  const uint32_t color = text->GetTextColor();

  // The names are expanded once, here: the window and the backlog show the same bytes.
  auto buffer = std::make_unique<char[]>(kMessageBytes);
  ExpandNames(std::span<char>(buffer.get(), kMessageBytes), node->ArgText(0));
  BacklogList.emplace_back(buffer.get());
  while (BacklogList.size() > kBacklogCapacity) BacklogList.pop_front();

  if (SettingsChanged & kChangedFont) ReapplyFont();
  if (SkipMode != 0)
    ShowAtOnce(color, buffer.get());
  else
    Type(color, buffer.get());
  MessageShown = 1;
  return node->next_state();
}

ScriptState* Tof(ScriptState* node) {
  if (g_message_window->visible()) RunToEnd(g_message_window->StartClose());
  MessageShown = 0;
  return node->next_state();
}

void SetOpacity(ImageObject* object, uint32_t opacity) {
  DrawParams params = object->draw_params();
  params.opacity = opacity;
  object->SetDrawParams(&params, 1);
}

ImageObject* Button(int index) { return g_message_window->buttons[index]; }

bool SkipButtonShown(int32_t page) { return !(g_game_settings.TextSkip1 && !IsPageRead(page)); }

void ShowSkipButton(int32_t page) {
  if (SkipButtonShown(page))
    Button(kSkipButton)->Show();
  else
    Button(kSkipButton)->Hide();
}

// Acts on a button; true when the wait is done.
bool Press(int button) {
  switch (button) {
    case kBacklogButton:
      g_message_window->Hide();
      ShowBacklog();
      g_message_window->Show();
      return false;
    case kSkipButton:
      if (!Button(kSkipButton)->visible()) return false;
      SkipMode = 1;
      return true;
    case kAutoButton: AutoMode = 1; return true;
    case kQuickSaveButton:
      if (QuickSave())
        plat::ShowMessageBox(g_main_window, SJIS(u8"セーブしました"), SJIS(u8"クイックセーブ"), plat::kMbOk);
      return false;
    case kQuickLoadButton:
      if (plat::ShowMessageBox(g_main_window, SJIS(u8"ロードしてもよろしいですか？"), SJIS(u8"クイックロード"),
                               plat::kMbYesNo | plat::kMbIconQuestion | plat::kMbDefButton2) == plat::kIdYes) {
        const int32_t slot = FindNewestQuickSave();
        if (slot != -1) {
          SetLoadSlot(slot);
          MenuRequest = 2;  // the next frame raises the load
        }
      }
      return false;
  }
  return false;
}

// The click wait of the page break before page `page`.
void ClickWait(int32_t page) {
  HoverTracker hover;
  int32_t hovered = -1;
  Timer blink;
  blink.Start();
  int phase = 0;
  ScopedObject<ImageObject> page_icon(new ImageObject(g_system_picture, &kPageIconSource));
  g_message_window->Adopt(page_icon.get());
  page_icon->SetPosition(752.0f, 160.0f);
  DrawParams params;
  params.flags = kDrawPerPixelWeight;
  page_icon->SetDrawParams(&params, 1);
  ShowSkipButton(page);
  Button(kQuickSaveButton)->Show();

  auto leave = [] {
    StopSoundChannel(kVoiceChannel);
    PumpFrame();
  };
  try {
    for (bool done = false; !done;) {
      PumpFrame();
      if (blink.Elapsed(kBlinkMs)) {
        blink.Start();
        if (phase == 0)
          page_icon->Hide();
        else
          page_icon->Show();
        phase = 1 - phase;
      }
      if (SettingsChanged & kChangedTextSkip1) {
        ShowSkipButton(page);
        SettingsChanged &= ~kChangedTextSkip1;
      }
      const int32_t i =
          hover.Update(g_message_window->hover_rects, kMessageButtonCount, g_input.mouse_x, g_input.mouse_y, nullptr);
      if (i != hovered) {
        if (hovered != -1) SetOpacity(Button(hovered), kUnlit);
        if (i != -1) SetOpacity(Button(i), kLit);
        hovered = i;
      }
      if (i != -1 && (g_input.pressed & kInputMouseLeft)) {
        done = Press(i);
        continue;
      }
      if (g_input.pressed & kHideBits) {
        // Hidden until the next press, which only shows the window again.
        g_message_window->Hide();
        PumpFrame();
        WaitInputRelease();
        g_message_window->Show();
      }
      if (g_input.held & kSkipKeys) {
        SkipMode = 2;
        done = true;
      } else if (g_input.pressed & kAdvanceBits) {
        done = true;
      } else if (SettingsChanged & kChangedFont) {
        ReapplyFont();
        Text()->Clear(0x00000000);
        Text()->SetCursor(0, 0);
        if (!BacklogList.empty()) ShowAtOnce(Text()->GetTextColor(), BacklogList.back().c_str());
      }
    }
  } catch (const ScriptException&) {
    leave();
    throw;
  }
  leave();
}

// Whether the page break waits for the player.
bool NeedWait(int32_t page) {
  if (SkipMode != 0) {
    if (g_game_settings.TextSkip1 && !IsPageRead(page)) {
      SkipMode = 0;
      return true;
    }
    if (SkipMode == 1) {
      if (WaitInputTimeout(100, kWaitClick | kWaitSkip) != 0) {
        SkipMode = 0;
        return true;
      }
      return false;
    }
    PumpFrame();
    if (g_input.held & kSkipKeys) {
      WaitInputTimeout(100, 0);
      return false;
    }
    SkipMode = 0;
    return true;
  }
  if (AutoMode) {
    while (IsSoundChannelPlaying(kVoiceChannel)) {
      PumpFrame();
      if (g_input.pressed & kInputMouseLeft) {
        AutoMode = 0;
        break;
      }
    }
    const uint32_t skip_hold = Text()->skip_hold_time;
    if (WaitInputTimeout(skip_hold != 0 ? 2 * skip_hold : 100, kWaitClick | kWaitSkip) & kInputMouseLeft) {
      AutoMode = 0;
      return true;
    }
    return false;
  }
  return true;
}

ScriptState* PageBreak(ScriptState* node) {
  const int32_t page = node->page;
  SetPageRead(CurrentPage);
  plat::EnableMenuItem(g_main_menu, res::kCommandSave, plat::kMfEnabled);
  if (MessageShown) {
    const bool wait = NeedWait(page);
    SetOpacity(Button(kSkipButton), SkipMode != 0 ? kLit : kUnlit);
    SetOpacity(Button(kAutoButton), AutoMode != 0 ? kLit : kUnlit);
    if (wait) ClickWait(page);
    Text()->Clear(0x00000000);
    PumpFrame();
    MessageShown = 0;
  }
  plat::EnableMenuItem(g_main_menu, res::kCommandSave, plat::kMfGrayed);
  SnapshotVariables();
  CurrentPage = page;
  return node->next_state();
}

}  // namespace

ScriptState* ExecuteMessageCommand(ScriptState* node) {
  switch (node->type) {
    case kNodeMessage: return MessageLine(node);
    case kNodeTof: return Tof(node);
    case kNodePageBreak: return PageBreak(node);
    default: return node->next_state();
  }
}
