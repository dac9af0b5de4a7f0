// Inside the SDL backend: the menu bar and its open menus, drawn with the GUI's draw lists in
// the look of a desktop menu bar: grey items, check and radio marks, submenu arrows and the
// mnemonic underlined.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/menu_tracker.h"

namespace plat::sdl {

class Gui;

// Every text of the bar and of its menus joins the GUI's font (before a frame or a
// measurement).
void NeedMenuTexts(Gui& gui, Menu* bar);
// The width of a shown text (Shift-JIS) in the GUI's font, as the tracker lays it out.
int32_t MenuTextWidth(std::string_view cp932);
// Draws the bar, with the tracker's highlight and open menus (inside a GUI frame).
void DrawMenuBar(const MenuTracker& tracker);

}  // namespace plat::sdl
