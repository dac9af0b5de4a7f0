// Menus and accelerators: a menu model (a bar of popups, items by id, radio and check marks,
// grey items), attaching the bar to the main window, and translating accelerator keys into
// commands. Texts are Shift-JIS; '&' marks the mnemonic letter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/window.h"

namespace plat {

struct Menu;

// Item flags and states, with the original values.
enum MenuFlag : uint32_t {
  kMfEnabled = 0x0,
  kMfGrayed = 0x1,
  kMfDisabled = 0x2,
  kMfChecked = 0x8,
  kMfPopup = 0x10,
  kMfSeparator = 0x800,
  kMfRadio = 0x200,  // the check mark is a radio dot
};
constexpr uint32_t kMenuNotFound = 0xFFFFFFFF;

// A menu as data: entries in order, each at a depth (0 = on the bar); a popup's items
// follow it one level deeper.
struct MenuTemplateItem {
  int32_t depth;
  uint32_t flags;  // kMfPopup, kMfSeparator or 0
  uint32_t id;
  const char8_t* text;
};
struct MenuTemplate {
  const MenuTemplateItem* items;
  size_t count;
};

Menu* CreateMenuBar();
Menu* CreatePopupMenu();
Menu* LoadMenu(const MenuTemplate& menu);
void DestroyMenu(Menu* menu);  // with its popups; detached from its window first
bool IsMenu(Menu* menu);

bool AppendMenuItem(Menu* menu, uint32_t id, std::string_view text_cp932, uint32_t flags = 0);
bool AppendPopup(Menu* menu, Menu* popup, std::string_view text_cp932);
bool AppendSeparator(Menu* menu);
// Removes the entry at position; a popup there is destroyed with it.
bool DeleteMenuAt(Menu* menu, int32_t position);

int32_t MenuItemCount(Menu* menu);
Menu* SubMenu(Menu* menu, int32_t position);
uint32_t MenuItemId(Menu* menu, int32_t position);  // kMenuNotFound for popups and separators
std::string MenuItemText(Menu* menu, int32_t position);

// By command id, searched through every popup. The results are the previous state, or
// kMenuNotFound when no item has the id.
uint32_t CheckMenuItem(Menu* menu, uint32_t id, bool checked);
bool CheckMenuRadioItem(Menu* menu, uint32_t first, uint32_t last, uint32_t check);
uint32_t EnableMenuItem(Menu* menu, uint32_t id, uint32_t enable_flags);  // kMfEnabled / kMfGrayed
uint32_t GetMenuState(Menu* menu, uint32_t id);

// The bar of the main window: attach (null detaches; the menu lives on) and redraw.
bool SetMenu(Window* window, Menu* menu);
Menu* GetMenu(Window* window);
void DrawMenuBar(Window* window);

// Accelerators: a virtual key with modifiers gives a command.
enum AccelFlag : uint8_t { kFVirtKey = 0x01, kFShift = 0x04, kFControl = 0x08, kFAlt = 0x10 };
struct Accelerator {
  uint8_t flags;
  uint16_t key;  // virtual-key code
  uint16_t command;
};
struct AcceleratorTable {
  const Accelerator* entries;
  size_t count;
};
// A key-down message that matches an entry sends kWmCommand (low word the command, high
// word 1) to window and answers true.
bool TranslateAccelerator(Window* window, const AcceleratorTable* table, const Message& message);

}  // namespace plat
