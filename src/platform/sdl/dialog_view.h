// Inside the SDL backend: the modal dialogs and the list windows drawn with Dear ImGui over
// the main window, and the dialogs' modal loop.
#pragma once

#include <vector>

#include "platform/window_internal.h"

namespace plat::sdl {

class Gui;

// The texts of the open dialogs and list windows join the font (before a frame).
void NeedDialogTexts(Gui& gui, const std::vector<Dialog*>& dialogs);
// Draws the open dialogs (the innermost takes input when asked) and the list windows, inside
// a frame.
void DrawDialogs(const std::vector<Dialog*>& dialogs, bool innermost_takes_input);
// The owner-painted frames' textures of the frame just shown go.
void ReleaseFrameTextures();
// Runs a dialog over the main window until it ends.
void RunDialogView(Dialog* dialog);
// The open dialogs, innermost last (shared with the window piece's drawing).
std::vector<Dialog*>& OpenDialogs();

}  // namespace plat::sdl
