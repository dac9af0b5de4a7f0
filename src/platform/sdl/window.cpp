// The SDL backend of windows, menus and dialogs: the main window with its renderer, the
// client framebuffer as a texture, the event pump, and Dear ImGui for the menu bar, its
// popups and the dialogs. Nothing is drawn unless something changed.
#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <backends/imgui_impl_sdlrenderer.h>
#include <fontconfig/fontconfig.h>
#include <imgui.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

#include "platform/font.h"
#include "platform/list_window.h"
#include "platform/sdl/edit_text.h"
#include "platform/sdl/main_window.h"
#include "platform/sjis.h"
#include "platform/window_internal.h"

namespace plat {
namespace {

struct SdlWindowing {
  Window* main = nullptr;
  SDL_Texture* client = nullptr;
  bool imgui = false;
  std::vector<Dialog*> dialogs;                // open, innermost last
  std::vector<std::function<void()>> actions;  // what a frame's clicks asked for
  std::vector<SDL_Texture*> frame_textures;    // owner-painted frames of one frame
  uint32_t chosen_command = 0;
  std::map<std::pair<std::string, int>, ImFont*> control_fonts;  // by face file and pixel size
};

SdlWindowing& S() {
  static SdlWindowing s;
  return s;
}

bool AutoAnswer() {
  const char* env = std::getenv("QUORAL_AUTO_ANSWER");
  return env && *env && *env != '0';
}

std::string FontFile(const std::string& family) {
  std::string path;
  if (!FcInit()) return path;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) path = reinterpret_cast<char*>(file);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return path;
}

bool FullScreen() {
  SDL_Window* w = sdl::MainWindow().window;
  return w && (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool BarShown() { return S().main && S().main->menu; }

// Windowed, the bar sits above the client area and the window grows by its height; in
// full screen it overlays the top edge.
void UpdateLayout() {
  auto& info = sdl::MainWindow();
  if (!info.window) return;
  int top = (BarShown() && !FullScreen()) ? kMenuBarHeight : 0;
  if (top != info.client_top) {
    info.client_top = top;
    if (!FullScreen()) SDL_SetWindowSize(info.window, kClientWidth, kClientHeight + top);
  }
}

// "終了(&X)" shows as "終了(X)".
std::string Label(const std::string& cp932, const void* unique) {
  std::string utf8 = Cp932ToUtf8(cp932), out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '&' && i + 1 < utf8.size()) ++i;
    out += utf8[i];
  }
  char id[32];
  std::snprintf(id, sizeof id, "##%p", unique);
  return out + id;
}

void DrawMenuEntries(Menu* menu) {
  for (MenuEntry& e : menu->entries) {
    bool enabled = !(e.flags & (kMfGrayed | kMfDisabled));
    if (e.flags & kMfSeparator) {
      ImGui::Separator();
    } else if (e.popup) {
      if (ImGui::BeginMenu(Label(e.text, &e).c_str(), enabled)) {
        DrawMenuEntries(e.popup);
        ImGui::EndMenu();
      }
    } else if (ImGui::MenuItem(Label(e.text, &e).c_str(), nullptr, (e.flags & kMfChecked) != 0, enabled)) {
      S().chosen_command = e.id;
    }
  }
}

std::pair<std::string, int> FontKey(FontHandle* font) {
  const LogFont* lf = FontHandleLogFont(font);
  int size = lf && lf->height != 0 ? std::abs(lf->height) : 14;
  return {FontFile(FontHandleFamily(font)), size};
}

// The fonts the dialog's controls ask for join the atlas before its first frame (the atlas
// cannot grow inside a frame); the renderer remakes its font texture at the next frame.
void LoadControlFonts(Dialog* d) {
  bool added = false;
  for (const Control& c : d->controls) {
    if (!c.font) continue;
    auto key = FontKey(c.font);
    if (key.first.empty() || S().control_fonts.count(key)) continue;
    ImGuiIO& io = ImGui::GetIO();
    S().control_fonts[key] =
        io.Fonts->AddFontFromFileTTF(key.first.c_str(), float(key.second), nullptr, io.Fonts->GetGlyphRangesJapanese());
    added = true;
  }
  if (added) ImGui_ImplSDLRenderer_DestroyFontsTexture();
}

ImFont* ControlImFont(const Control& c) {
  if (!c.font) return nullptr;
  auto found = S().control_fonts.find(FontKey(c.font));
  return found == S().control_fonts.end() ? nullptr : found->second;
}

SDL_Texture* FrameTexture(const Control& c) {
  SDL_Renderer* r = sdl::MainWindow().renderer;
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, c.width, c.height);
  if (t) {
    SDL_UpdateTexture(t, nullptr, c.pixels.data(), c.width * 4);
    S().frame_textures.push_back(t);
  }
  return t;
}

struct EditTarget {
  Dialog* dialog;
  int32_t id;
};

int EditFilter(ImGuiInputTextCallbackData* data) {
  auto* target = static_cast<EditTarget*>(data->UserData);
  ImWchar ch = data->EventChar;
  char utf8[4];
  size_t n = 0;
  if (ch < 0x80) {
    utf8[n++] = char(ch);
  } else if (ch < 0x800) {
    utf8[n++] = char(0xC0 | (ch >> 6));
    utf8[n++] = char(0x80 | (ch & 0x3F));
  } else {
    utf8[n++] = char(0xE0 | (ch >> 12));
    utf8[n++] = char(0x80 | ((ch >> 6) & 0x3F));
    utf8[n++] = char(0x80 | (ch & 0x3F));
  }
  return EditTakesCharacter(target->dialog, target->id, std::string_view(utf8, n)) ? 0 : 1;
}

void DrawControl(Dialog* d, Control& c, ImVec2 origin) {
  if (c.removed) return;
  ImVec2 pos(origin.x + float(c.x), origin.y + float(c.y));
  ImVec2 size(float(c.width), float(c.height));
  ImGui::SetCursorScreenPos(pos);
  ImGui::PushID(&c);
  ImGui::BeginDisabled(!c.enabled);
  int32_t id = c.id;
  std::string text = Label(c.text, &c);
  auto later = [](std::function<void()> f) { S().actions.push_back(std::move(f)); };
  switch (c.kind) {
    case ControlKind::kPushButton:
      if (ImGui::Button(text.c_str(), size)) later([d, id] { ClickControl(d, id); });
      break;
    case ControlKind::kCheckBox: {
      bool v = c.checked;
      if (ImGui::Checkbox(text.c_str(), &v)) later([d, id] { ClickControl(d, id); });
      break;
    }
    case ControlKind::kRadioButton:
      if (ImGui::RadioButton(text.c_str(), c.checked)) later([d, id] { ClickControl(d, id); });
      break;
    case ControlKind::kGroupBox: {
      ImDrawList* dl = ImGui::GetWindowDrawList();
      float half = ImGui::GetFontSize() / 2;
      dl->AddRect(ImVec2(pos.x, pos.y + half), ImVec2(pos.x + size.x, pos.y + size.y),
                  ImGui::GetColorU32(ImGuiCol_Border));
      ImGui::SetCursorScreenPos(ImVec2(pos.x + 6, pos.y));
      ImGui::TextUnformatted(Cp932ToUtf8(c.text).c_str());
      break;
    }
    case ControlKind::kStatic: {
      std::string shown = Label(c.text, &c);
      shown.resize(shown.rfind("##"));
      if (c.style & kCtlCenter) {
        float w = ImGui::CalcTextSize(shown.c_str()).x;
        ImGui::SetCursorScreenPos(ImVec2(pos.x + (size.x - w) / 2, pos.y));
      }
      ImGui::TextUnformatted(shown.c_str());
      break;
    }
    case ControlKind::kFrame:
      if (SDL_Texture* t = FrameTexture(c)) ImGui::Image(reinterpret_cast<ImTextureID>(t), size);
      break;
    case ControlKind::kEdit: {
      std::vector<char> buf = EditTextBuffer(c.text, c.limit);
      ImGui::SetNextItemWidth(size.x);
      EditTarget target{d, id};
      if (ImGui::InputText("##edit", buf.data(), buf.size(), ImGuiInputTextFlags_CallbackCharFilter, EditFilter,
                           &target)) {
        std::string typed = Utf8ToCp932(std::string_view(buf.data()));
        typed.resize(SjisPrefixLength(typed, size_t(c.limit)));
        later([d, id, typed] { SetControlText(d, id, typed); });
      }
      if (ImGui::IsItemActivated()) later([d, id] { SetFocusedControl(d, id); });
      break;
    }
    case ControlKind::kListBox: {
      // Rows in a font of their own sit edge to edge, as a list box draws them.
      ImFont* font = ControlImFont(c);
      if (font) {
        ImGui::PushFont(font);
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
      }
      if (ImGui::BeginListBox("##list", size)) {
        for (size_t i = 0; i < c.items.size(); ++i) {
          ImGui::PushID(int(i));
          int32_t index = int32_t(i);
          if (ImGui::Selectable(Cp932ToUtf8(c.items[i]).c_str(), c.selection == index,
                                ImGuiSelectableFlags_AllowDoubleClick)) {
            if (ImGui::IsMouseDoubleClicked(0))
              later([d, id, index] { DoubleClickListItem(d, id, index); });
            else
              later([d, id, index] { ChooseListItem(d, id, index); });
          }
          ImGui::PopID();
        }
        ImGui::EndListBox();
      }
      if (font) {
        ImGui::PopStyleVar();
        ImGui::PopFont();
      }
      break;
    }
    case ControlKind::kComboBox: {
      ImGui::SetNextItemWidth(size.x);
      std::string preview = c.selection >= 0 ? Cp932ToUtf8(c.items[size_t(c.selection)]) : std::string();
      if (ImGui::BeginCombo("##combo", preview.c_str())) {
        for (size_t i = 0; i < c.items.size(); ++i) {
          ImGui::PushID(int(i));
          int32_t index = int32_t(i);
          if (ImGui::Selectable(Cp932ToUtf8(c.items[i]).c_str(), c.selection == index))
            later([d, id, index] { ChooseListItem(d, id, index); });
          ImGui::PopID();
        }
        ImGui::EndCombo();
      }
      break;
    }
    case ControlKind::kTrackbar: {
      int lo = std::min(c.min, c.max), hi = std::max(c.min, c.max);
      int v = c.pos;
      bool changed;
      if (c.style & kCtlVertical) {
        // A vertical trackbar has its minimum at the top; ImGui's has its maximum there.
        int shown = hi - (v - lo);
        changed = ImGui::VSliderInt("##track", size, &shown, lo, hi, "");
        v = hi - (shown - lo);
      } else {
        ImGui::SetNextItemWidth(size.x);
        changed = ImGui::SliderInt("##track", &v, lo, hi, "");
      }
      if (ImGui::IsItemActivated()) later([d, id] { SetFocusedControl(d, id); });
      if (changed) later([d, id, v] { ScrollTrackbar(d, id, kTbThumbTrack, v); });
      if (ImGui::IsItemDeactivatedAfterEdit())
        later([d, id] { ScrollTrackbar(d, id, kTbThumbPosition, TrackbarPos(d, id)); });
      break;
    }
    case ControlKind::kUpDown: {
      ImVec2 half(size.x, size.y / 2);
      if (ImGui::ArrowButton("##up", ImGuiDir_Up)) later([d, id] { SpinUpDown(d, id, 1); });
      ImGui::SetCursorScreenPos(ImVec2(pos.x, pos.y + half.y));
      if (ImGui::ArrowButton("##down", ImGuiDir_Down)) later([d, id] { SpinUpDown(d, id, -1); });
      break;
    }
  }
  ImGui::EndDisabled();
  ImGui::PopID();
}

void DrawDialog(Dialog* d, bool interactive) {
  int top = sdl::MainWindow().client_top;
  float title = ImGui::GetFrameHeight();
  ImGui::SetNextWindowPos(ImVec2(float(d->x), float(top + d->y)));
  ImGui::SetNextWindowSize(ImVec2(float(d->width), float(d->height) + title));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  bool open = true;
  std::string caption = Cp932ToUtf8(d->caption) + "##" + std::to_string(reinterpret_cast<uintptr_t>(d));
  ImGui::Begin(caption.c_str(), (d->tmpl->style & kDsSysMenu) ? &open : nullptr,
               ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar);
  ImGui::BeginDisabled(!interactive);
  ImVec2 origin = ImGui::GetWindowPos();
  origin.y += title;
  for (Control& c : d->controls) DrawControl(d, c, origin);
  ImGui::EndDisabled();
  ImGui::End();
  ImGui::PopStyleVar();
  if (!open) S().actions.push_back([d] { CloseDialogBox(d); });
}

// The list windows (the debug variable window) float over the game's window.
void DrawListWindows() {
  for (const ListWindowView& w : OpenListWindows()) {
    ImGui::SetNextWindowPos(ImVec2(float(w.x), float(w.y)), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(float(w.width), float(w.height)), ImGuiCond_FirstUseEver);
    ImGui::Begin(Label(w.caption, w.rows).c_str(), nullptr, ImGuiWindowFlags_NoCollapse);
    for (const std::string& row : *w.rows) ImGui::TextUnformatted(Cp932ToUtf8(row).c_str());
    ImGui::End();
  }
}

// Draws and shows one frame: the client picture, the bar, the open dialogs.
void Render() {
  auto& info = sdl::MainWindow();
  if (!info.renderer || !S().main) return;
  UpdateLayout();
  // Only what changed is taken over; a redraw for the bar, a dialog or an expose takes nothing.
  Window* w = S().main;
  if (w->upload_all) {
    SDL_UpdateTexture(S().client, nullptr, w->pixels.data(), kClientWidth * 4);
  } else if (w->upload.left < w->upload.right && w->upload.top < w->upload.bottom) {
    SDL_Rect part{w->upload.left, w->upload.top, w->upload.right - w->upload.left, w->upload.bottom - w->upload.top};
    SDL_UpdateTexture(S().client, &part, w->pixels.data() + size_t(part.y) * kClientWidth + size_t(part.x),
                      kClientWidth * 4);
  }
  w->upload_all = false;
  w->upload = {};
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  if (BarShown() && ImGui::BeginMainMenuBar()) {
    ImGui::BeginDisabled(!S().dialogs.empty());
    DrawMenuEntries(S().main->menu);
    ImGui::EndDisabled();
    ImGui::EndMainMenuBar();
  }
  for (size_t i = 0; i < S().dialogs.size(); ++i) DrawDialog(S().dialogs[i], i + 1 == S().dialogs.size());
  DrawListWindows();
  ImGui::Render();
  SDL_SetRenderDrawColor(info.renderer, 0, 0, 0, 255);
  SDL_RenderClear(info.renderer);
  SDL_Rect dst{0, info.client_top, kClientWidth, kClientHeight};
  SDL_RenderCopy(info.renderer, S().client, nullptr, &dst);
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  SDL_RenderPresent(info.renderer);
  for (SDL_Texture* t : S().frame_textures) SDL_DestroyTexture(t);
  S().frame_textures.clear();
}

void RunActions() {
  auto actions = std::move(S().actions);
  S().actions.clear();
  for (auto& a : actions) a();
}

WParam VirtualKeyOf(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return WParam('A' + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return WParam('0' + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return WParam(kVkF1 + (k - SDLK_F1));
  switch (k) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return kVkReturn;
    case SDLK_ESCAPE: return kVkEscape;
    case SDLK_BACKSPACE: return kVkBack;
    case SDLK_TAB: return kVkTab;
    case SDLK_SPACE: return kVkSpace;
    case SDLK_PAGEUP: return kVkPrior;
    case SDLK_PAGEDOWN: return kVkNext;
    case SDLK_END: return kVkEnd;
    case SDLK_HOME: return kVkHome;
    case SDLK_LEFT: return kVkLeft;
    case SDLK_UP: return kVkUp;
    case SDLK_RIGHT: return kVkRight;
    case SDLK_DOWN: return kVkDown;
    case SDLK_INSERT: return kVkInsert;
    case SDLK_DELETE: return kVkDelete;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return kVkShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return kVkControl;
    case SDLK_LALT:
    case SDLK_RALT: return kVkMenu;
    default: return 0;
  }
}

uint32_t ModsOf(uint16_t mod) {
  return ((mod & KMOD_SHIFT) ? kModShift : 0u) | ((mod & KMOD_CTRL) ? kModCtrl : 0u) |
         ((mod & KMOD_ALT) ? kModAlt : 0u);
}

bool InBar(int y) { return BarShown() && y < kMenuBarHeight; }

// While a popup of the bar is open no frame of the game passes, as with a menu's own loop.
void MenuLoop() {
  int frames = 0;
  for (;;) {
    S().chosen_command = 0;
    Render();
    ++frames;
    if (S().chosen_command) PostMessage(S().main, kWmCommand, MakeWParam(S().chosen_command, 0), 0);
    bool open = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
    if (!open && frames >= 2) break;
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, 50)) continue;
    do {
      ImGui_ImplSDL2_ProcessEvent(&e);
      if (e.type == SDL_QUIT) PostMessage(S().main, kWmClose, 0, 0);
    } while (SDL_PollEvent(&e));
  }
  Render();
}

void HandleEvent(const SDL_Event& e, bool& redraw) {
  Window* w = S().main;
  int top = sdl::MainWindow().client_top;
  switch (e.type) {
    case SDL_QUIT: PostMessage(w, kWmClose, 0, 0); break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: PostMessage(w, kWmClose, 0, 0); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          PostMessage(w, kWmActivateApp, 1, 0);
          PostMessage(w, kWmActivate, 1, 0);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          PostMessage(w, kWmActivate, 0, 0);
          PostMessage(w, kWmActivateApp, 0, 0);
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          InvalidateWindow(w);
          redraw = true;
          break;
        default: break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      WParam vk = VirtualKeyOf(e.key.keysym.sym);
      if (!vk) break;
      uint32_t mods = ModsOf(e.key.keysym.mod);
      bool down = e.type == SDL_KEYDOWN;
      bool sys = (mods & kModAlt) || vk == kVkF10;
      uint32_t msg = down ? (sys ? kWmSysKeyDown : kWmKeyDown) : (sys ? kWmSysKeyUp : kWmKeyUp);
      LParam lp = LParam(1) | LParam((mods & kModAlt) ? 1u << 29 : 0u) | LParam(e.key.repeat ? 1u << 30 : 0u) |
                  LParam(down ? 0u : 3u << 30);
      PostKeyMessage(w, msg, vk, lp, mods);
      break;
    }
    case SDL_TEXTINPUT:
      for (char ch : Utf8ToCp932(std::string_view(e.text.text))) PostMessage(w, kWmChar, WParam(uint8_t(ch)), 1);
      break;
    case SDL_MOUSEMOTION:
      if (InBar(e.motion.y)) {
        redraw = true;  // the bar shows where the pointer is
      } else {
        PostMessage(w, kWmSetCursor, WParam(0), MakeLParam(kHtClient, kWmMouseMove));
        PostMessage(w, kWmMouseMove, 0, MakeLParam(e.motion.x, e.motion.y - top));
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      if (InBar(e.button.y)) {
        if (down) MenuLoop();
        break;
      }
      uint32_t msg = 0;
      switch (e.button.button) {
        case SDL_BUTTON_LEFT: msg = down ? kWmLButtonDown : kWmLButtonUp; break;
        case SDL_BUTTON_RIGHT: msg = down ? kWmRButtonDown : kWmRButtonUp; break;
        case SDL_BUTTON_MIDDLE: msg = down ? kWmMButtonDown : kWmMButtonUp; break;
        default: break;
      }
      if (msg) PostMessage(w, msg, 0, MakeLParam(e.button.x, e.button.y - top));
      break;
    }
    case SDL_MOUSEWHEEL: PostMessage(w, kWmMouseWheel, MakeWParam(0, uint32_t(e.wheel.y * 120)), 0); break;
    default: break;
  }
}

void SdlCreateMain(Window* w) {
  auto& info = sdl::MainWindow();
  S().main = w;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
    return;
  }
  int top = w->menu ? kMenuBarHeight : 0;
  info.window = SDL_CreateWindow(Cp932ToUtf8(w->caption).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 kClientWidth, kClientHeight + top, SDL_WINDOW_SHOWN);
  if (!info.window) {
    std::fprintf(stderr, "SDL window: %s\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return;
  }
  info.renderer = SDL_CreateRenderer(info.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!info.renderer) info.renderer = SDL_CreateRenderer(info.window, -1, SDL_RENDERER_SOFTWARE);
  info.client_top = top;
  if (!info.renderer) return;
  S().client = SDL_CreateTexture(info.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kClientWidth,
                                 kClientHeight);
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  std::string font = FontFile("IPAGothic");
  if (font.empty() || !io.Fonts->AddFontFromFileTTF(font.c_str(), 14.0f, nullptr, io.Fonts->GetGlyphRangesJapanese()))
    io.Fonts->AddFontDefault();
  ImGuiStyle& style = ImGui::GetStyle();
  style.FramePadding.y = (float(kMenuBarHeight) - 14.0f) / 2;  // the bar is exactly kMenuBarHeight high
  style.DisplaySafeAreaPadding = ImVec2(0, 0);
  style.WindowRounding = 0;
  ImGui::StyleColorsLight();
  ImGui_ImplSDL2_InitForSDLRenderer(info.window);
  ImGui_ImplSDLRenderer_Init(info.renderer);
  S().imgui = true;
  SDL_StartTextInput();
  Render();
}

void SdlDestroyMain(Window*) {
  auto& info = sdl::MainWindow();
  if (S().imgui) {
    ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    S().imgui = false;
  }
  if (S().client) SDL_DestroyTexture(S().client);
  if (info.renderer) SDL_DestroyRenderer(info.renderer);
  if (info.window) {
    SDL_DestroyWindow(info.window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  info = {};
  S() = {};
}

void SdlPump() {
  if (!S().imgui) return;
  bool redraw = false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    ImGui_ImplSDL2_ProcessEvent(&e);
    HandleEvent(e, redraw);
  }
  if (redraw) Render();
}

bool SdlWait() {
  if (!S().imgui) return false;
  SDL_WaitEventTimeout(nullptr, 100);
  return true;
}

void SdlPresent(Window*) { Render(); }

void SdlRunDialog(Dialog* d) {
  if (d->owner && sdl::MainWindow().renderer == nullptr) d->owner = nullptr;
  if (S().imgui) LoadControlFonts(d);
  if (!S().imgui || AutoAnswer()) {
    // Nothing to show it on, or an unattended run: draw a few frames when there is a
    // window, then answer as Escape would.
    if (S().imgui) {
      S().dialogs.push_back(d);
      for (int i = 0; i < 3 && !d->ended; ++i) {
        if (d->paint_due) {
          d->paint_due = false;
          SendToDialog(d, kWmPaint, 0, 0);
        }
        Render();
        S().actions.clear();
        if (sdl::DialogFrameHook hook = sdl::CurrentDialogFrameHook()) hook(d);
      }
      S().dialogs.pop_back();
    }
    std::fprintf(stderr, "[dialog] %d %s -> cancel\n", d->tmpl->id, Cp932ToUtf8(d->caption).c_str());
    CloseDialogBox(d);
    EndDialog(d, -1);
    Render();
    return;
  }
  S().dialogs.push_back(d);
  int settle = 2;  // frames drawn after input, so ImGui's state catches up
  while (!d->ended) {
    if (d->paint_due) {
      d->paint_due = false;
      SendToDialog(d, kWmPaint, 0, 0);
      settle = 2;
    }
    if (settle > 0) {
      Render();
      RunActions();
      --settle;
      if (d->ended) break;
    }
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, 100)) continue;
    std::vector<uint16_t> keys;
    do {
      ImGui_ImplSDL2_ProcessEvent(&e);
      if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
        S().actions.push_back([d] { CloseDialogBox(d); });
      if (e.type == SDL_KEYDOWN) {
        WParam vk = VirtualKeyOf(e.key.keysym.sym);
        bool typing = ImGui::GetIO().WantTextInput;
        if (vk == kVkReturn || vk == kVkEscape || (!typing && vk >= kVkPrior && vk <= kVkDown))
          keys.push_back(uint16_t(vk));
      }
    } while (SDL_PollEvent(&e));
    for (uint16_t vk : keys) S().actions.push_back([d, vk] { PressDialogKey(d, vk); });
    settle = 2;
  }
  S().dialogs.pop_back();
  S().actions.clear();
  Render();
}

WindowRect SdlDesktop() {
  SDL_DisplayMode mode;
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &mode) == 0) return {0, 0, mode.w, mode.h};
  return {0, 0, 1024, 768};
}

void SdlShowCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

}  // namespace

const WindowOps kSdlWindowOps = {SdlCreateMain, SdlDestroyMain, SdlPump,    SdlWait,
                                 SdlPresent,    SdlRunDialog,   SdlDesktop, SdlShowCursor};

}  // namespace plat
