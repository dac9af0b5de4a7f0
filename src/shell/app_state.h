// The application's process-wide objects: the main window and its menu, the accelerator
// table, the root of the node tree, the 16-bit screen and the window object, the three
// resource sources and the font list. The entry makes them; the frame step and the game use
// them. The screen and the window object are reached through small interfaces, filled by the
// layers that build them; with none, the program runs without them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/source_choice.h"
#include "shell/main_window.h"

class Node;
namespace plat {
struct AcceleratorTable;
}

// The 16-bit screen as the entry and the frame step need it.
class ScreenPart : public ScreenLink {
 public:
  // The screen as a node, for the root to adopt.
  virtual Node* AsNode() = 0;
  // Creates the back surface (width x height at bits per pixel) and opens its drawing context.
  virtual void CreateBackSurface(int32_t width, int32_t height, int32_t bits) = 0;
  // Gives the software-cursor sprite, when the screen has one, the n-th source preset.
  virtual void SetCursorPreset(int32_t n) = 0;
  // The screen's release: closes or deletes it (and so takes it out of the node tree).
  virtual void Release() = 0;
};

// The window object (the composite object over the drawing tree bound to the main window).
class WindowObjectPart {
 public:
  virtual ~WindowObjectPart() = default;
  virtual void Attach(plat::Window* window) = 0;
  virtual void SetBackgroundColor(uint32_t argb) = 0;
  // Draws the dirty tiles of the drawing tree to the window.
  virtual void Present() = 0;
};

extern plat::Window* g_main_window;
extern plat::Menu* g_main_menu;
extern const plat::AcceleratorTable* g_accelerators;
extern Node* g_root_node;
extern ScreenPart* g_screen;
extern WindowObjectPart* g_window_object;  // lives for the whole run: nobody deletes it
extern ResourceSources g_sources;
// Full names of the fixed-pitch Japanese TrueType fonts, in enumeration order.
extern std::vector<std::string> g_font_names;
