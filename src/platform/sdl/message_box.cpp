// The message boxes of the SDL backend: their layout, their drawing, and their modal loops
// over the main window or in a window of their own.
#include "platform/sdl/message_box.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/debug_output.h"
#include "platform/message_box.h"
#include "platform/message_box_model.h"
#include "platform/sdl/gui.h"
#include "platform/sdl/main_window.h"
#include "platform/sdl/subsystems.h"
#include "platform/sdl/x11_window.h"
#include "platform/sjis.h"
#include "platform/termination.h"
#include "platform/window.h"

namespace plat::sdl {
namespace {

// Lays out, draws and runs a message box: a MessageBoxModel holds the buttons, focus and key
// rules, and a BoxView the geometry and mouse state. RunMessageBox converts the texts and picks
// InMainWindow, which hands callbacks to the shared modal loop, or InOwnWindow, which runs its own
// loop in a temporary window. Both put the texts in the font first, because Layout measures with
// it. BoxEvent then feeds input to the model and Draw shows the result until the answer is no
// longer 0.
constexpr float kTitleHeight = 22, kPadding = 14, kIconSize = 32, kGap = 12;
constexpr float kButtonHeight = 24, kButtonMinWidth = 80, kButtonGap = 10, kMinWidth = 220;

struct Rect {
  float left, top, right, bottom;
  // Right and bottom edges are outside: a button from 10 to 90 contains 10 but not 90.
  bool Contains(float x, float y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// hover and pressed index buttons, with -1 for none; buttons has the same order as the model's, so
// one index serves both.
struct BoxView {
  std::string caption, text;  // UTF-8, the text's lines split at "\n"
  uint32_t icon = 0;          // kMbIcon...
  Rect box, title, text_at, icon_at;
  std::vector<Rect> buttons;
  int hover = -1, pressed = -1;
};

ImFont* Font() { return ImGui::GetIO().Fonts->Fonts[0]; }

// Unwrapped: only the newlines in the text start new lines, and each adds to the height.
ImVec2 TextSize(const std::string& utf8) {
  return Font()->CalcTextSizeA(kGuiFontPixels, FLT_MAX, 0, utf8.c_str(), utf8.c_str() + utf8.size());
}

// Stripped after conversion, since in UTF-8 the byte of "\r" is never part of a longer character.
// "\r\n" becomes a plain "\n".
std::string Lines(std::string_view cp932) {
  std::string utf8 = Cp932ToUtf8(cp932), out;
  for (char c : utf8)
    if (c != '\r') out += c;
  return out;
}

// The box with its top-left corner at (x, y), or centred in the area when centre is set.
BoxView Layout(const MessageBoxModel& model, std::string caption, std::string text, uint32_t icon, float area_x,
               float area_y, float area_width, float area_height, bool centre) {
  BoxView v;
  v.caption = std::move(caption);
  v.text = std::move(text);
  v.icon = icon & kMbIconMask;
  ImVec2 text_size = TextSize(v.text);
  float icon_width = v.icon ? kIconSize + kGap : 0;
  std::vector<float> widths;
  float row = 0;
  for (const MessageBoxButton& b : model.buttons()) {
    // 24 is the room around the label: a 40 pixel label gives 64 and is raised to 80, a 70 pixel
    // one gives 94.
    widths.push_back(std::max(kButtonMinWidth, TextSize(b.label).x + 24));
    // The gap is added from the second button on, so two buttons of 80 make a row of 170.
    row += widths.back() + (row > 0 ? kButtonGap : 0);
  }
  // The widest part decides. The 16 leaves 8 pixels on either side of the caption, which Draw
  // starts 8 in from the left.
  float content = std::max({icon_width + text_size.x, row, kMinWidth, TextSize(v.caption).x + 16});
  float body = std::max(v.icon ? kIconSize : 0.0f, text_size.y);
  float width = std::floor(content + 2 * kPadding);
  // With content 220 wide and an icon beside a single line, the box is 220 + 28 = 248 wide and 22
  // + 14 + 32 + 14 + 24 + 14 = 120 high.
  float height = std::floor(kTitleHeight + kPadding + body + kPadding + kButtonHeight + kPadding);
  // Whole pixels keep edges and text sharp. A box of 248 by 120 in an area of 800 by 600 at (0, 0)
  // lands at (276, 240).
  float x = centre ? std::floor(area_x + (area_width - width) / 2) : area_x;
  float y = centre ? std::floor(area_y + (area_height - height) / 2) : area_y;
  v.box = {x, y, x + width, y + height};
  v.title = {x, y, x + width, y + kTitleHeight};
  float body_top = y + kTitleHeight + kPadding;
  v.icon_at = {x + kPadding, body_top, x + kPadding + kIconSize, body_top + kIconSize};
  // Text shorter than the icon is centred against it: 16 high beside 32 starts 8 lower. Taller
  // text starts level with the icon's top.
  float text_top = body_top + std::max(0.0f, (body - text_size.y) / 2);
  v.text_at = {x + kPadding + icon_width, text_top, x + kPadding + icon_width + text_size.x, text_top + text_size.y};
  // The row is placed up from the bottom edge and centred: a row of 170 in a box 248 wide starts
  // 39 in.
  float bx = std::floor(x + (width - row) / 2), by = y + height - kPadding - kButtonHeight;
  for (float w : widths) {
    v.buttons.push_back({bx, by, bx + w, by + kButtonHeight});
    bx += w + kButtonGap;
  }
  return v;
}

int Hit(const BoxView& v, float x, float y) {
  for (size_t i = 0; i < v.buttons.size(); ++i)
    if (v.buttons[i].Contains(x, y)) return int(i);
  return -1;
}

void DrawIcon(ImDrawList* list, uint32_t icon, const Rect& r) {
  ImVec2 c((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  float radius = kIconSize / 2 - 1;
  auto mark = [&](const char* text, ImU32 colour) {
    // Measured at the normal size but drawn 1.6 times larger, so half the drawn size is 0.8 of the
    // measured one, which centres the mark.
    ImVec2 s = TextSize(text);
    list->AddText(Font(), kGuiFontPixels * 1.6f, ImVec2(c.x - s.x * 0.8f, c.y - s.y * 0.8f), colour, text);
  };
  switch (icon) {
    case kMbIconError:
      list->AddCircleFilled(c, radius, IM_COL32(200, 40, 40, 255));
      list->AddLine(ImVec2(c.x - 7, c.y - 7), ImVec2(c.x + 7, c.y + 7), IM_COL32_WHITE, 3);
      list->AddLine(ImVec2(c.x + 7, c.y - 7), ImVec2(c.x - 7, c.y + 7), IM_COL32_WHITE, 3);
      break;
    case kMbIconWarning:
      list->AddTriangleFilled(ImVec2(c.x, r.top), ImVec2(r.right, r.bottom), ImVec2(r.left, r.bottom),
                              IM_COL32(240, 190, 30, 255));
      mark("!", IM_COL32_BLACK);
      break;
    case kMbIconQuestion:
      list->AddCircleFilled(c, radius, IM_COL32(40, 90, 190, 255));
      mark("?", IM_COL32_WHITE);
      break;
    case kMbIconInformation:
      list->AddCircleFilled(c, radius, IM_COL32(40, 90, 190, 255));
      mark("i", IM_COL32_WHITE);
      break;
    default: break;
  }
}

// Paints back to front on the foreground list, so the box covers whatever the frame drew in GUI
// windows.
void Draw(const BoxView& v, const MessageBoxModel& model) {
  ImDrawList* list = ImGui::GetForegroundDrawList();
  auto tl = [](const Rect& r) { return ImVec2(r.left, r.top); };
  auto br = [](const Rect& r) { return ImVec2(r.right, r.bottom); };
  list->AddRectFilled(tl(v.box), br(v.box), IM_COL32(240, 240, 240, 255));
  list->AddRectFilled(tl(v.title), br(v.title), IM_COL32(50, 100, 200, 255));
  list->AddRect(tl(v.box), br(v.box), IM_COL32(60, 60, 60, 255));
  list->AddText(Font(), kGuiFontPixels, ImVec2(v.title.left + 8, v.title.top + (kTitleHeight - kGuiFontPixels) / 2),
                IM_COL32_WHITE, v.caption.c_str());
  if (v.icon) DrawIcon(list, v.icon, v.icon_at);
  list->AddText(Font(), kGuiFontPixels, tl(v.text_at), IM_COL32_BLACK, v.text.c_str());
  for (size_t i = 0; i < v.buttons.size(); ++i) {
    const Rect& b = v.buttons[i];
    bool focused = i == model.focus();
    // Pressed wins over hover, as a button being pressed usually has the mouse over it too.
    ImU32 face = int(i) == v.pressed ? IM_COL32(190, 200, 215, 255)
                 : int(i) == v.hover ? IM_COL32(232, 238, 248, 255)
                                     : IM_COL32(222, 222, 222, 255);
    list->AddRectFilled(tl(b), br(b), face);
    list->AddRect(tl(b), br(b), focused ? IM_COL32(40, 90, 190, 255) : IM_COL32(130, 130, 130, 255), 0, 0,
                  focused ? 2.0f : 1.0f);
    const std::string& label = model.buttons()[i].label;
    ImVec2 s = TextSize(label);
    list->AddText(Font(), kGuiFontPixels,
                  ImVec2(std::floor((b.left + b.right - s.x) / 2), std::floor((b.top + b.bottom - s.y) / 2)),
                  IM_COL32_BLACK, label.c_str());
  }
}

void NeedTexts(Gui& gui, const MessageBoxModel& model, const std::string& caption, const std::string& text) {
  gui.Need(caption);
  gui.Need(text);
  for (const MessageBoxButton& b : model.buttons()) gui.Need(b.label);
  // The icon marks are requested whatever the style, and the font is updated only after the last
  // request.
  gui.Need("?!i");
  gui.UpdateFont();
}

// What a box's events do; true when the box must be drawn again.
bool BoxEvent(const SDL_Event& e, float x, float y, BoxView& v, MessageBoxModel& model, int* answer) {
  switch (e.type) {
    case SDL_KEYDOWN: {
      WParam vk = VirtualKeyOf(e.key.keysym.sym);
      size_t focus = model.focus();
      // The model's result goes straight into the answer, where 0 keeps the box open. A key with
      // no virtual-key code never reaches the model.
      if (vk) *answer = model.Key(uint16_t(vk), (e.key.keysym.mod & KMOD_SHIFT) != 0);
      return model.focus() != focus;
    }
    case SDL_MOUSEMOTION: {
      int hover = Hit(v, x, y);
      // Motion within the same button changes nothing, so it costs no frame.
      if (hover == v.hover) return false;
      v.hover = hover;
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button != SDL_BUTTON_LEFT) return false;
      v.pressed = Hit(v, x, y);
      // A press also moves the focus, but one that misses the buttons leaves it where it was.
      if (v.pressed >= 0) model.Focus(size_t(v.pressed));
      return true;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT) return false;
      // A click counts only when released on the button it began on; dragging off before letting
      // go cancels it.
      if (v.pressed >= 0 && v.pressed == Hit(v, x, y)) *answer = model.buttons()[size_t(v.pressed)].answer;
      v.pressed = -1;
      return true;
    default: return false;
  }
}

int InMainWindow(MessageBoxModel& model, const std::string& caption, const std::string& text, uint32_t style) {
  // Needs a main GUI, which RunMessageBox checks before choosing this path.
  Gui& gui = *MainGui();
  NeedTexts(gui, model, caption, text);
  // Centres the box in the client area below the menu bar, in the surface coordinates that the
  // loop also uses for the mouse.
  float top = float(MainWindow().client_top);
  BoxView view = Layout(model, caption, text, style, 0, top, float(kClientWidth), float(kClientHeight), true);
  int answer = 0;
  ModalLoop loop;
  // The callbacks capture locals by reference, which holds because RunModalLoop returns before
  // they go out of scope.
  loop.event = [&](const SDL_Event& e, int x, int y) {
    bool redraw = BoxEvent(e, float(x), float(y), view, model, &answer);
    return redraw ? 1 : 0;  // the close box of the window does nothing while the box is up
  };
  loop.draw = [&] { Draw(view, model); };
  loop.done = [&] { return answer != 0; };
  // Being asked to end still yields an answer, so the caller gets a result as if the box had been
  // answered.
  loop.give_way = [&] { answer = model.GiveWayAnswer(); };
  RunModalLoop(loop);
  return answer;
}

// With no game window: a window of the box's own size, centred on the desktop.
int InOwnWindow(MessageBoxModel& model, const std::string& caption, const std::string& text, uint32_t style) {
  if (!InitSubsystem(SDL_INIT_VIDEO)) return -1;
  // Stays -1 if the window or the renderer cannot be made; it turns to 0, waiting, only once the
  // box is up.
  int answer = -1;
  // The size is provisional and the window hidden: the real size needs the font, which needs a
  // renderer on this window.
  SDL_Window* window =
      SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320, 160, SDL_WINDOW_HIDDEN);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  if (renderer) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    {
      // The inner block destroys the Gui before the renderer it was given, and before the previous
      // ImGui context is made current again.
      Gui gui;
      gui.Init(renderer);
      NeedTexts(gui, model, caption, text);
      // Laid out from (0, 0) without centring, so the right and bottom edges are the window's
      // width and height.
      BoxView view = Layout(model, caption, text, style, 0, 0, 0, 0, false);
      int width = int(view.box.right), height = int(view.box.bottom);
      SDL_SetWindowSize(window, width, height);
      SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
      SetX11ClassAndTitle(window, "QUORAL", caption);
      SDL_ShowWindow(window);
      answer = 0;
      bool redraw = true;
      while (answer == 0) {
        // Checked on each pass; with no events, the 100 ms wait below bounds how long a request
        // goes unnoticed.
        if (TerminationRequested()) answer = model.GiveWayAnswer();
        if (redraw && answer == 0) {
          gui.BeginFrame(width, height);
          Draw(view, model);
          gui.EndFrame();
          SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
          SDL_RenderClear(renderer);
          gui.Draw();
          SDL_RenderPresent(renderer);
          redraw = false;
        }
        SDL_Event e;
        if (answer != 0 || !SDL_WaitEventTimeout(&e, 100)) continue;
        // Drains the waiting events before the next frame, so a burst of motion costs one redraw.
        // It stops at an answer and leaves later events in the queue.
        do {
          // SDL_Event is a union, so for events other than mouse ones these values mean nothing;
          // BoxEvent uses them only in its mouse cases.
          float x = e.type == SDL_MOUSEMOTION ? float(e.motion.x) : float(e.button.x);
          float y = e.type == SDL_MOUSEMOTION ? float(e.motion.y) : float(e.button.y);
          // The close box gives the same answer as a request to end.
          if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) answer = model.GiveWayAnswer();
          if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) redraw = true;
          if (BoxEvent(e, x, y, view, model, &answer)) redraw = true;
        } while (answer == 0 && SDL_PollEvent(&e));
      }
    }
    ImGui::SetCurrentContext(previous);
    SDL_DestroyRenderer(renderer);
    // Without this, the key or click that answered the box would reach the game's next read as a
    // tap.
    ForgetModalPresses();
  }
  if (window) SDL_DestroyWindow(window);
  // Pairs with the InitSubsystem above, also when the window or renderer failed.
  QuitSubsystem(SDL_INIT_VIDEO);
  return answer;
}

}  // namespace

int RunMessageBox(Window* owner, std::string_view text_cp932, std::string_view caption_cp932, uint32_t style) {
  // Logged in the original Shift-JIS before the box is shown, so the text is on record even if no
  // display can show it.
  DebugOutput("[message box] " + std::string(caption_cp932) + ": " + std::string(text_cp932) + "\n");
  MessageBoxModel model(style);
  std::string caption = Cp932ToUtf8(caption_cp932), text = Lines(text_cp932);
  // An owned box, and one with no owner while the game's window is up, sit over that window.
  bool over_main = MainGui() && (owner == nullptr || IsWindow(owner));
  return over_main ? InMainWindow(model, caption, text, style) : InOwnWindow(model, caption, text, style);
}

}  // namespace plat::sdl
