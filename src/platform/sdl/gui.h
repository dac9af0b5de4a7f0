// Inside the SDL backend: a Dear ImGui context drawing on one SDL renderer, with the IPA
// Gothic font holding exactly the glyphs of the texts it is told it will show (so every
// character is there, the atlas stays small and builds fast; the font file is read only
// while the atlas is built), and the mouse, keys and typed text fed from SDL events in the
// coordinates of the surface it draws on.
#pragma once

#include <SDL.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct ImGuiContext;
struct ImFont;

namespace plat::sdl {

constexpr float kGuiFontPixels = 14.0f;

class Gui {
 public:
  Gui() = default;
  ~Gui();
  Gui(const Gui&) = delete;
  Gui& operator=(const Gui&) = delete;

  // Makes the context (and makes it current); false without a renderer.
  bool Init(SDL_Renderer* renderer);

  // Texts the next frame (or a measurement) shows: their characters join the font.
  void Need(std::string_view utf8);
  void NeedCp932(std::string_view cp932);
  // A font of another face (a fontconfig family name) or size, for texts that ask for one; it
  // holds the same characters. Asked for before a frame, the frame has it; null until then
  // (and for a face that is not there).
  ImFont* Font(const std::string& family, int pixels);
  // Builds the fonts again when characters or faces joined them (outside a frame).
  void UpdateFont();

  // Input, in surface coordinates.
  void MouseMove(float x, float y);
  void MouseLeft();
  void MouseButton(int button, bool down);  // 0 left, 1 right, 2 middle
  void Wheel(float lines);
  void Key(SDL_Scancode scancode, bool down, uint16_t mods);
  void Text(const char* utf8);
  // Takes the keys, buttons and typed text an event carries (mouse events must be mapped by
  // the caller: they go through MouseMove and MouseButton).
  void KeyEvent(const SDL_Event& e);

  // A frame on a surface of this size, ended; then its drawing to the renderer's current
  // target.
  void BeginFrame(int width, int height);
  void EndFrame();
  void Draw();

 private:
  void BuildFont();

  ImGuiContext* context_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::vector<bool> wanted_ = std::vector<bool>(0x10000);  // the font's characters
  std::vector<uint16_t> ranges_;                           // as ImGui reads them while it lives
  std::map<std::pair<std::string, int>, ImFont*> faces_;   // by font file and size; null until built
  bool font_due_ = true;
  uint64_t last_ticks_ = 0;
  bool pressed_[3] = {};  // went down since the last frame (a click shorter than a frame counts)
  bool down_[3] = {};
};

}  // namespace plat::sdl
