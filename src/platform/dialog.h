// Modal dialogs built from templates and run with a dialog procedure. The procedure gets
// kWmInitDialog (lparam: the caller's value), kWmCommand (low word of wparam the control id,
// high word the notification code), kWmHScroll / kWmVScroll from trackbars and up-down
// controls (low word the scroll code, high word the position of the thumb codes; lparam the
// control id) and kWmPaint (draw the owner-painted frames); it answers nonzero when it
// handled the message. Control texts are Shift-JIS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window.h"

namespace plat {

struct Dialog;
struct FontHandle;
using DialogProc = intptr_t (*)(Dialog* dialog, uint32_t message, WParam wparam, LParam lparam);

enum class ControlKind : uint8_t {
  kPushButton,
  kCheckBox,
  kRadioButton,
  kGroupBox,
  kStatic,
  kFrame,  // an owner-painted static: the procedure draws its pixels
  kEdit,
  kListBox,
  kComboBox,  // drop-down list
  kTrackbar,
  kUpDown,
};

enum ControlStyle : uint32_t {
  kCtlDefault = 0x1,    // the default push button (Enter)
  kCtlGroup = 0x2,      // starts a group of radio buttons
  kCtlAuto = 0x4,       // check box and radio button change their own mark
  kCtlNotify = 0x8,     // list box: selection and double-click notifications
  kCtlNumber = 0x10,    // edit: digits only
  kCtlCenter = 0x20,    // static: centred text
  kCtlVertical = 0x40,  // trackbar
  kCtlNoTicks = 0x80,   // trackbar
  kCtlAutoHScroll = 0x100,
  kCtlVScroll = 0x200,
  kCtlSetBuddyInt = 0x400,  // up-down: writes its position into the buddy edit
};

enum DialogStyle : uint32_t {
  kDsPopup = 0x1,
  kDsCaption = 0x2,
  kDsModalFrame = 0x4,
  kDsSysMenu = 0x8,
  kDsCenter = 0x10,
};

struct ControlTemplate {
  ControlKind kind;
  int32_t id;  // -1 for statics nobody addresses
  const char8_t* text;
  uint32_t style;
  int16_t x, y, width, height;  // dialog units
  int32_t buddy = 0;            // up-down: the edit it drives
};

struct DialogTemplate {
  int32_t id;
  const char8_t* caption;
  int16_t x, y, width, height;  // dialog units
  uint32_t style;
  const char8_t* font_name;
  int32_t font_points;
  const ControlTemplate* controls;
  size_t control_count;
};

// One dialog unit is kDialogUnitPixels pixels both ways (the largest dialog, 363 x 241
// units, then fits the 800 x 600 client area).
constexpr int32_t kDialogUnitPixels = 2;

// Standard ids and notification codes.
enum : int32_t { kIdOkButton = 1, kIdCancelButton = 2 };
enum Notification : uint32_t {
  kBnClicked = 0,
  kEnSetFocus = 0x100,
  kEnKillFocus = 0x200,
  kEnChange = 0x300,
  kLbnSelChange = 1,
  kLbnDblClk = 2,
  kCbnSelChange = 1,
};
enum ScrollCode : uint32_t {
  kTbLineUp = 0,
  kTbLineDown = 1,
  kTbPageUp = 2,
  kTbPageDown = 3,
  kTbThumbPosition = 4,
  kTbThumbTrack = 5,
  kTbTop = 6,
  kTbBottom = 7,
  kTbEndTrack = 8,
};
constexpr int32_t kListError = -1;

// Runs the dialog modally and answers what EndDialog was given. Messages posted meanwhile
// stay queued until it ends.
intptr_t RunDialog(const DialogTemplate& tmpl, Window* owner, DialogProc proc, LParam init_param);
void EndDialog(Dialog* dialog, intptr_t result);

int32_t DialogTemplateId(Dialog* dialog);
Window* DialogOwner(Dialog* dialog);
void SetDialogUserData(Dialog* dialog, void* data);
void* DialogUserData(Dialog* dialog);
void SetDialogCaption(Dialog* dialog, std::string_view caption_cp932);
std::string DialogCaption(Dialog* dialog);
void CenterDialog(Dialog* dialog);      // over the main window's client area (or the desktop)
void InvalidateDialog(Dialog* dialog);  // kWmPaint comes again

bool HasControl(Dialog* dialog, int32_t id);
void SetControlText(Dialog* dialog, int32_t id, std::string_view text_cp932);
std::string ControlText(Dialog* dialog, int32_t id);
// Reads the text as an unsigned decimal number; ok is false when it is none.
uint32_t ControlInt(Dialog* dialog, int32_t id, bool* ok);
void SetControlInt(Dialog* dialog, int32_t id, uint32_t value);
void EnableControl(Dialog* dialog, int32_t id, bool enabled);
bool IsControlEnabled(Dialog* dialog, int32_t id);
void RemoveControl(Dialog* dialog, int32_t id);
void SetControlChecked(Dialog* dialog, int32_t id, bool checked);
bool IsControlChecked(Dialog* dialog, int32_t id);
void CheckRadioButton(Dialog* dialog, int32_t first, int32_t last, int32_t checked);
int32_t FocusedControl(Dialog* dialog);  // 0 when none
void SetFocusedControl(Dialog* dialog, int32_t id);

// The font a control draws its text in (a list box's rows): a font of font.h that the caller
// keeps until the dialog has ended; null: the dialog's own font.
void SetControlFont(Dialog* dialog, int32_t id, FontHandle* font);
FontHandle* ControlFont(Dialog* dialog, int32_t id);

// Edit: a limit in Shift-JIS bytes (a double-byte character counts two and is never split).
void SetEditLimit(Dialog* dialog, int32_t id, int32_t bytes);
// Whether the edit takes one more typed character (UTF-8): it must have a Shift-JIS form, be
// a digit for kCtlNumber, and fit the limit. The real backend filters what is typed with it.
bool EditTakesCharacter(Dialog* dialog, int32_t id, std::string_view utf8_char);

// List box and combo box.
int32_t AddListString(Dialog* dialog, int32_t id, std::string_view text_cp932);
void ClearList(Dialog* dialog, int32_t id);
int32_t ListCount(Dialog* dialog, int32_t id);
std::string ListString(Dialog* dialog, int32_t id, int32_t index);
void SetListSelection(Dialog* dialog, int32_t id, int32_t index);  // -1: none
int32_t ListSelection(Dialog* dialog, int32_t id);

// Trackbar and up-down.
void SetTrackbarRange(Dialog* dialog, int32_t id, int32_t min, int32_t max);
void SetTrackbarPage(Dialog* dialog, int32_t id, int32_t page);
void SetTrackbarPos(Dialog* dialog, int32_t id, int32_t pos);
int32_t TrackbarPos(Dialog* dialog, int32_t id);
void SetUpDownRange(Dialog* dialog, int32_t id, int32_t low, int32_t high);

// Owner-painted frame: its pixels (0xAARRGGBB, width x height of the control in pixels).
struct FramePixels {
  uint32_t* pixels = nullptr;
  int32_t width = 0, height = 0;
};
FramePixels ControlFrame(Dialog* dialog, int32_t id);

// What a person does to a control, with the notifications a real control sends. Both
// backends use these; a test script calls them through the headless backend.
void ClickControl(Dialog* dialog, int32_t id);
void DoubleClickListItem(Dialog* dialog, int32_t id, int32_t index);
void ChooseListItem(Dialog* dialog, int32_t id, int32_t index);
// Types text at the end; characters beyond the limit (or not digits, for kCtlNumber) are
// refused, as the control refuses them. Answers the bytes taken.
size_t TypeIntoEdit(Dialog* dialog, int32_t id, std::string_view text_cp932);
void EraseEdit(Dialog* dialog, int32_t id);
// Scroll code on a trackbar (moves it, then notifies; key and page codes end with
// kTbEndTrack); pos is used by the thumb codes.
void ScrollTrackbar(Dialog* dialog, int32_t id, uint32_t code, int32_t pos = 0);
void SpinUpDown(Dialog* dialog, int32_t id, int32_t delta);
void PressDialogKey(Dialog* dialog, uint16_t vk);  // Enter, Escape, and trackbar and list box keys
void CloseDialogBox(Dialog* dialog);               // the caption's close box

}  // namespace plat
