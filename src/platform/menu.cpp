// The menu model, the bar's attachment to the main window, and accelerator translation.
#include <algorithm>
#include <functional>

#include "platform/call_log.h"
#include "platform/sjis.h"
#include "platform/window_internal.h"

namespace plat {
namespace {

// Builds and edits menu trees and turns key messages into commands. Each live menu, bar or popup,
// is registered in the list behind Menus(), and the public functions check handles against it
// through IsMenu before following them. Menus own the popups appended to them, so destroying a bar
// takes its whole tree along. A bar and its window point at each other, and SetMenu is where both
// links change together.
std::vector<Menu*>& Menus() {
  static std::vector<Menu*> menus;
  return menus;
}

Menu* NewMenu(bool bar) {
  auto* m = new Menu;
  m->is_bar = bar;
  Menus().push_back(m);
  return m;
}

// The item with the command id, searched depth first.
MenuEntry* FindItem(Menu* menu, uint32_t id) {
  if (!IsMenu(menu)) return nullptr;
  for (MenuEntry& e : menu->entries) {
    // A popup is entered but never matched by its own id. When several items share an id, the
    // first in depth-first order wins.
    if (e.popup) {
      if (MenuEntry* found = FindItem(e.popup, id)) return found;
    } else if (!(e.flags & kMfSeparator) && e.id == id) {
      return &e;
    }
  }
  return nullptr;
}

// The menu that holds the item, for radio groups.
Menu* OwnerOf(Menu* menu, uint32_t id) {
  for (MenuEntry& e : menu->entries) {
    if (e.popup) {
      if (Menu* found = OwnerOf(e.popup, id)) return found;
    } else if (!(e.flags & kMfSeparator) && e.id == id) {
      return menu;
    }
  }
  return nullptr;
}

}  // namespace

Menu* CreateMenuBar() { return NewMenu(true); }
Menu* CreatePopupMenu() { return NewMenu(false); }

Menu* LoadMenu(const MenuTemplate& tmpl) {
  Menu* bar = CreateMenuBar();
  std::vector<Menu*> stack{bar};  // the open popup at each depth
  for (size_t i = 0; i < tmpl.count; ++i) {
    const MenuTemplateItem& item = tmpl.items[i];
    size_t depth = size_t(std::max(item.depth, 0));
    // The depth may be at most one more than that of the last popup opened. After a popup at depth
    // 0 the stack holds two menus, so depth 1 is accepted and depth 2 is skipped.
    if (depth >= stack.size()) continue;  // a damaged table: skip what has no parent
    // Cutting the stack closes deeper popups. With bar, A and B on it, an item of depth 1 shrinks
    // it to bar and A, and the item goes into A.
    stack.resize(depth + 1);
    Menu* parent = stack.back();
    if (item.flags & kMfPopup) {
      Menu* popup = CreatePopupMenu();
      AppendPopup(parent, popup, Utf8ToCp932(item.text));
      stack.push_back(popup);
    } else if (item.flags & kMfSeparator) {
      AppendSeparator(parent);
    } else {
      AppendMenuItem(parent, item.id, Utf8ToCp932(item.text), item.flags);
    }
  }
  return bar;
}

void DestroyMenu(Menu* menu) {
  // Also ends the recursion, since plain items and separators pass a null popup here.
  if (!IsMenu(menu)) return;
  // The window must drop its pointer before the menu is freed.
  if (menu->window) SetMenu(menu->window, nullptr);
  for (MenuEntry& e : menu->entries) DestroyMenu(e.popup);
  auto& ms = Menus();
  // The position is looked up only now because destroying the popups has shifted the list.
  ms.erase(std::find(ms.begin(), ms.end(), menu));
  delete menu;
}

bool IsMenu(Menu* menu) {
  if (!menu) return false;
  auto& ms = Menus();
  return std::find(ms.begin(), ms.end(), menu) != ms.end();
}

bool AppendMenuItem(Menu* menu, uint32_t id, std::string_view text, uint32_t flags) {
  if (!IsMenu(menu)) return false;
  // Only state bits are kept, so an item cannot pass itself off as a popup or separator, whose
  // kind bits decide how the other functions treat an entry.
  menu->entries.push_back({flags & (kMfGrayed | kMfDisabled | kMfChecked), id, std::string(text), nullptr});
  return true;
}

bool AppendPopup(Menu* menu, Menu* popup, std::string_view text) {
  if (!IsMenu(menu) || !IsMenu(popup)) return false;
  menu->entries.push_back({kMfPopup, 0, std::string(text), popup});
  return true;
}

bool AppendSeparator(Menu* menu) {
  if (!IsMenu(menu)) return false;
  menu->entries.push_back({kMfSeparator, 0, {}, nullptr});
  return true;
}

bool DeleteMenuAt(Menu* menu, int32_t position) {
  if (!IsMenu(menu) || position < 0 || size_t(position) >= menu->entries.size()) return false;
  Menu* popup = menu->entries[size_t(position)].popup;
  // The entry goes first, so the menu never holds a pointer to a destroyed popup.
  menu->entries.erase(menu->entries.begin() + position);
  DestroyMenu(popup);
  if (menu->window) PresentClient(menu->window);
  return true;
}

int32_t MenuItemCount(Menu* menu) { return IsMenu(menu) ? int32_t(menu->entries.size()) : -1; }

Menu* SubMenu(Menu* menu, int32_t position) {
  if (!IsMenu(menu) || position < 0 || size_t(position) >= menu->entries.size()) return nullptr;
  return menu->entries[size_t(position)].popup;
}

uint32_t MenuItemId(Menu* menu, int32_t position) {
  if (!IsMenu(menu) || position < 0 || size_t(position) >= menu->entries.size()) return kMenuNotFound;
  const MenuEntry& e = menu->entries[size_t(position)];
  return (e.popup || (e.flags & kMfSeparator)) ? kMenuNotFound : e.id;
}

std::string MenuItemText(Menu* menu, int32_t position) {
  if (!IsMenu(menu) || position < 0 || size_t(position) >= menu->entries.size()) return {};
  return menu->entries[size_t(position)].text;
}

uint32_t CheckMenuItem(Menu* menu, uint32_t id, bool checked) {
  MenuEntry* e = FindItem(menu, id);
  if (!e) return kMenuNotFound;
  uint32_t previous = e->flags & kMfChecked;
  // A radio dot is cleared as well, so an item checked here shows a plain check mark.
  e->flags = (e->flags & ~(kMfChecked | kMfRadio)) | (checked ? kMfChecked : 0u);
  return previous;
}

bool CheckMenuRadioItem(Menu* menu, uint32_t first, uint32_t last, uint32_t check) {
  if (!IsMenu(menu)) return false;
  // Only the menu that directly holds the checked item is changed; ids of the range in other
  // popups keep their marks. With the range 10 to 12 and check 11, items 10 and 12 are cleared and
  // 11 gets the dot. If check lies outside the range, the range is cleared, nothing is marked and
  // the result is still true.
  Menu* owner = OwnerOf(menu, check);
  if (!owner) return false;
  for (MenuEntry& e : owner->entries) {
    if (e.popup || (e.flags & kMfSeparator) || e.id < first || e.id > last) continue;
    e.flags &= ~(kMfChecked | kMfRadio);
    if (e.id == check) e.flags |= kMfChecked | kMfRadio;
  }
  return true;
}

uint32_t EnableMenuItem(Menu* menu, uint32_t id, uint32_t enable_flags) {
  MenuEntry* e = FindItem(menu, id);
  if (!e) return kMenuNotFound;
  uint32_t previous = e->flags & (kMfGrayed | kMfDisabled);
  // Both bits are replaced together, so kMfEnabled, being 0, clears grey and disabled alike.
  e->flags = (e->flags & ~(kMfGrayed | kMfDisabled)) | (enable_flags & (kMfGrayed | kMfDisabled));
  return previous;
}

uint32_t GetMenuState(Menu* menu, uint32_t id) {
  MenuEntry* e = FindItem(menu, id);
  return e ? (e->flags & (kMfGrayed | kMfDisabled | kMfChecked)) : kMenuNotFound;
}

bool SetMenu(Window* window, Menu* menu) {
  if (!IsWindow(window) || (menu && !IsMenu(menu))) return false;
  if (window->menu == menu) return true;
  // Both old links are cut before the new pair is made, so a menu taken from another window leaves
  // that window without a bar. The replaced menu is not destroyed.
  if (window->menu) window->menu->window = nullptr;
  if (menu && menu->window) menu->window->menu = nullptr;
  window->menu = menu;
  if (menu) menu->window = window;
  LogCall("menu", menu ? "attach" : "detach");
  return true;
}

Menu* GetMenu(Window* window) { return MenuOfWindow(window); }

void DrawMenuBar(Window* window) { PresentClient(window); }

bool TranslateAccelerator(Window* window, const AcceleratorTable* table, const Message& m) {
  if (!IsWindow(window) || !table || (m.message != kWmKeyDown && m.message != kWmSysKeyDown)) return false;
  for (size_t i = 0; i < table->count; ++i) {
    const Accelerator& a = table->entries[i];
    if (!(a.flags & kFVirtKey) || a.key != m.wparam) continue;
    uint32_t want = ((a.flags & kFShift) ? kModShift : 0u) | ((a.flags & kFControl) ? kModCtrl : 0u) |
                    ((a.flags & kFAlt) ? kModAlt : 0u);
    // The modifiers must match exactly: an entry for Ctrl+S does not fire on Ctrl+Shift+S.
    if ((m.key_mods & (kModShift | kModCtrl | kModAlt)) != want) continue;
    SendMessage(window, kWmCommand, MakeWParam(a.command, 1), 0);
    return true;
  }
  return false;
}

// Each call removes the front menu and possibly popups anywhere in the list, so the front is
// fetched afresh every time.
void ResetMenuState() {
  while (!Menus().empty()) DestroyMenu(Menus().front());
}

}  // namespace plat
