// Inside the SDL backend: the SDL window behind the game's main window, shared by the pieces
// that need it (the window piece creates and fills it; input and graphics read it).
#pragma once

struct SDL_Window;
struct SDL_Renderer;

namespace plat {
struct Dialog;
}

namespace plat::sdl {

struct MainWindowInfo {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  int client_top = 0;  // where the 800 x 600 client area starts: the menu bar's height, 0 without a bar
};

// The one main window's info (empty until the window piece creates the window).
MainWindowInfo& MainWindow();

// For smoke tests: called after each frame drawn while a dialog answers itself
// (QUORAL_AUTO_ANSWER), so that what the window shows can be read back. Null: none.
using DialogFrameHook = void (*)(Dialog* dialog);
void SetDialogFrameHook(DialogFrameHook hook);
DialogFrameHook CurrentDialogFrameHook();

}  // namespace plat::sdl
