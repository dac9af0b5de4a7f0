// The system settings dialog: window or full screen, the graphics speed, the message window's
// colour and opacity with a preview, the message font and the two skip options, edited on a
// copy of the settings. OK keeps the copy and tells the running game what changed.
#include <algorithm>
#include <cstring>
#include <string>

#include "base/settings.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "game/settings_dialogs.h"
#include "platform/dialog.h"
#include "platform/sjis.h"
#include "platform/window.h"
#include "resources/resources.h"
#include "shell/app_state.h"

namespace {

// SystemSettingsDialog runs the dialog on a copy of the settings in SystemDialogState, whose
// address arrives with the init message and stays attached as the dialog's user data. The copy's
// colour bytes follow the trackbars as they move, while radios, checks and font are read from the
// controls only on OK. ApplyChanges then compares old with new, so it has to run before the copy
// replaces g_game_settings. Cancel just drops the copy. The trackbar array and BaseColor share one
// order: red, green, blue, alpha.
constexpr int32_t kColorTrackbars[4] = {res::kSystemRedTrackbar, res::kSystemGreenTrackbar, res::kSystemBlueTrackbar,
                                        res::kSystemAlphaTrackbar};
constexpr uint8_t kDefaultColor[4] = {32, 32, 240, 160};
constexpr int32_t kFullest = 255;
constexpr int32_t kColorPage = 16;
// FontName holds 31 bytes and its NUL.
constexpr size_t kFontNameBytes = sizeof(GameSettings::FontName) - 1;

// The fallback in two places: when the stored font is not in the list, and when OK finds nothing
// selected.
const char* DefaultFont() { return SJIS(u8"ＭＳ 明朝"); }

struct SystemDialogState {
  GameSettings copy;
};

// The vertical trackbars have their top at 255: each shows 255 - the byte.
int32_t Scrolled(uint32_t code, int32_t position, int32_t value) {
  // Only the thumb codes use position: a thumb at 55 gives 200. The others step from the current
  // value, and the limits matter because the caller narrows to a byte: a page up from 250 must
  // stop at 255, as 266 would wrap to 10.
  switch (code) {
    case plat::kTbLineUp: return std::min(value + 1, kFullest);
    case plat::kTbLineDown: return std::max(value - 1, 0);
    case plat::kTbPageUp: return std::min(value + kColorPage, kFullest);
    case plat::kTbPageDown: return std::max(value - kColorPage, 0);
    case plat::kTbThumbPosition:
    case plat::kTbThumbTrack: return kFullest - std::clamp(position, 0, kFullest);
    case plat::kTbTop: return kFullest;
    case plat::kTbBottom: return 0;
    default: return value;
  }
}

// The alpha byte is forced to full, so the preview shows the colour but not the opacity: 32, 32,
// 240 becomes 0xFF2020F0.
void FillPreview(plat::Dialog* d, const GameSettings& settings) {
  const uint8_t* c = settings.BaseColor;
  const uint32_t argb = 0xFF000000u | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
  plat::FramePixels frame = plat::ControlFrame(d, res::kSystemColorPreview);
  std::fill(frame.pixels, frame.pixels + size_t(frame.width) * size_t(frame.height), argb);
  plat::InvalidateDialog(d);
}

// Puts the thumbs where the bytes say, an alpha of 160 at position 95. Needed when the bytes
// change without a thumb moving, as at the start and for the default colour.
void ShowColor(plat::Dialog* d, const GameSettings& settings) {
  for (int i = 0; i < 4; ++i) plat::SetTrackbarPos(d, kColorTrackbars[i], kFullest - settings.BaseColor[i]);
  FillPreview(d, settings);
}

// Searches the list itself, because the names ShowFonts leaves out make its indices differ from
// those of g_font_names. The match is exact; -1 means none.
int32_t FindListString(plat::Dialog* d, int32_t id, const std::string& text) {
  for (int32_t i = 0; i < plat::ListCount(d, id); ++i)
    if (plat::ListString(d, id, i) == text) return i;
  return -1;
}

// Only the names the settings can hold are offered.
void ShowFonts(plat::Dialog* d, const GameSettings& settings) {
  for (const std::string& name : g_font_names)
    if (name.size() <= kFontNameBytes) plat::AddListString(d, res::kSystemFontCombo, name);
  int32_t chosen = FindListString(d, res::kSystemFontCombo, settings.FontName);
  // If the default is missing too, chosen stays -1 and nothing is selected; TakeChoices then
  // stores the default name.
  if (chosen < 0) chosen = FindListString(d, res::kSystemFontCombo, DefaultFont());
  plat::SetListSelection(d, res::kSystemFontCombo, chosen);
}

void Start(plat::Dialog* d, const GameSettings& s) {
  plat::CheckRadioButton(d, res::kSystemWindowRadio, res::kSystemFullScreenRadio,
                         s.FullScreen ? res::kSystemFullScreenRadio : res::kSystemWindowRadio);
  plat::CheckRadioButton(d, res::kSystemNormalDisplayRadio, res::kSystemFastDisplayRadio,
                         s.DisplaySpeed ? res::kSystemFastDisplayRadio : res::kSystemNormalDisplayRadio);
  plat::SetControlChecked(d, res::kSystemStopSkipUnreadCheck, s.TextSkip1 != 0);
  plat::SetControlChecked(d, res::kSystemEndSkipOnChoiceCheck, s.TextSkip2 != 0);
  for (int32_t trackbar : kColorTrackbars) {
    plat::SetTrackbarRange(d, trackbar, 0, kFullest);
    plat::SetTrackbarPage(d, trackbar, kColorPage);
  }
  // Comes after the ranges are set, so that positions up to 255 lie inside them.
  ShowColor(d, s);
  ShowFonts(d, s);
}

void TakeChoices(plat::Dialog* d, GameSettings& s) {
  // One radio of each pair decides: whatever is not window counts as full screen, and whatever is
  // not normal counts as fast.
  s.FullScreen = plat::IsControlChecked(d, res::kSystemWindowRadio) ? 0 : 1;
  s.DisplaySpeed = plat::IsControlChecked(d, res::kSystemNormalDisplayRadio) ? 0 : 1;
  s.TextSkip1 = plat::IsControlChecked(d, res::kSystemStopSkipUnreadCheck) ? 1 : 0;
  s.TextSkip2 = plat::IsControlChecked(d, res::kSystemEndSkipOnChoiceCheck) ? 1 : 0;
  const int32_t font = plat::ListSelection(d, res::kSystemFontCombo);
  const std::string name = font >= 0 ? plat::ListString(d, res::kSystemFontCombo, font) : DefaultFont();
  plat::CopySjisTruncated(s.FontName, sizeof s.FontName, name);
}

intptr_t SystemDialogProc(plat::Dialog* d, uint32_t message, plat::WParam wparam, plat::LParam lparam) {
  if (message == plat::kWmInitDialog) {
    // Has to precede Start, which reads the copy through this pointer. The state lives in
    // SystemSettingsDialog, which waits in RunDialog meanwhile.
    plat::SetDialogUserData(d, reinterpret_cast<void*>(lparam));
    plat::CenterDialog(d);
    Start(d, static_cast<SystemDialogState*>(plat::DialogUserData(d))->copy);
    return 1;
  }
  auto* state = static_cast<SystemDialogState*>(plat::DialogUserData(d));
  if (message == plat::kWmVScroll) {
    // The lparam is compared as a control id; its place in the array is also the index of the
    // colour byte. Other scroll bars are left unhandled.
    const int32_t* trackbar = std::find(std::begin(kColorTrackbars), std::end(kColorTrackbars), int32_t(lparam));
    if (trackbar == std::end(kColorTrackbars)) return 0;
    uint8_t& value = state->copy.BaseColor[trackbar - kColorTrackbars];
    value = uint8_t(Scrolled(plat::LowWord(wparam), int32_t(plat::HighWord(wparam)), value));
    FillPreview(d, state->copy);
    return 1;
  }
  if (message != plat::kWmCommand) return 0;
  switch (int32_t(plat::LowWord(wparam))) {
    case res::kSystemDefaultColorButton:
      // Touches only the copy, so Cancel still undoes it.
      std::memcpy(state->copy.BaseColor, kDefaultColor, sizeof kDefaultColor);
      ShowColor(d, state->copy);
      return 1;
    case plat::kIdOkButton:
      TakeChoices(d, state->copy);
      plat::EndDialog(d, 1);
      return 1;
    case plat::kIdCancelButton: plat::EndDialog(d, -1); return 1;
    default: return 0;
  }
}

// What changed reaches the display and the running game.
void ApplyChanges(const GameSettings& before, const GameSettings& after) {
  // The command toggles rather than sets, so it is right only if before.FullScreen matches the
  // real display.
  if (after.FullScreen != before.FullScreen)
    plat::SendMessage(g_main_window, plat::kWmCommand, res::kCommandToggleFullScreen, 0);
  // Flags are added with OR, so changes already noted there are kept.
  if (after.DisplaySpeed != before.DisplaySpeed) SettingsChanged |= kChangedDisplaySpeed;
  if (after.TextSkip1 != before.TextSkip1) SettingsChanged |= kChangedTextSkip1;
  if (after.TextSkip2 != before.TextSkip2) SettingsChanged |= kChangedTextSkip2;
  // All four bytes count, so a change of opacity alone is applied too. The new settings are passed
  // in because g_game_settings still holds the old ones.
  if (std::memcmp(after.BaseColor, before.BaseColor, sizeof after.BaseColor) != 0) ApplyMessageWindowColor(after);
  // The comparison ends at the NUL, so leftover bytes behind a shorter name are no change.
  if (std::strncmp(after.FontName, before.FontName, sizeof after.FontName) != 0) SettingsChanged |= kChangedFont;
}

}  // namespace

void SystemSettingsDialog() {
  // Brings the stored flag in line with the display first; a stale one would show the wrong radio
  // and make ApplyChanges toggle wrongly.
  if (g_settings_providers.display_full_screen)
    g_game_settings.FullScreen = g_settings_providers.display_full_screen() ? 1 : 0;
  SystemDialogState state{g_game_settings};
  if (plat::RunDialog(*res::FindDialogTemplate(res::kSystemDialog), g_main_window, SystemDialogProc,
                      reinterpret_cast<plat::LParam>(&state)) != 1)
    return;
  ApplyChanges(g_game_settings, state.copy);
  g_game_settings = state.copy;
}
