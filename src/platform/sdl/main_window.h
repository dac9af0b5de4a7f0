// Inside the SDL backend: the SDL window behind the game's main window and what the pieces
// share about it (the window piece creates and draws it; input, graphics and the boxes read
// it), and the modal loops that run over it.
#pragma once

#include <SDL.h>

#include <functional>

#include "platform/window.h"

namespace plat {
struct Dialog;
}

namespace plat::sdl {

class Gui;

struct MainWindowInfo {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  int client_top = 0;  // where the 800 x 600 client area starts: the menu bar's height, 0 without a bar
  // Where the surface (the bar's row above the client area, when shown, and the client area)
  // lands in the window: unscaled at (0, 0), or scaled and letterboxed in the desktop's own
  // full screen.
  float scale = 1.0f;
  int offset_x = 0, offset_y = 0;
  bool full_screen = false;  // in full screen (the display piece says)
  bool covering = false;     // and there by covering the display itself, with no window manager to ask
};

// The one main window's info (empty until the window piece creates the window).
MainWindowInfo& MainWindow();

// Window pixels to surface pixels and back.
void WindowToSurface(int x, int y, int* sx, int* sy);
void SurfaceToWindow(int x, int y, int* wx, int* wy);

// The presses a modal loop (a box, a dialog, an open menu) took belong to it: they are not
// reported as taps to the game's next input read, and a key or button of them still held is
// not reported held until it is released (the Enter that answered a box turns no page).
void ForgetModalPresses();

// The virtual-key code of an SDL key (0 for keys the engine never names).
WParam VirtualKeyOf(SDL_Keycode key);

// A modal loop over the main window: no frame of the game passes while it runs. Each event
// (mouse coordinates mapped to the surface in x and y; the GUI has been fed it) answers how
// many frames to draw after it. prepare runs before each frame, draw inside it (after the
// bar and the dialogs), after_frame once it is shown. The loop ends when done says so, and
// give_way ends it when the program is asked to end. The innermost open dialog takes input
// only while the innermost loop is a dialog's.
struct ModalLoop {
  bool takes_dialog_input = false;
  int first_frames = 1;  // drawn before the first event
  std::function<int(const SDL_Event& event, int x, int y)> event;
  std::function<void()> prepare = [] {};
  std::function<void()> draw = [] {};
  std::function<void()> after_frame = [] {};
  std::function<bool()> done;
  std::function<void()> give_way;
  // After the last frame, before the window is drawn once more without the loop: takes away
  // what the loop showed (nothing else may draw over it at a page that waits).
  std::function<void()> leave = [] {};
};
// False (and nothing runs) without a main window to run it over.
bool RunModalLoop(const ModalLoop& loop);
// The main window's GUI context, or null.
Gui* MainGui();
// The surface's size: 800 by 600 plus the bar's row when it is shown above the client area.
int SurfaceWidth();
int SurfaceHeight();

// For smoke tests: called after each frame drawn while a dialog answers itself
// (QUORAL_AUTO_ANSWER), so that what the window shows can be read back. Null: none.
using DialogFrameHook = void (*)(Dialog* dialog);
void SetDialogFrameHook(DialogFrameHook hook);
DialogFrameHook CurrentDialogFrameHook();

}  // namespace plat::sdl
