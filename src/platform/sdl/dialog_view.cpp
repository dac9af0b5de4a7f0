// The dialogs' controls as Dear ImGui widgets, the list windows, and the dialog loop: clicks
// and keys become the dialog actions of the platform's dialog model after each frame.
#include "platform/sdl/dialog_view.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "platform/font.h"
#include "platform/list_window.h"
#include "platform/sdl/edit_text.h"
#include "platform/sdl/gui.h"
#include "platform/sdl/main_window.h"
#include "platform/sjis.h"

namespace plat::sdl {
namespace {

// A trackbar is moved by the pointer or by the dialog's own keys, never typed into: without
// this ImGui turns a slider reached by Tab into an empty text field.
constexpr ImGuiSliderFlags kTrackbarFlags = ImGuiSliderFlags_NoInput;

// The widgets only queue their requests here, since an action run in the middle of a frame could
// change the controls DrawDialog is still walking.
std::vector<std::function<void()>>& Actions() {  // what a frame's clicks asked for
  static std::vector<std::function<void()>> actions;
  return actions;
}

// ImGui::Image only records the texture for later drawing, so each one is kept here until
// ReleaseFrameTextures.
std::vector<SDL_Texture*>& FrameTextures() {  // owner-painted frames of one frame
  static std::vector<SDL_Texture*> textures;
  return textures;
}

void Later(std::function<void()> f) { Actions().push_back(std::move(f)); }

// The queue is moved out before it runs, so an action that queues another, or runs a dialog that
// clears the queue, doesn't disturb the list being walked. What is queued meanwhile waits for the
// next call.
void RunActions() {
  auto actions = std::move(Actions());
  Actions().clear();
  for (auto& a : actions) a();
}

// Unset, empty or starting with '0' means no; any other value means yes.
bool AutoAnswer() {
  const char* env = std::getenv("QUORAL_AUTO_ANSWER");
  return env && *env && *env != '0';
}

// "削除(&D)" shows as "削除(D)"; the id keeps equal texts apart.
std::string Label(const std::string& cp932, const void* unique) {
  std::string utf8 = Cp932ToUtf8(cp932), out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    // Drops the mark and copies the byte after it unexamined, so "&&" leaves one '&'. A '&' at the
    // very end has nothing to mark and stays.
    if (utf8[i] == '&' && i + 1 < utf8.size()) ++i;
    out += utf8[i];
  }
  char id[32];
  // ImGui doesn't show a label from "##" on but still counts it in the widget's identity.
  std::snprintf(id, sizeof id, "##%p", unique);
  return out + id;
}

// Makes a new texture on each call, at four bytes a pixel, and leaves it to ReleaseFrameTextures
// to destroy. Null when SDL can't create it; the caller then draws nothing.
SDL_Texture* FrameTexture(const Control& c) {
  SDL_Renderer* r = MainWindow().renderer;
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, c.width, c.height);
  if (t) {
    SDL_UpdateTexture(t, nullptr, c.pixels.data(), c.width * 4);
    FrameTextures().push_back(t);
  }
  return t;
}

// The face and size a control asks for (a list box's rows), or null for the dialog's own.
ImFont* ControlFont(const Control& c) {
  Gui* gui = MainGui();
  if (!c.font || !gui) return nullptr;
  const LogFont* lf = FontHandleLogFont(c.font);
  // A height may be negative, so its size alone counts: -12 asks for 12 pixels. Zero, or no
  // description of the font, takes the dialog's own size.
  int size = lf && lf->height != 0 ? std::abs(lf->height) : int(kGuiFontPixels);
  return gui->Font(FontHandleFamily(c.font), size);
}

// What EditFilter needs to ask the dialog model. It lives on DrawControl's stack, which is long
// enough because ImGui calls the filter only inside InputText.
struct EditTarget {
  Dialog* dialog;
  int32_t id;
};

// Encodes the typed character as UTF-8 and lets the dialog model decide on it; ImGui keeps the
// character on 0 and drops it on 1. U+3042, for example, takes the last branch and becomes E3 81
// 82.
int EditFilter(ImGuiInputTextCallbackData* data) {
  auto* target = static_cast<EditTarget*>(data->UserData);
  ImWchar ch = data->EventChar;
  char utf8[4];
  size_t n = 0;
  if (ch < 0x80) {
    utf8[n++] = char(ch);
  } else if (ch < 0x800) {
    utf8[n++] = char(0xC0 | (ch >> 6));
    utf8[n++] = char(0x80 | (ch & 0x3F));
  } else {
    utf8[n++] = char(0xE0 | (ch >> 12));
    utf8[n++] = char(0x80 | ((ch >> 6) & 0x3F));
    utf8[n++] = char(0x80 | (ch & 0x3F));
  }
  return EditTakesCharacter(target->dialog, target->id, std::string_view(utf8, n)) ? 0 : 1;
}

// Draws one control from the model's state and queues what the user does to it. The actions
// capture the dialog and the control's id, not the reference c, because they run after this call
// has returned.
void DrawControl(Dialog* d, Control& c, ImVec2 origin) {
  if (c.removed) return;
  ImVec2 pos(origin.x + float(c.x), origin.y + float(c.y));
  ImVec2 size(float(c.width), float(c.height));
  ImGui::SetCursorScreenPos(pos);
  // The control's address keeps fixed names such as "##edit" apart between the controls of a
  // dialog.
  ImGui::PushID(&c);
  ImGui::BeginDisabled(!c.enabled);
  int32_t id = c.id;
  std::string text = Label(c.text, &c);
  switch (c.kind) {
    case ControlKind::kPushButton:
      if (ImGui::Button(text.c_str(), size)) Later([d, id] { ClickControl(d, id); });
      break;
    case ControlKind::kCheckBox: {
      // ImGui flips only this copy; the mark changes when the queued click has changed c.checked.
      bool v = c.checked;
      if (ImGui::Checkbox(text.c_str(), &v)) Later([d, id] { ClickControl(d, id); });
      break;
    }
    case ControlKind::kRadioButton:
      if (ImGui::RadioButton(text.c_str(), c.checked)) Later([d, id] { ClickControl(d, id); });
      break;
    case ControlKind::kGroupBox: {
      ImDrawList* dl = ImGui::GetWindowDrawList();
      // The frame's top edge runs half a text line down, level with the middle of the title.
      float half = ImGui::GetFontSize() / 2;
      dl->AddRect(ImVec2(pos.x, pos.y + half), ImVec2(pos.x + size.x, pos.y + size.y),
                  ImGui::GetColorU32(ImGuiCol_Border));
      ImGui::SetCursorScreenPos(ImVec2(pos.x + 6, pos.y));
      ImGui::TextUnformatted(Cp932ToUtf8(c.text).c_str());
      break;
    }
    case ControlKind::kStatic: {
      // Cuts off the id that Label added. Searching from the end keeps a "##" that belongs to the
      // text itself.
      std::string shown = text.substr(0, text.rfind("##"));
      if (c.style & kCtlCenter) {
        float w = ImGui::CalcTextSize(shown.c_str()).x;
        ImGui::SetCursorScreenPos(ImVec2(pos.x + (size.x - w) / 2, pos.y));
      }
      ImGui::TextUnformatted(shown.c_str());
      break;
    }
    case ControlKind::kFrame:
      if (SDL_Texture* t = FrameTexture(c)) ImGui::Image(reinterpret_cast<ImTextureID>(t), size);
      break;
    case ControlKind::kEdit: {
      // Built anew from the model each frame; while the field is being edited ImGui holds the text
      // itself and copies changes back here.
      std::vector<char> buf = EditTextBuffer(c.text, c.limit);
      ImGui::SetNextItemWidth(size.x);
      EditTarget target{d, id};
      if (ImGui::InputText("##edit", buf.data(), buf.size(), ImGuiInputTextFlags_CallbackCharFilter, EditFilter,
                           &target)) {
        std::string typed = Utf8ToCp932(std::string_view(buf.data()));
        // The limit counts Shift-JIS bytes, so the cut comes after the conversion and falls
        // between characters: with a limit of 5, three two-byte characters become two.
        typed.resize(SjisPrefixLength(typed, size_t(c.limit)));
        Later([d, id, typed] { SetControlText(d, id, typed); });
      }
      if (ImGui::IsItemActivated()) Later([d, id] { SetFocusedControl(d, id); });
      break;
    }
    case ControlKind::kListBox: {
      // Rows in a font of their own sit edge to edge, as a list box draws them.
      ImFont* font = ControlFont(c);
      if (font) {
        ImGui::PushFont(font);
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
      }
      if (ImGui::BeginListBox("##list", size)) {
        for (size_t i = 0; i < c.items.size(); ++i) {
          ImGui::PushID(int(i));
          int32_t index = int32_t(i);
          if (ImGui::Selectable(Cp932ToUtf8(c.items[i]).c_str(), c.selection == index,
                                ImGuiSelectableFlags_AllowDoubleClick)) {
            // The first click of a double click has already queued ChooseListItem, so the row is
            // chosen before this arrives.
            if (ImGui::IsMouseDoubleClicked(0))
              Later([d, id, index] { DoubleClickListItem(d, id, index); });
            else
              Later([d, id, index] { ChooseListItem(d, id, index); });
          }
          // A row chosen by a key scrolls into sight once; the wheel and the bar scroll freely.
          if (c.selection == index && c.shown_selection != index && !ImGui::IsItemVisible()) ImGui::SetScrollHereY();
          ImGui::PopID();
        }
        // Noted only when the list was really drawn, so a pending scroll isn't lost while the list
        // box is clipped away.
        c.shown_selection = c.selection;
        ImGui::EndListBox();
      }
      if (font) {
        ImGui::PopStyleVar();
        ImGui::PopFont();
      }
      break;
    }
    case ControlKind::kComboBox: {
      ImGui::SetNextItemWidth(size.x);
      // A selection below zero shows an empty box; any other must be a valid index into the items.
      std::string preview = c.selection >= 0 ? Cp932ToUtf8(c.items[size_t(c.selection)]) : std::string();
      if (ImGui::BeginCombo("##combo", preview.c_str())) {
        for (size_t i = 0; i < c.items.size(); ++i) {
          ImGui::PushID(int(i));
          int32_t index = int32_t(i);
          if (ImGui::Selectable(Cp932ToUtf8(c.items[i]).c_str(), c.selection == index))
            Later([d, id, index] { ChooseListItem(d, id, index); });
          ImGui::PopID();
        }
        ImGui::EndCombo();
      }
      break;
    }
    case ControlKind::kTrackbar: {
      // The two ends may be given in either order.
      int lo = std::min(c.min, c.max), hi = std::max(c.min, c.max);
      int v = c.pos;
      bool changed;
      if (c.style & kCtlVertical) {
        // A vertical trackbar has its minimum at the top; ImGui's has its maximum there.
        int shown = hi - (v - lo);
        changed = ImGui::VSliderInt("##track", size, &shown, lo, hi, "", kTrackbarFlags);
        // Mirrors the value back. In a range of 2 to 10, position 3 is shown as 10 - (3 - 2) = 9,
        // and a drag to 4 gives 10 - (4 - 2) = 8.
        v = hi - (shown - lo);
      } else {
        ImGui::SetNextItemWidth(size.x);
        changed = ImGui::SliderInt("##track", &v, lo, hi, "", kTrackbarFlags);
      }
      // This test and IsItemDeactivatedAfterEdit below ask about the last widget submitted, so no
      // other widget may come between them and the slider.
      if (ImGui::IsItemActivated()) Later([d, id] { SetFocusedControl(d, id); });
      if (changed) Later([d, id, v] { ScrollTrackbar(d, id, kTbThumbTrack, v); });
      // The position is read when the action runs, not now, so it includes a kTbThumbTrack queued
      // just before in the same frame.
      if (ImGui::IsItemDeactivatedAfterEdit())
        Later([d, id] { ScrollTrackbar(d, id, kTbThumbPosition, TrackbarPos(d, id)); });
      break;
    }
    case ControlKind::kUpDown: {
      ImVec2 half(size.x, size.y / 2);
      if (ImGui::ArrowButton("##up", ImGuiDir_Up)) Later([d, id] { SpinUpDown(d, id, 1); });
      ImGui::SetCursorScreenPos(ImVec2(pos.x, pos.y + half.y));
      if (ImGui::ArrowButton("##down", ImGuiDir_Down)) Later([d, id] { SpinUpDown(d, id, -1); });
      break;
    }
  }
  ImGui::EndDisabled();
  ImGui::PopID();
}

// Places the dialog below the menu bar and makes the window taller by its title bar, since the
// controls' coordinates start under the title: a height of 200 with a 19 pixel title gives 219.
// Without interactive the controls are drawn but take no input.
void DrawDialog(Dialog* d, bool interactive) {
  int top = MainWindow().client_top;
  float title = ImGui::GetFrameHeight();
  ImGui::SetNextWindowPos(ImVec2(float(d->x), float(top + d->y)));
  ImGui::SetNextWindowSize(ImVec2(float(d->width), float(d->height) + title));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  bool open = true;
  // The dialog's address keeps two open dialogs with the same caption from becoming one ImGui
  // window.
  std::string caption = Cp932ToUtf8(d->caption) + "##" + std::to_string(reinterpret_cast<uintptr_t>(d));
  // ImGui draws a close button only when given a pointer, and clears open when it is clicked.
  ImGui::Begin(caption.c_str(), (d->tmpl->style & kDsSysMenu) ? &open : nullptr,
               ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar);
  ImGui::BeginDisabled(!interactive);
  ImVec2 origin = ImGui::GetWindowPos();
  origin.y += title;
  for (Control& c : d->controls) DrawControl(d, c, origin);
  ImGui::EndDisabled();
  ImGui::End();
  ImGui::PopStyleVar();
  if (!open) Later([d] { CloseDialogBox(d); });
}

// The list windows (the debug variable window) float over the game's window.
void DrawListWindows() {
  for (const ListWindowView& w : OpenListWindows()) {
    // Applied only on first use, so the user can move and resize the window afterwards.
    ImGui::SetNextWindowPos(ImVec2(float(w.x), float(w.y)), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(float(w.width), float(w.height)), ImGuiCond_FirstUseEver);
    // The address of the rows identifies the window, so they must stay where they are for it to
    // keep its place.
    ImGui::Begin(Label(w.caption, w.rows).c_str(), nullptr, ImGuiWindowFlags_NoCollapse);
    for (const std::string& row : *w.rows) ImGui::TextUnformatted(Cp932ToUtf8(row).c_str());
    ImGui::End();
  }
}

void Paint(Dialog* d) {
  if (!d->paint_due) return;
  // Cleared before the message is sent, so a paint requested by the handler stays due for the next
  // frame.
  d->paint_due = false;
  SendToDialog(d, kWmPaint, 0, 0);
}

}  // namespace

// Outermost first; the last is the one being worked. RunDialogView adds its dialog and takes it
// off again in the loop's leave callback.
std::vector<Dialog*>& OpenDialogs() {
  static std::vector<Dialog*> dialogs;
  return dialogs;
}

// Must cover the texts DrawDialogs will show, and run before the frame starts. A text added to the
// drawing needs its place here too.
void NeedDialogTexts(Gui& gui, const std::vector<Dialog*>& dialogs) {
  for (Dialog* d : dialogs) {
    gui.NeedCp932(d->caption);
    for (const Control& c : d->controls) {
      if (c.removed) continue;
      ControlFont(c);  // a face asked for joins the fonts before the frame
      gui.NeedCp932(c.text);
      for (const std::string& item : c.items) gui.NeedCp932(item);
    }
  }
  for (const ListWindowView& w : OpenListWindows()) {
    gui.NeedCp932(w.caption);
    for (const std::string& row : *w.rows) gui.NeedCp932(row);
  }
}

// With three dialogs open only index 2 can take input, and none can when innermost_takes_input is
// false.
void DrawDialogs(const std::vector<Dialog*>& dialogs, bool innermost_takes_input) {
  for (size_t i = 0; i < dialogs.size(); ++i) DrawDialog(dialogs[i], innermost_takes_input && i + 1 == dialogs.size());
  DrawListWindows();
}

// Call this only after the frame has been rendered, because ImGui's draw data still refers to the
// textures until then.
void ReleaseFrameTextures() {
  for (SDL_Texture* t : FrameTextures()) SDL_DestroyTexture(t);
  FrameTextures().clear();
}

void RunDialogView(Dialog* d) {
  if (d->owner && !MainWindow().renderer) d->owner = nullptr;
  auto& dialogs = OpenDialogs();
  if (!MainGui() || AutoAnswer()) {
    // Nothing to show it on, or an unattended run: draw a few frames when there is a
    // window, then answer as Escape would.
    if (MainGui()) {
      dialogs.push_back(d);
      int frames = 3;
      ModalLoop loop;
      loop.takes_dialog_input = true;  // drawn as it is worked, though nobody works it
      loop.first_frames = frames;
      loop.event = [](const SDL_Event&, int, int) { return 0; };
      loop.prepare = [d] { Paint(d); };
      loop.after_frame = [d, &frames] {
        // Clicks are thrown away rather than run, so stray input can't alter an unattended dialog.
        Actions().clear();
        --frames;
        if (DialogFrameHook hook = CurrentDialogFrameHook()) hook(d);
      };
      // Stops after three frames, or sooner if the dialog ends by itself, for instance through the
      // hook.
      loop.done = [d, &frames] { return d->ended || frames <= 0; };
      loop.give_way = [] {};
      loop.leave = [&dialogs] { dialogs.pop_back(); };
      RunModalLoop(loop);
    }
    std::fprintf(stderr, "[dialog] %d %s -> cancel\n", d->tmpl->id, Cp932ToUtf8(d->caption).c_str());
    CloseDialogBox(d);
    EndDialog(d, -1);
    return;
  }
  dialogs.push_back(d);
  ModalLoop loop;
  loop.takes_dialog_input = true;
  loop.first_frames = 2;  // ImGui's widgets settle in their second frame
  loop.event = [d](const SDL_Event& e, int, int) {
    // Closing the main window while a dialog is up closes the dialog, after the frame like other
    // actions.
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) Later([d] { CloseDialogBox(d); });
    if (e.type == SDL_KEYDOWN) {
      WParam vk = VirtualKeyOf(e.key.keysym.sym);
      bool typing = ImGui::GetIO().WantTextInput;
      // Enter and Escape reach the dialog even from a text field; the paging and arrow keys don't,
      // because there they move the caret.
      if (vk == kVkReturn || vk == kVkEscape || (!typing && vk >= kVkPrior && vk <= kVkDown))
        Later([d, vk] { PressDialogKey(d, uint16_t(vk)); });
    }
    return 2;  // ImGui's widgets show a change one frame after the input
  };
  loop.prepare = [d] { Paint(d); };
  // Runs once the frame's widgets are finished, when the controls may change again.
  loop.after_frame = [] { RunActions(); };
  loop.done = [d] { return d->ended; };
  loop.give_way = [d] {
    CloseDialogBox(d);
    // A dialog may refuse to end on a close request; ending it here with -1 makes done true.
    if (!d->ended) EndDialog(d, -1);
  };
  loop.leave = [&dialogs] { dialogs.pop_back(); };
  RunModalLoop(loop);
  // Leftover actions still hold d, which the caller may free after this returns.
  Actions().clear();
}

}  // namespace plat::sdl
