// Inside the SDL backend: message boxes drawn by the backend's own GUI in the IPA font,
// inside the game's window and centred on it, or, when there is no game window yet (or no
// more), the same box in a small window of its own. Worked by the mouse and by the keys of
// the platform's box model.
#pragma once

#include <cstdint>
#include <string_view>

namespace plat {
struct Window;
}

namespace plat::sdl {

// Shows the box and waits for the answer; -1 when there is no display to show it on.
int RunMessageBox(Window* owner, std::string_view text_cp932, std::string_view caption_cp932, uint32_t style);

}  // namespace plat::sdl
