// A menu bar worked as a desktop menu bar is: the bar's titles and the open popups with their
// places, the highlighted entry of each, and what the mouse and the keys do to them (once one
// menu is open, pointing opens the others and their submenus; Escape closes one level; F10 or
// a lone Alt gives the bar the keyboard, the arrows move, Enter chooses, and an entry's
// mnemonic ("&X" in its text) chooses it directly). The backend draws what it holds and feeds
// it the events; coordinates are those of the surface the bar is drawn on, the bar at the top.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window.h"

namespace plat {

struct Menu;

// An entry's text as shown: the '&' marks taken out ("&&" shows one '&'), and where the
// mnemonic character stands in it (a byte offset, -1 without one).
struct MenuLabel {
  std::string text;  // Shift-JIS
  int32_t mnemonic_at = -1;
  char mnemonic = 0;  // upper case
};
MenuLabel ParseMenuLabel(std::string_view cp932);

// The width in pixels of a shown text (Shift-JIS, marks taken out).
using MenuTextWidth = std::function<int32_t(std::string_view cp932)>;

// The layout's measures, in pixels.
constexpr int32_t kMenuTitlePadding = 8;     // left and right of a title on the bar
constexpr int32_t kMenuItemHeight = 20;      // an item of a popup
constexpr int32_t kMenuSeparatorHeight = 8;  // a separator of a popup
constexpr int32_t kMenuBorder = 2;           // a popup's frame
constexpr int32_t kMenuMarkColumn = 22;      // left of an item's text: the check or radio mark
constexpr int32_t kMenuArrowColumn = 28;     // right of it: a submenu's arrow

class MenuTracker {
 public:
  struct Level {
    Menu* menu = nullptr;
    int32_t highlighted = -1;        // the entry, -1 for none
    WindowRect rect;                 // the popup (level 0: the bar)
    std::vector<WindowRect> places;  // each entry's place
    std::vector<MenuLabel> labels;   // each entry's text as shown
  };

  // bar: the attached menu bar; area: the surface's size (the popups stay inside it).
  MenuTracker(Menu* bar, int32_t area_width, int32_t area_height, MenuTextWidth width);

  // The bar has the keyboard, or a popup is open.
  bool active() const { return active_; }
  // [0] the bar, then each open popup, outermost first.
  const std::vector<Level>& levels() const { return levels_; }

  // F10 or a lone Alt: the first title is highlighted, nothing opens yet.
  void FocusBar();
  // A button pressed at a point: on a title it opens that menu (or closes it when it is the
  // one open); on a popup it does nothing until the release; elsewhere it closes the menus.
  void MouseDown(int32_t x, int32_t y);
  // The button released at a point: an enabled command there is chosen (its id; 0 for none).
  uint32_t MouseUp(int32_t x, int32_t y);
  void MouseMove(int32_t x, int32_t y);
  // A key pressed while active (a virtual-key code; letters and digits as their upper-case
  // character): the command it chooses, or 0.
  uint32_t Key(uint16_t vk);
  // Leaves menu mode: nothing highlighted, nothing open.
  void Close();

 private:
  Level Build(Menu* menu, int32_t x, int32_t y, int32_t flip_right) const;
  void Open(int32_t title, bool highlight_first);
  void OpenSubmenu(size_t level, int32_t entry, bool highlight_first);
  void Truncate(size_t count);
  bool Selectable(const Level& level, int32_t entry) const;
  bool Enabled(const Level& level, int32_t entry) const;
  Menu* PopupOf(const Level& level, int32_t entry) const;
  int32_t Step(const Level& level, int32_t from, int32_t direction) const;
  uint32_t Activate(size_t level, int32_t entry);
  uint32_t Mnemonic(size_t level, char c);
  // The deepest level under the point and its entry there (-1 for its frame), or false.
  bool Hit(int32_t x, int32_t y, size_t* level, int32_t* entry) const;

  Menu* bar_;
  int32_t area_width_, area_height_;
  MenuTextWidth width_;
  std::vector<Level> levels_;
  bool active_ = false;
};

}  // namespace plat
