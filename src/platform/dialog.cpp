// Dialogs built from templates: the control model, its operations, and the notifications a
// person's actions produce. The backends only show the model and turn input into actions.
#include <algorithm>
#include <charconv>

#include "platform/call_log.h"
#include "platform/sjis.h"
#include "platform/window_internal.h"

namespace plat {
namespace {

// Keeps a modal dialog as plain data, a Dialog with a vector of Controls, and turns actions on it
// into messages to the dialog procedure. RunDialog builds that data on its stack, sends
// kWmInitDialog and hands it to the backend until the dialog ends. Setters change the data
// directly and notify just for edit text and focus, while the action functions from ClickControl
// down notify as user input does. Messages pass through SendToDialog, which drops them once the
// dialog has ended. The procedure can change the data during a message, so the action functions
// look a control up again afterwards.
std::string Text(const char8_t* utf8) { return utf8 ? Utf8ToCp932(std::u8string_view(utf8)) : std::string(); }

// The lparam carries the control id again, not a window handle.
void Notify(Dialog* d, const Control& c, uint32_t code) {
  SendToDialog(d, kWmCommand, MakeWParam(uint32_t(c.id), code), LParam(c.id));
}

// The new focus is stored before either notification, so a procedure that asks FocusedControl
// during kEnKillFocus already sees the new id. Each control is looked up just before its message,
// because the first message may remove the second control.
void MoveFocus(Dialog* d, int32_t id) {
  if (d->focus == id) return;
  int32_t old = d->focus;
  d->focus = id;
  if (Control* c = FindControl(d, old); c && c->kind == ControlKind::kEdit) Notify(d, *c, kEnKillFocus);
  if (Control* c = FindControl(d, id); c && c->kind == ControlKind::kEdit) Notify(d, *c, kEnSetFocus);
}

// A range may be given backwards, but std::clamp needs its bounds in order. With min 100 and max
// 0, a value of 120 becomes 100.
int32_t Clamp(const Control& c, int32_t v) { return std::clamp(v, std::min(c.min, c.max), std::max(c.min, c.max)); }

}  // namespace

// Ids 0 and -1 stand for no control and find nothing, even if a template uses them. With duplicate
// ids the first control not removed wins. RemoveControl just marks the entry, so it does not move
// the others or upset pointers to them.
Control* FindControl(Dialog* d, int32_t id) {
  if (!d || id == -1 || id == 0) return nullptr;
  for (Control& c : d->controls)
    if (c.id == id && !c.removed) return &c;
  return nullptr;
}

// Returns 0 without calling the procedure when the dialog is null or has ended, so callers can
// send several messages in a row without checking in between.
intptr_t SendToDialog(Dialog* d, uint32_t message, WParam wparam, LParam lparam) {
  if (!d || d->ended) return 0;
  return d->proc(d, message, wparam, lparam);
}

// The Dialog lives on this stack frame and keeps a pointer to tmpl, so the template must outlive
// the call and no Dialog pointer may be used after it returns.
intptr_t RunDialog(const DialogTemplate& tmpl, Window* owner, DialogProc proc, LParam init_param) {
  Dialog d;
  d.tmpl = &tmpl;
  d.owner = IsWindow(owner) ? owner : nullptr;
  d.proc = proc;
  d.caption = Text(tmpl.caption);
  d.width = tmpl.width * kDialogUnitPixels;
  d.height = tmpl.height * kDialogUnitPixels;
  d.x = tmpl.x * kDialogUnitPixels;
  d.y = tmpl.y * kDialogUnitPixels;
  for (size_t i = 0; i < tmpl.control_count; ++i) {
    const ControlTemplate& t = tmpl.controls[i];
    Control c;
    c.kind = t.kind;
    c.id = t.id;
    c.style = t.style;
    c.x = t.x * kDialogUnitPixels;
    c.y = t.y * kDialogUnitPixels;
    c.width = t.width * kDialogUnitPixels;
    c.height = t.height * kDialogUnitPixels;
    c.text = Text(t.text);
    c.buddy = t.buddy;
    // A frame starts as opaque light grey, one word per pixel. A frame of 10 x 5 units becomes 20
    // x 10 pixels, so it gets 200 words.
    if (c.kind == ControlKind::kFrame) c.pixels.assign(size_t(c.width) * size_t(c.height), 0xFFF0F0F0u);
    d.controls.push_back(std::move(c));
  }
  if (tmpl.style & kDsCenter) CenterDialog(&d);
  LogCall("dialog", "open " + std::to_string(tmpl.id) + " '" + Cp932ToUtf8(d.caption) + "'");
  // The first control that takes the focus has it unless the procedure sets it.
  for (Control& c : d.controls) {
    // Set directly rather than through MoveFocus, so the initial focus sends no kEnSetFocus before
    // kWmInitDialog.
    if (c.kind != ControlKind::kStatic && c.kind != ControlKind::kGroupBox && c.kind != ControlKind::kFrame &&
        c.id > 0) {
      d.focus = c.id;
      break;
    }
  }
  SendToDialog(&d, kWmInitDialog, 0, init_param);
  // The procedure may call EndDialog while handling kWmInitDialog; the backend is then not run at
  // all.
  if (!d.ended) WindowBackend().run_dialog(&d);
  LogCall("dialog", "end " + std::to_string(tmpl.id) + " -> " + std::to_string(d.result));
  return d.result;
}

// Marks the dialog and returns to the caller; the backend has to leave its loop before RunDialog
// can return the result. The first call wins, and later ones cannot change the result.
void EndDialog(Dialog* d, intptr_t result) {
  if (!d || d->ended) return;
  d->ended = true;
  d->result = result;
}

int32_t DialogTemplateId(Dialog* d) { return d ? d->tmpl->id : 0; }
Window* DialogOwner(Dialog* d) { return d ? d->owner : nullptr; }
// Stores the bare pointer; the dialog code does not free it.
void SetDialogUserData(Dialog* d, void* data) {
  if (d) d->user_data = data;
}
void* DialogUserData(Dialog* d) { return d ? d->user_data : nullptr; }
void SetDialogCaption(Dialog* d, std::string_view caption) {
  if (d) d->caption = std::string(caption);
}
std::string DialogCaption(Dialog* d) { return d ? d->caption : std::string(); }

// Works in pixels. A dialog of 726 x 482 in an 800 x 600 area lands at (37, 59); one larger than
// the area gets a negative origin.
void CenterDialog(Dialog* d) {
  if (!d) return;
  // Dialogs show inside the main window's client area while there is one.
  int32_t w = kClientWidth, h = kClientHeight;
  if (!d->owner && !MainWindowHandle()) {
    WindowRect desk = DesktopRect();
    w = desk.right - desk.left;
    h = desk.bottom - desk.top;
  }
  d->x = (w - d->width) / 2;
  d->y = (h - d->height) / 2;
}

void InvalidateDialog(Dialog* d) {
  if (d) d->paint_due = true;
}

bool HasControl(Dialog* d, int32_t id) { return FindControl(d, id) != nullptr; }

// An edit sends kEnChange even when the new text equals the old, so a procedure that sets the same
// edit while handling that message calls itself again. The edit limit and kCtlNumber are not
// applied here.
void SetControlText(Dialog* d, int32_t id, std::string_view text) {
  if (Control* c = FindControl(d, id)) {
    c->text = std::string(text);
    if (c->kind == ControlKind::kEdit) Notify(d, *c, kEnChange);
  }
}

std::string ControlText(Dialog* d, int32_t id) {
  Control* c = FindControl(d, id);
  return c ? c->text : std::string();
}

// Spaces around the number are accepted, but a sign, other characters or a value above 32 bits
// make it fail with 0. "  42 " gives 42, while "-5", "12a" and "4294967296" fail.
uint32_t ControlInt(Dialog* d, int32_t id, bool* ok) {
  std::string text = ControlText(d, id);
  size_t begin = text.find_first_not_of(' ');
  uint32_t value = 0;
  bool good = false;
  if (begin != std::string::npos) {
    auto r = std::from_chars(text.data() + begin, text.data() + text.size(), value);
    good = r.ec == std::errc() && text.find_first_not_of(' ', size_t(r.ptr - text.data())) == std::string::npos;
  }
  if (ok) *ok = good;
  return good ? value : 0;
}

void SetControlInt(Dialog* d, int32_t id, uint32_t value) { SetControlText(d, id, std::to_string(value)); }

void EnableControl(Dialog* d, int32_t id, bool enabled) {
  if (Control* c = FindControl(d, id)) c->enabled = enabled;
}
bool IsControlEnabled(Dialog* d, int32_t id) {
  Control* c = FindControl(d, id);
  return c && c->enabled;
}
// The entry stays in the vector, hidden from FindControl. If it had the focus, the focus becomes 0
// without a kEnKillFocus.
void RemoveControl(Dialog* d, int32_t id) {
  if (Control* c = FindControl(d, id)) {
    c->removed = true;
    if (d->focus == id) d->focus = 0;
  }
}
void SetControlChecked(Dialog* d, int32_t id, bool checked) {
  if (Control* c = FindControl(d, id)) c->checked = checked;
}
bool IsControlChecked(Dialog* d, int32_t id) {
  Control* c = FindControl(d, id);
  return c && c->checked;
}
// Both ends of the id range are included and ids without a control are skipped. A checked id
// outside the range clears the whole range. No notification is sent.
void CheckRadioButton(Dialog* d, int32_t first, int32_t last, int32_t checked) {
  for (int32_t id = first; id <= last; ++id) SetControlChecked(d, id, id == checked);
}

int32_t FocusedControl(Dialog* d) { return d ? d->focus : 0; }
// Id 0 clears the focus; an id that finds no control leaves it unchanged.
void SetFocusedControl(Dialog* d, int32_t id) {
  if (d && (id == 0 || FindControl(d, id))) MoveFocus(d, id);
}

void SetControlFont(Dialog* d, int32_t id, FontHandle* font) {
  if (Control* c = FindControl(d, id)) c->font = font;
}
FontHandle* ControlFont(Dialog* d, int32_t id) {
  Control* c = FindControl(d, id);
  return c ? c->font : nullptr;
}

// Zero or a negative limit selects 30000 bytes.
void SetEditLimit(Dialog* d, int32_t id, int32_t bytes) {
  if (Control* c = FindControl(d, id)) c->limit = bytes > 0 ? bytes : 30000;
}

// Answers without changing the text, so the caller still has to insert the character.
bool EditTakesCharacter(Dialog* d, int32_t id, std::string_view utf8_char) {
  Control* c = FindControl(d, id);
  if (!c || c->kind != ControlKind::kEdit || utf8_char.empty()) return false;
  std::string cp932 = Utf8ToCp932(utf8_char);
  // The conversion marks what it cannot convert with '?'.
  if (cp932.find('?') != std::string::npos && utf8_char.find('?') == std::string_view::npos) return false;
  bool digit = cp932.size() == 1 && cp932[0] >= '0' && cp932[0] <= '9';
  if ((c->style & kCtlNumber) && !digit) return false;
  // Counted in converted bytes: with a limit of 5 and 4 bytes present, a two-byte character needs
  // 6 and is refused.
  return c->text.size() + cp932.size() <= size_t(c->limit);
}

// Returns the zero-based index of the new row, which is appended without sorting.
int32_t AddListString(Dialog* d, int32_t id, std::string_view text) {
  Control* c = FindControl(d, id);
  if (!c) return kListError;
  c->items.emplace_back(text);
  return int32_t(c->items.size() - 1);
}
void ClearList(Dialog* d, int32_t id) {
  if (Control* c = FindControl(d, id)) {
    c->items.clear();
    c->selection = -1;
  }
}
int32_t ListCount(Dialog* d, int32_t id) {
  Control* c = FindControl(d, id);
  return c ? int32_t(c->items.size()) : kListError;
}
std::string ListString(Dialog* d, int32_t id, int32_t index) {
  Control* c = FindControl(d, id);
  if (!c || index < 0 || size_t(index) >= c->items.size()) return {};
  return c->items[size_t(index)];
}
// An index outside the list clears the selection. Unlike ChooseListItem, this sends no
// notification and leaves the focus alone.
void SetListSelection(Dialog* d, int32_t id, int32_t index) {
  if (Control* c = FindControl(d, id)) c->selection = (index >= 0 && size_t(index) < c->items.size()) ? index : -1;
}
// The answer -1 means either no selection or no such control, since kListError has the same value.
int32_t ListSelection(Dialog* d, int32_t id) {
  Control* c = FindControl(d, id);
  return c ? c->selection : kListError;
}

// The position is clamped again so that it stays inside the new range.
void SetTrackbarRange(Dialog* d, int32_t id, int32_t min, int32_t max) {
  if (Control* c = FindControl(d, id)) {
    c->min = min;
    c->max = max;
    c->pos = Clamp(*c, c->pos);
  }
}
void SetTrackbarPage(Dialog* d, int32_t id, int32_t page) {
  if (Control* c = FindControl(d, id)) c->page = page;
}
void SetTrackbarPos(Dialog* d, int32_t id, int32_t pos) {
  if (Control* c = FindControl(d, id)) c->pos = Clamp(*c, pos);
}
int32_t TrackbarPos(Dialog* d, int32_t id) {
  Control* c = FindControl(d, id);
  return c ? c->pos : 0;
}
// Low may exceed high; SpinUpDown then reverses its direction. The stored position is left as it
// is.
void SetUpDownRange(Dialog* d, int32_t id, int32_t low, int32_t high) {
  if (Control* c = FindControl(d, id)) {
    c->min = low;
    c->max = high;
  }
}

// The pointer leads straight into the control's own pixels, so drawing changes the dialog and the
// pointer must not outlive it. Controls of other kinds give an empty result.
FramePixels ControlFrame(Dialog* d, int32_t id) {
  Control* c = FindControl(d, id);
  if (!c || c->kind != ControlKind::kFrame) return {};
  return {c->pixels.data(), c->width, c->height};
}

// The mark changes first, then the focus, then kBnClicked goes out, so the procedure reads the new
// mark when the command arrives.
void ClickControl(Dialog* d, int32_t id) {
  Control* c = FindControl(d, id);
  if (!c || !c->enabled || d->ended) return;
  switch (c->kind) {
    case ControlKind::kPushButton: break;
    case ControlKind::kCheckBox:
      if (c->style & kCtlAuto) c->checked = !c->checked;
      break;
    case ControlKind::kRadioButton:
      if (c->style & kCtlAuto) {
        // The other automatic radio buttons of its group lose the mark.
        // A group is a run of radio buttons that starts at one marked kCtlGroup.
        auto& cs = d->controls;
        // The search grows from the clicked button in both directions. With radio buttons at 3, 4
        // and 5 and kCtlGroup on 3, a click on 4 gives begin 3 and end 6.
        size_t at = size_t(c - cs.data()), begin = at, end = at + 1;
        while (begin > 0 && !(cs[begin].style & kCtlGroup) && cs[begin - 1].kind == ControlKind::kRadioButton) --begin;
        while (end < cs.size() && !(cs[end].style & kCtlGroup) && cs[end].kind == ControlKind::kRadioButton) ++end;
        // Buttons in the run without kCtlAuto keep their mark, as the procedure manages those
        // itself.
        for (size_t i = begin; i < end; ++i)
          if (d->controls[i].kind == ControlKind::kRadioButton && (d->controls[i].style & kCtlAuto))
            d->controls[i].checked = (i == at);
      }
      break;
    default: return;  // nothing else answers a click with a command
  }
  MoveFocus(d, id);
  // Looked up again because the focus notifications may have removed the control.
  if (FindControl(d, id)) Notify(d, *FindControl(d, id), kBnClicked);
}

// Choosing the row that is already selected moves the focus but sends no selection message.
void ChooseListItem(Dialog* d, int32_t id, int32_t index) {
  Control* c = FindControl(d, id);
  if (!c || !c->enabled || index < 0 || size_t(index) >= c->items.size()) return;
  MoveFocus(d, id);
  c = FindControl(d, id);
  if (!c || c->selection == index) return;
  c->selection = index;
  // The selection is stored before the message, so ListSelection gives the new row inside the
  // handler. A combo box notifies without needing kCtlNotify.
  if (c->kind == ControlKind::kComboBox || (c->style & kCtlNotify)) Notify(d, *c, kLbnSelChange);
}

// A double click first selects the row, so kLbnSelChange comes before kLbnDblClk when the
// selection changes. The handler may move the selection or remove the control, hence the second
// lookup and the comparison.
void DoubleClickListItem(Dialog* d, int32_t id, int32_t index) {
  ChooseListItem(d, id, index);
  Control* c = FindControl(d, id);
  if (c && c->kind == ControlKind::kListBox && (c->style & kCtlNotify) && c->selection == index)
    Notify(d, *c, kLbnDblClk);
}

// Works one Shift-JIS character at a time and sends kEnChange for each one taken, not once for the
// whole text.
size_t TypeIntoEdit(Dialog* d, int32_t id, std::string_view text) {
  Control* c = FindControl(d, id);
  if (!c || c->kind != ControlKind::kEdit || !c->enabled) return 0;
  MoveFocus(d, id);
  size_t taken = 0;
  for (size_t i = 0; i < text.size();) {
    size_t n = SjisTextCharLength(text, i);
    // The previous kEnChange may have removed the edit or ended the dialog, so both are checked on
    // each round.
    c = FindControl(d, id);
    if (!c || d->ended) break;
    bool digit = n == 1 && text[i] >= '0' && text[i] <= '9';
    // A refused character does not stop the rest. With a limit of 3 and "ab" present, a two-byte
    // character is skipped but a following "c" still fits, giving 1 byte taken.
    if (((c->style & kCtlNumber) && !digit) || c->text.size() + n > size_t(c->limit)) {
      i += n;  // refused, as the control beeps and goes on
      continue;
    }
    c->text.append(text.substr(i, n));
    taken += n;
    i += n;
    Notify(d, *c, kEnChange);
  }
  return taken;
}

// An edit that is already empty keeps the focus where it is and sends no kEnChange.
void EraseEdit(Dialog* d, int32_t id) {
  Control* c = FindControl(d, id);
  if (!c || c->kind != ControlKind::kEdit || c->text.empty()) return;
  MoveFocus(d, id);
  if ((c = FindControl(d, id))) {
    c->text.clear();
    Notify(d, *c, kEnChange);
  }
}

// The position is updated before the message, so the procedure can read it with TrackbarPos. From
// 95 with a page of 10 and a maximum of 100, kTbPageDown stops at 100.
void ScrollTrackbar(Dialog* d, int32_t id, uint32_t code, int32_t pos) {
  Control* c = FindControl(d, id);
  if (!c || c->kind != ControlKind::kTrackbar || !c->enabled) return;
  MoveFocus(d, id);
  if (!(c = FindControl(d, id))) return;
  switch (code) {
    case kTbLineUp: c->pos = Clamp(*c, c->pos - 1); break;
    case kTbLineDown: c->pos = Clamp(*c, c->pos + 1); break;
    case kTbPageUp: c->pos = Clamp(*c, c->pos - c->page); break;
    case kTbPageDown: c->pos = Clamp(*c, c->pos + c->page); break;
    case kTbThumbPosition:
    case kTbThumbTrack: c->pos = Clamp(*c, pos); break;
    case kTbTop: c->pos = std::min(c->min, c->max); break;
    case kTbBottom: c->pos = std::max(c->min, c->max); break;
    default: break;
  }
  uint32_t message = (c->style & kCtlVertical) ? kWmVScroll : kWmHScroll;
  // Just the thumb codes carry the position in the high word; for the others it is 0.
  bool thumb = code == kTbThumbPosition || code == kTbThumbTrack;
  SendToDialog(d, message, MakeWParam(code, thumb ? uint32_t(c->pos) : 0u), LParam(id));
  // A kTbThumbTrack is one step of a drag still going on, so no end follows it; kTbEndTrack itself
  // must not be sent twice.
  if (code != kTbThumbTrack && code != kTbEndTrack) SendToDialog(d, message, MakeWParam(kTbEndTrack, 0), LParam(id));
}

void SpinUpDown(Dialog* d, int32_t id, int32_t delta) {
  Control* c = FindControl(d, id);
  if (!c || c->kind != ControlKind::kUpDown || !c->enabled) return;
  bool ok = false;
  // Starts from the buddy's text rather than the stored position, so a number typed by hand is the
  // base for the step. Unreadable text counts as the lower end: in a range of 1 to 99, one step up
  // then gives 2.
  int32_t value = int32_t(ControlInt(d, c->buddy, &ok));
  if (!ok) value = std::min(c->min, c->max);
  // A positive delta moves towards max even in a reversed range: from 5 with min 10 and max 1, a
  // delta of 1 gives 4.
  int32_t step = c->max >= c->min ? delta : -delta;
  value = Clamp(*c, value + step);
  c->pos = value;
  // Writing the buddy sends its kEnChange before the kWmVScroll below.
  if ((c->style & kCtlSetBuddyInt) && FindControl(d, c->buddy)) SetControlInt(d, c->buddy, uint32_t(value));
  SendToDialog(d, kWmVScroll, MakeWParam(kTbThumbPosition, uint32_t(value)), LParam(id));
}

// The focused trackbar or list box gets the key first; keys it does not use go on to the Escape
// and Enter handling.
void PressDialogKey(Dialog* d, uint16_t vk) {
  if (!d || d->ended) return;
  Control* focus = FindControl(d, d->focus);
  if (focus && focus->kind == ControlKind::kTrackbar) {
    switch (vk) {
      case kVkLeft:
      case kVkUp: ScrollTrackbar(d, focus->id, kTbLineUp); return;
      case kVkRight:
      case kVkDown: ScrollTrackbar(d, focus->id, kTbLineDown); return;
      case kVkPrior: ScrollTrackbar(d, focus->id, kTbPageUp); return;
      case kVkNext: ScrollTrackbar(d, focus->id, kTbPageDown); return;
      case kVkHome: ScrollTrackbar(d, focus->id, kTbTop); return;
      case kVkEnd: ScrollTrackbar(d, focus->id, kTbBottom); return;
      default: break;
    }
  }
  // An empty list is passed over, so last is at least 0 and each index computed below is a valid
  // row.
  if (focus && focus->kind == ControlKind::kListBox && !focus->items.empty()) {
    // Up and Down move the selection a row (the first row when there is none), Home and End
    // to the first and the last.
    const int32_t last = int32_t(focus->items.size()) - 1, at = focus->selection;
    switch (vk) {
      case kVkUp: ChooseListItem(d, focus->id, at < 0 ? 0 : std::max(at - 1, 0)); return;
      // Without a selection at is -1, so at + 1 picks row 0.
      case kVkDown: ChooseListItem(d, focus->id, std::min(at + 1, last)); return;
      case kVkHome: ChooseListItem(d, focus->id, 0); return;
      case kVkEnd: ChooseListItem(d, focus->id, last); return;
      default: break;
    }
  }
  if (vk == kVkEscape) {
    // Sent whether or not the dialog has a cancel button, with lparam 0 rather than a control id.
    SendToDialog(d, kWmCommand, MakeWParam(kIdCancelButton, kBnClicked), 0);
  } else if (vk == kVkReturn) {
    // A focused push button is pressed; otherwise the default button, else OK.
    int32_t id = kIdOkButton;
    if (focus && focus->kind == ControlKind::kPushButton) {
      id = focus->id;
    } else {
      // If several buttons carry kCtlDefault, the last one in template order is used.
      for (Control& c : d->controls)
        if (!c.removed && c.kind == ControlKind::kPushButton && (c.style & kCtlDefault)) id = c.id;
    }
    Control* button = FindControl(d, id);
    // A disabled button swallows Enter. When no button has the id, the command is still sent, so a
    // dialog without an OK button can answer Enter.
    if (button && !button->enabled) return;
    SendToDialog(d, kWmCommand, MakeWParam(uint32_t(id), kBnClicked), LParam(id));
  }
}

// Sends the same command as Escape; the dialog stays open unless the procedure answers it with
// EndDialog.
void CloseDialogBox(Dialog* d) { SendToDialog(d, kWmCommand, MakeWParam(kIdCancelButton, kBnClicked), 0); }

}  // namespace plat
