// Drawing the menu bar and the open menus a tracker holds.
#include "platform/sdl/menu_bar.h"

#include <imgui.h>

#include <cmath>
#include <string>

#include "platform/sdl/gui.h"
#include "platform/sjis.h"
#include "platform/window_internal.h"

namespace plat::sdl {
namespace {

// Draws the menu bar and the open popups from the state a MenuTracker holds, and measures label
// text. Rectangles, parsed labels and the highlighted index come ready from the tracker's levels,
// where level 0 is the bar and the later ones are open menus. The bar goes on the GUI's background
// list and the menus on its foreground list, so GUI windows lie between the two. NeedMenuTexts has
// to come before measuring or drawing.
const ImU32 kBarColour = IM_COL32(236, 236, 236, 255);
const ImU32 kMenuColour = IM_COL32(248, 248, 248, 255);
const ImU32 kFrameColour = IM_COL32(128, 128, 128, 255);
const ImU32 kTextColour = IM_COL32(0, 0, 0, 255);
const ImU32 kGreyColour = IM_COL32(150, 150, 150, 255);
const ImU32 kHighlightColour = IM_COL32(50, 100, 200, 255);
const ImU32 kHighlightTextColour = IM_COL32(255, 255, 255, 255);

// Measuring and drawing share this one font, so widths match what is shown; the atlas must already
// hold a font.
ImFont* Font() { return ImGui::GetIO().Fonts->Fonts[0]; }

// The end pointer is passed explicitly, so the view need not be null-terminated.
float Width(std::string_view utf8) {
  return Font()->CalcTextSizeA(kGuiFontPixels, FLT_MAX, 0, utf8.data(), utf8.data() + utf8.size()).x;
}

// Asks for the parsed label, the text that is drawn, and descends into submenus; a menu that
// contained itself would never finish.
void NeedAll(Gui& gui, Menu* menu) {
  for (const MenuEntry& e : menu->entries) {
    gui.NeedCp932(ParseMenuLabel(e.text).text);
    if (e.popup) NeedAll(gui, e.popup);
  }
}

// A label's text at (x, y), its mnemonic underlined.
void Label(ImDrawList* list, const MenuLabel& label, float x, float y, ImU32 colour) {
  std::string utf8 = Cp932ToUtf8(label.text);
  list->AddText(Font(), kGuiFontPixels, ImVec2(x, y), colour, utf8.c_str());
  if (label.mnemonic_at < 0) return;
  // mnemonic_at is a byte offset into the Shift-JIS text, so the prefix is cut before it is
  // converted and measured.
  float left = x + Width(Cp932ToUtf8(std::string_view(label.text).substr(0, size_t(label.mnemonic_at))));
  // Measured as one unconverted byte, which fits ASCII letters, the same in both encodings.
  float width = Width(std::string(1, label.text[size_t(label.mnemonic_at)]));
  float under = std::floor(y + kGuiFontPixels);
  list->AddRectFilled(ImVec2(std::floor(left), under), ImVec2(std::floor(left + width), under + 1), colour);
}

ImVec2 TopLeft(const WindowRect& r) { return ImVec2(float(r.left), float(r.top)); }
ImVec2 BottomRight(const WindowRect& r) { return ImVec2(float(r.right), float(r.bottom)); }

void DrawPopup(ImDrawList* list, const MenuTracker::Level& level) {
  list->AddRectFilled(TopLeft(level.rect), BottomRight(level.rect), kMenuColour);
  list->AddRect(TopLeft(level.rect), BottomRight(level.rect), kFrameColour);
  // places, labels and the menu's entries run in parallel, one index for all three.
  for (size_t i = 0; i < level.places.size(); ++i) {
    const MenuEntry& e = level.menu->entries[i];
    const WindowRect& p = level.places[i];
    float mid = float(p.top + p.bottom) / 2;
    if (e.flags & kMfSeparator) {
      float line = std::floor(mid);
      list->AddRectFilled(ImVec2(float(p.left + 4), line), ImVec2(float(p.right - 4), line + 1), kFrameColour);
      continue;
    }
    bool grey = (e.flags & (kMfGrayed | kMfDisabled)) != 0;
    bool lit = int32_t(i) == level.highlighted;
    if (lit) list->AddRectFilled(TopLeft(p), BottomRight(p), kHighlightColour);
    // Grey wins over lit: a disabled item under the highlight gets the blue bar but keeps grey
    // text.
    ImU32 colour = grey ? kGreyColour : lit ? kHighlightTextColour : kTextColour;
    float text_y = mid - kGuiFontPixels / 2;
    Label(list, level.labels[i], float(p.left + kMenuMarkColumn), text_y, colour);
    float mark = float(p.left) + kMenuMarkColumn / 2.0f;
    // The radio flag only picks the shape of the mark; without kMfChecked nothing is drawn.
    if ((e.flags & kMfChecked) && (e.flags & kMfRadio)) {
      list->AddCircleFilled(ImVec2(mark, mid), 3.5f, colour);
    } else if (e.flags & kMfChecked) {
      ImVec2 tick[] = {ImVec2(mark - 4, mid), ImVec2(mark - 1, mid + 3), ImVec2(mark + 4, mid - 4)};
      list->AddPolyline(tick, 3, colour, 0, 2.0f);
    }
    if (e.popup) {
      float x = float(p.right) - kMenuArrowColumn / 2.0f;
      list->AddTriangleFilled(ImVec2(x - 2, mid - 4), ImVec2(x - 2, mid + 4), ImVec2(x + 2, mid), colour);
    }
  }
}

}  // namespace

void NeedMenuTexts(Gui& gui, Menu* bar) { NeedAll(gui, bar); }

// Rounds to the nearest pixel: 41.5 becomes 42, 41.4 becomes 41.
int32_t MenuTextWidth(std::string_view cp932) { return int32_t(Width(Cp932ToUtf8(cp932)) + 0.5f); }

void DrawMenuBar(const MenuTracker& tracker) {
  const std::vector<MenuTracker::Level>& levels = tracker.levels();
  const MenuTracker::Level& bar = levels[0];
  ImDrawList* back = ImGui::GetBackgroundDrawList();
  back->AddRectFilled(TopLeft(bar.rect), BottomRight(bar.rect), kBarColour);
  for (size_t i = 0; i < bar.places.size(); ++i) {
    const WindowRect& p = bar.places[i];
    // A highlighted index left in the bar level shows only while the tracker is active.
    bool lit = tracker.active() && int32_t(i) == bar.highlighted;
    if (lit) back->AddRectFilled(TopLeft(p), BottomRight(p), kHighlightColour);
    Label(back, bar.labels[i], float(p.left + kMenuTitlePadding), float(p.top + p.bottom) / 2 - kGuiFontPixels / 2,
          lit ? kHighlightTextColour : kTextColour);
  }
  ImDrawList* front = ImGui::GetForegroundDrawList();
  // Parents come first, so a submenu covers its parent where they overlap.
  for (size_t l = 1; l < levels.size(); ++l) DrawPopup(front, levels[l]);
}

}  // namespace plat::sdl
