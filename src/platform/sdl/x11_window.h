// Inside the SDL backend: the X11 properties SDL sets in its own way. The window's class is
// the window class the program registered ("QUORAL"), and its legacy name (WM_NAME, read by
// window managers and tools that do not read the UTF-8 name) holds the title in a form that
// shows Japanese, not the title's bytes misread in the C locale. Nothing happens under other
// video drivers. It also tells whether a window manager runs.
#pragma once

#include <SDL.h>

#include <string_view>

namespace plat::sdl {

// Before the window is shown.
void SetX11ClassAndTitle(SDL_Window* window, std::string_view class_name, std::string_view utf8_title);

// A window manager looks after the window (always true under other video drivers): without
// one, a request for full screen goes unanswered.
bool WindowManagerRuns(SDL_Window* window);

}  // namespace plat::sdl
