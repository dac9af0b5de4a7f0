// The system settings dialog opened from the menu: what it shows of the settings, the colour
// trackbars with their preview, the fonts it offers, and what OK changes and signals.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "base/settings.h"
#include "draw/screen_objects.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/message_window.h"
#include "pixel/dib_surface.h"
#include "platform/dialog.h"
#include "platform/sjis.h"
#include "resources/resource_ids.h"
#include "shell/app_state.h"
#include "shell/frame_step.h"
#include "support/game/harness.h"

namespace {

// The order of the bytes in BaseColor: red, green, blue, opacity. Lists of positions and lists of
// colours can so be compared entry by entry.
constexpr int32_t kColorTrackbars[4] = {res::kSystemRedTrackbar, res::kSystemGreenTrackbar, res::kSystemBlueTrackbar,
                                        res::kSystemAlphaTrackbar};

// Gives positions, not colour values: each is 255 minus its value, so a blue of 240 reads as 15.
std::vector<int32_t> ColorTrackbars(plat::Dialog* d) {
  std::vector<int32_t> positions;
  for (int32_t id : kColorTrackbars) positions.push_back(plat::TrackbarPos(d, id));
  return positions;
}

// The preview's colour, when the whole frame holds one.
uint32_t Preview(plat::Dialog* d) {
  plat::FramePixels f = plat::ControlFrame(d, res::kSystemColorPreview);
  // The 0 returned here and for a mixed frame cannot pass for a colour, since the previews
  // expected below all have 0xFF in the top byte.
  if (!f.pixels || f.width * f.height == 0) return 0;
  for (int32_t i = 1; i < f.width * f.height; ++i)
    if (f.pixels[i] != f.pixels[0]) return 0;
  return f.pixels[0];
}

// The two pointers are taken as a range, so this copies the four bytes: red, green, blue, opacity.
std::vector<uint8_t> Color(const GameSettings& s) { return {s.BaseColor, s.BaseColor + 4}; }

void Ok(plat::Dialog* d) { plat::ClickControl(d, plat::kIdOkButton); }

// Asks the display itself, which can differ from the FullScreen setting.
bool FullScreenNow() { return g_settings_providers.display_full_screen(); }

class SystemDialogTest : public support::GameTest {
 protected:
  // The answer and the menu command are prepared first and PumpFrame carries them out. The dialog
  // has closed when this returns, so the settings can be read at once, and a test may open it
  // several times in one run.
  void Open(std::function<void(plat::Dialog*)> actions) {
    person.AnswersDialog(res::kSystemDialog, std::move(actions));
    person.ChoosesMenuCommand(res::kCommandSystemSettings);
    PumpFrame();
  }
};

// Opens the dialog on settings that differ from the starting ones, notes every control and leaves
// with Escape. The settings must come out as they went in, but for FullScreen, which follows the
// display.
TEST_F(SystemDialogTest, ShowsTheSettingsWithTheDisplaysOwnMode) {
  std::vector<bool> marks;
  std::vector<int32_t> trackbars;
  uint32_t preview = 0;
  std::vector<std::string> fonts;
  int32_t selected = -2;
  GameSettings after;
  int code = RunInGame([&] {
    GameSettings& s = g_game_settings;
    s.FullScreen = 1;  // the display is in a window: that is what the dialog shows and keeps
    s.DisplaySpeed = 1;
    s.TextSkip1 = 0;
    s.TextSkip2 = 1;
    // The last of the four fonts offered, so its index 3 cannot be mistaken for a first entry
    // selected by default.
    std::strcpy(s.FontName, SJIS(u8"IPA明朝"));
    Open([&](plat::Dialog* d) {
      // Two pairs of radios come first, window or full screen and normal or fast, then the two
      // check boxes, each with a mark of its own.
      for (int32_t id :
           {res::kSystemWindowRadio, res::kSystemFullScreenRadio, res::kSystemNormalDisplayRadio,
            res::kSystemFastDisplayRadio, res::kSystemStopSkipUnreadCheck, res::kSystemEndSkipOnChoiceCheck})
        marks.push_back(plat::IsControlChecked(d, id));
      trackbars = ColorTrackbars(d);
      preview = Preview(d);
      for (int32_t i = 0; i < plat::ListCount(d, res::kSystemFontCombo); ++i)
        fonts.push_back(plat::ListString(d, res::kSystemFontCombo, i));
      selected = plat::ListSelection(d, res::kSystemFontCombo);
      plat::PressDialogKey(d, plat::kVkEscape);
    });
    after = g_game_settings;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(marks, (std::vector<bool>{true, false, false, true, false, true}));
  EXPECT_EQ(trackbars, (std::vector<int32_t>{191, 191, 15, 95}));  // 255 - 64, 64, 240, 160
  // 64, 64 and 240 in hex. The top byte is 0xFF and not the opacity of 160, so the preview shows
  // the colour without its opacity.
  EXPECT_EQ(preview, 0xFF4040F0u);
  const std::vector<std::string> fixed_pitch = {SJIS(u8"ＭＳ ゴシック"), SJIS(u8"ＭＳ 明朝"), SJIS(u8"IPAゴシック"),
                                                SJIS(u8"IPA明朝")};
  EXPECT_EQ(fonts, fixed_pitch);
  EXPECT_EQ(selected, 3);
  // Even Escape does not bring the 1 back.
  EXPECT_EQ(after.FullScreen, 0);
  EXPECT_EQ(after.DisplaySpeed, 1);
  EXPECT_EQ(after.TextSkip1, 0);
  // Correcting FullScreen to the display's mode is not signalled as a change.
  EXPECT_EQ(SettingsChanged, 0u);
}

// One movement of the red trackbar. A line is 1 and a page 16, so from 64 PageUp gives 80 and the
// Next key 48.
struct ColorCase {
  const char* what;
  uint8_t red_before;
  uint32_t code;  // scroll code, or a key with kKey
  // Counts from the top of the trackbar as the control does, so a thumb at 55 means a red of 255 -
  // 55 = 200.
  int32_t position;
  uint8_t red_after;
};
void PrintTo(const ColorCase& c, std::ostream* os) { *os << c.what; }

// Lies above the 16 bits of a key code and is masked off before the key is pressed.
constexpr uint32_t kKey = 0x10000;

// The top of a trackbar is 255: up adds, down takes away.
const ColorCase kColorCases[] = {
    {"LineUp", 64, plat::kTbLineUp, 0, 65},
    {"LineUpStopsAt255", 255, plat::kTbLineUp, 0, 255},
    {"LineDown", 64, plat::kTbLineDown, 0, 63},
    {"LineDownStopsAtZero", 0, plat::kTbLineDown, 0, 0},
    {"PageUp", 64, plat::kTbPageUp, 0, 80},
    {"PageUpStopsAt255", 250, plat::kTbPageUp, 0, 255},
    {"PageDownStopsAtZero", 10, plat::kTbPageDown, 0, 0},
    {"ThumbTrack", 64, plat::kTbThumbTrack, 55, 200},
    {"ThumbPosition", 64, plat::kTbThumbPosition, 255, 0},
    {"Top", 64, plat::kTbTop, 0, 255},
    {"Bottom", 64, plat::kTbBottom, 0, 0},
    {"EndTrackKeepsIt", 64, plat::kTbEndTrack, 0, 64},
    {"UpKey", 64, kKey | plat::kVkUp, 0, 65},
    {"HomeKey", 64, kKey | plat::kVkHome, 0, 255},
    {"NextKey", 64, kKey | plat::kVkNext, 0, 48},
};

class SystemDialogColorTest : public SystemDialogTest, public ::testing::WithParamInterface<ColorCase> {};

// Only red is moved. Green, blue and opacity must keep 64, 240 and 160, so a trackbar that changes
// another's byte is caught too.
TEST_P(SystemDialogColorTest, TrackbarsChangeTheColorAndItsPreview) {
  const ColorCase& c = GetParam();
  uint32_t preview = 0;
  int32_t position = -1;
  std::vector<uint8_t> color;
  int code = RunInGame([&] {
    // Has to be set before the dialog opens, because the thumb and the preview start from it.
    g_game_settings.BaseColor[0] = c.red_before;
    Open([&](plat::Dialog* d) {
      if (c.code & kKey) {
        plat::SetFocusedControl(d, res::kSystemRedTrackbar);
        plat::PressDialogKey(d, uint16_t(c.code & 0xFFFF));
      } else {
        plat::ScrollTrackbar(d, res::kSystemRedTrackbar, c.code, c.position);
      }
      // The preview and the thumb belong to the open dialog, so they are read before OK; the
      // colour in the settings is read after it.
      preview = Preview(d);
      position = plat::TrackbarPos(d, res::kSystemRedTrackbar);
      plat::ClickControl(d, plat::kIdOkButton);
    });
    color = Color(g_game_settings);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(color, (std::vector<uint8_t>{c.red_after, 64, 240, 160}));
  // Red goes into bits 16 to 23: a red of 200 is 0xC8 and gives 0xFFC840F0.
  EXPECT_EQ(preview, 0xFF0040F0u | uint32_t(c.red_after) << 16);
  EXPECT_EQ(position, 255 - c.red_after) << "the thumb stands where the colour is";
  // A new colour sets no bit, unlike a new font or display speed.
  EXPECT_EQ(SettingsChanged, 0u);
}

INSTANTIATE_TEST_SUITE_P(Codes, SystemDialogColorTest, ::testing::ValuesIn(kColorCases),
                         [](const auto& info) { return std::string(info.param.what); });

// The message window's frame pixel in the part of the SYSTEM picture that is white.
uint32_t FramePixel(GameMessageWindow* window) {
  // Takes the pixel at column 400 of row 100, at four bytes a pixel. Where the picture is white
  // the tint comes out as the base colour itself, so the result can be compared with it directly.
  uint32_t pixel = 0;
  std::memcpy(&pixel, window->frame->view().Row(100) + 4 * 400, 4);
  return pixel;
}

// Three visits in one run: OK with nothing changed, the default colour, then the opacity alone.
// What the window shows is read after each.
TEST_F(SystemDialogTest, DefaultGivesTheGamesOwnColorAndTheMessageWindowTakesIt) {
  std::vector<int32_t> trackbars;
  uint32_t preview = 0, unchanged = 0, tinted = 0, opacity = 0, alpha_only = 0;
  std::vector<uint8_t> color;
  int code = RunInGame([&] {
    // The scoped object owns the window; the global only points to it.
    ScopedObject<GameMessageWindow> window(new GameMessageWindow(800, 200, 24, 40, 44, 16));
    g_message_window = window.get();
    // A mark that any repainting would wipe out, so finding it after the first OK shows the frame
    // was left alone.
    window->frame->FillRect(nullptr, 0xFF123456u);
    Open(Ok);  // the colour stays: the window is not painted again
    unchanged = FramePixel(window.get());
    Open([&](plat::Dialog* d) {
      // Moves the opacity to 255 first, so that the button has to put back 160 along with the
      // colour.
      plat::ScrollTrackbar(d, res::kSystemAlphaTrackbar, plat::kTbTop);
      plat::ClickControl(d, res::kSystemDefaultColorButton);
      trackbars = ColorTrackbars(d);
      preview = Preview(d);
      Ok(d);
    });
    tinted = FramePixel(window.get());
    // The opacity is kept with the frame's draw parameters and not in its pixels, whose top byte
    // stays 0xFF.
    opacity = window->frame->draw_params().opacity;
    color = Color(g_game_settings);
    // A change of the opacity alone reaches the window too.
    Open([](plat::Dialog* d) {
      // One line down takes the 160 to 159. The colour is the same, so only a comparison that
      // includes the fourth byte notices the change.
      plat::ScrollTrackbar(d, res::kSystemAlphaTrackbar, plat::kTbLineDown);
      Ok(d);
    });
    alpha_only = window->frame->draw_params().opacity;
    // Cleared before the scoped object destroys the window at the end of the block, or the global
    // would point to freed memory.
    g_message_window = nullptr;
  });
  EXPECT_EQ(code, 0);
  // 255 - 32 = 223 for red and green, 255 - 240 = 15 for blue, 255 - 160 = 95 for the opacity.
  EXPECT_EQ(trackbars, (std::vector<int32_t>{223, 223, 15, 95}));
  EXPECT_EQ(preview, 0xFF2020F0u);
  EXPECT_EQ(color, (std::vector<uint8_t>{32, 32, 240, 160}));
  EXPECT_EQ(unchanged, 0xFF123456u);
  EXPECT_EQ(tinted, 0xFF2020F0u);
  EXPECT_EQ(opacity, 160u);
  EXPECT_EQ(alpha_only, 159u);
}

// One visit that starts from the fresh settings; the actions must close the dialog themselves.
struct ChangeCase {
  const char* what;
  std::function<void(plat::Dialog*)> actions;
  // Also decides which values the test expects in the settings, so each row states its outcome
  // just once.
  uint32_t changed;  // the bits of SettingsChanged afterwards
  bool full_screen;
};
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.what; }

const ChangeCase kChangeCases[] = {
    {"NothingChanged", Ok, 0, false},
    {"FontOnly",
     [](plat::Dialog* d) {
       // Entry 0 is another font than the one the settings start with, so choosing it is a real
       // change.
       plat::ChooseListItem(d, res::kSystemFontCombo, 0);
       Ok(d);
     },
     kChangedFont, false},
    {"DisplaySpeed",
     [](plat::Dialog* d) {
       plat::ClickControl(d, res::kSystemFastDisplayRadio);
       Ok(d);
     },
     kChangedDisplaySpeed, false},
    {"BothSkipOptions",
     [](plat::Dialog* d) {
       // A click turns a check box over. Both options start at 1, so both end at 0 and each sets
       // its own bit.
       plat::ClickControl(d, res::kSystemStopSkipUnreadCheck);
       plat::ClickControl(d, res::kSystemEndSkipOnChoiceCheck);
       Ok(d);
     },
     kChangedTextSkip1 | kChangedTextSkip2, false},
    // The switch itself is the main window's command, as Alt+Enter gives it.
    {"FullScreen",
     [](plat::Dialog* d) {
       plat::ClickControl(d, res::kSystemFullScreenRadio);
       Ok(d);
     },
     0, true},
    {"CancelKeepsEverything",
     [](plat::Dialog* d) {
       // Touches the mode, speed, font and colour before Escape, so that a value written to the
       // settings before OK would be seen.
       plat::ClickControl(d, res::kSystemFullScreenRadio);
       plat::ClickControl(d, res::kSystemFastDisplayRadio);
       plat::ChooseListItem(d, res::kSystemFontCombo, 0);
       plat::ClickControl(d, res::kSystemDefaultColorButton);
       plat::PressDialogKey(d, plat::kVkEscape);
     },
     0, false},
};

class SystemDialogChangeTest : public SystemDialogTest, public ::testing::WithParamInterface<ChangeCase> {};

// Derives the expected settings from the row's bits: a bit that is set means the changed value, a
// clear one the starting value. Full screen has its own flag, because its row changes the mode
// while no bit is set.
TEST_P(SystemDialogChangeTest, OkKeepsTheCopyAndSignalsWhatChanged) {
  const ChangeCase& c = GetParam();
  bool full_screen = false;
  GameSettings after;
  int code = RunInGame([&] {
    Open(c.actions);
    // Read along with the setting, as OK has to bring the display and FullScreen to the same mode.
    full_screen = FullScreenNow();
    after = g_game_settings;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(SettingsChanged, c.changed);
  EXPECT_EQ(full_screen, c.full_screen);
  EXPECT_EQ(after.FullScreen, c.full_screen ? 1 : 0);
  EXPECT_EQ(after.DisplaySpeed, (c.changed & kChangedDisplaySpeed) ? 1 : 0);
  EXPECT_EQ(after.TextSkip1, (c.changed & kChangedTextSkip1) ? 0 : 1);
  EXPECT_EQ(after.TextSkip2, (c.changed & kChangedTextSkip2) ? 0 : 1);
  EXPECT_STREQ(after.FontName, (c.changed & kChangedFont) ? SJIS(u8"ＭＳ ゴシック") : SJIS(u8"ＭＳ 明朝"));
  // No row keeps a new colour. In the cancelled one the default button had been clicked, which
  // would leave 32, 32, 240 had it reached the settings.
  EXPECT_EQ(Color(after), (std::vector<uint8_t>{64, 64, 240, 160}));
}

INSTANTIATE_TEST_SUITE_P(Changes, SystemDialogChangeTest, ::testing::ValuesIn(kChangeCases),
                         [](const auto& info) { return std::string(info.param.what); });

// The kanji takes two bytes in Shift-JIS, so 29 letters and it make 31 bytes, and 30 letters make
// 32, one more than the longest name that is offered.
TEST_F(SystemDialogTest, OffersOnlyFontNamesTheSettingsCanHold) {
  const std::string fits = std::string(29, 'A') + SJIS(u8"字");  // 31 bytes
  const std::string too_long = std::string(30, 'B') + SJIS(u8"字");
  std::vector<std::string> fonts;
  int32_t selected = -2;
  std::string chosen;
  int code = RunInGame([&] {
    // The name that is too long comes first, so leaving it out moves the others up: the last name
    // is entry 2 here but entry 1 in the combo box.
    g_font_names = {too_long, SJIS(u8"IPAゴシック"), fits};
    std::strcpy(g_game_settings.FontName, SJIS(u8"ＭＳ 明朝"));  // not offered: nothing is selected
    Open([&](plat::Dialog* d) {
      for (int32_t i = 0; i < plat::ListCount(d, res::kSystemFontCombo); ++i)
        fonts.push_back(plat::ListString(d, res::kSystemFontCombo, i));
      selected = plat::ListSelection(d, res::kSystemFontCombo);
      // Shows that OK takes the name from the combo box's own entry; the same index in
      // g_font_names would give the wrong font.
      plat::ChooseListItem(d, res::kSystemFontCombo, 1);
      Ok(d);
    });
    chosen = g_game_settings.FontName;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(fonts, (std::vector<std::string>{SJIS(u8"IPAゴシック"), fits}));
  EXPECT_EQ(selected, -1);
  EXPECT_EQ(chosen, fits);
  EXPECT_EQ(SettingsChanged, kChangedFont);
}

// Neither the font in the settings nor the default one is offered, so nothing is selected at OK.
// The default name is stored even though the list lacks it, and this counts as a font change
// because the name differs from the old one.
TEST_F(SystemDialogTest, NoFontChosenGivesTheDefaultName) {
  std::string chosen;
  int code = RunInGame([&] {
    g_font_names = {SJIS(u8"IPAゴシック")};
    std::strcpy(g_game_settings.FontName, SJIS(u8"IPA明朝"));
    Open(Ok);
    chosen = g_game_settings.FontName;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(chosen, SJIS(u8"ＭＳ 明朝"));
  EXPECT_EQ(SettingsChanged, kChangedFont);
}

// The default name stands second in the list, so a selection of 1 shows it was looked up by name
// and not simply taken as the first entry.
TEST_F(SystemDialogTest, AFontNotOfferedSelectsTheDefaultNameWhenThatIsOffered) {
  int32_t selected = -2;
  std::string chosen;
  int code = RunInGame([&] {
    g_font_names = {SJIS(u8"IPAゴシック"), SJIS(u8"ＭＳ 明朝")};
    std::strcpy(g_game_settings.FontName, SJIS(u8"IPA明朝"));
    Open([&](plat::Dialog* d) {
      selected = plat::ListSelection(d, res::kSystemFontCombo);
      // OK without a choice by the user stores the font selected in its place, so the old name is
      // gone from the settings.
      Ok(d);
    });
    chosen = g_game_settings.FontName;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(chosen, SJIS(u8"ＭＳ 明朝"));
}

}  // namespace
