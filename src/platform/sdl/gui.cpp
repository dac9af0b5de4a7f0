// The Dear ImGui context of an SDL renderer: the font built from the characters asked for,
// ImGui's input fed from SDL events, and a frame drawn through ImGui's SDL_Renderer backend.
#include "platform/sdl/gui.h"

#include <backends/imgui_impl_sdlrenderer.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <imgui.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

#include "platform/debug_output.h"
#include "platform/sjis.h"

namespace plat::sdl {
namespace {

// The file fontconfig gives for a family, asked once per family.
std::string FindFontFile(const std::string& family) {
  static std::map<std::string, std::string> known;
  auto found = known.find(family);
  if (found != known.end()) return found->second;
  // The entry is made before fontconfig is asked, so a failed lookup is remembered as an empty
  // path and not tried again.
  std::string& path = known[family];
  if (!FcInit()) return path;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8* file = nullptr;
    // The file string belongs to the match, so it is copied into the map before the match is
    // destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) path = reinterpret_cast<char*>(file);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return path;
}

// The next code point of UTF-8 text (a broken sequence gives U+FFFD for its first byte).
uint32_t NextCodePoint(std::string_view s, size_t* i) {
  uint8_t b = uint8_t(s[(*i)++]);
  if (b < 0x80) return b;
  // The lead byte's top bits give the number of continuation bytes: 0xE3 gives 2. A stray
  // continuation byte or a sequence cut off by the end of the text gives U+FFFD.
  size_t extra = (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : 0;
  if (extra == 0 || *i + extra > s.size()) return 0xFFFD;
  // The mask keeps the lead byte's payload bits, and each continuation byte adds six more: E3 81
  // 82 starts as 3, then becomes 0xC1, then 0x3042.
  uint32_t cp = b & (0x3Fu >> extra);
  for (size_t k = 0; k < extra; ++k) {
    uint8_t c = uint8_t(s[*i + k]);
    // The index still stands just after the lead byte here, so the next call resumes at the first
    // byte that followed it.
    if ((c & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (c & 0x3F);
  }
  *i += extra;
  return cp;
}

// A font file, mapped while an atlas is built from it.
class MappedFont {
 public:
  // A failure at any step leaves data() null, which the caller has to test. The descriptor can be
  // closed at once because the mapping outlives it.
  explicit MappedFont(const std::string& path) {
    int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size > 0) {
      void* data = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (data != MAP_FAILED) {
        data_ = data;
        size_ = size_t(st.st_size);
      }
    }
    if (fd >= 0) ::close(fd);
  }
  ~MappedFont() {
    if (data_) ::munmap(data_, size_);
  }
  MappedFont(const MappedFont&) = delete;
  MappedFont& operator=(const MappedFont&) = delete;
  void* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  void* data_ = nullptr;
  size_t size_ = 0;
};

// ImGui does not free the string it gets, so it is held here until the next call replaces it.
const char* GetClipboard(void*) {
  static char* text = nullptr;
  if (text) SDL_free(text);
  text = SDL_GetClipboardText();
  return text;
}

void SetClipboard(void*, const char* text) { SDL_SetClipboardText(text); }

}  // namespace

// The renderer backend shuts down on the current context, so this one is made current first. The
// earlier context comes back afterwards, unless it was the one just destroyed.
Gui::~Gui() {
  if (!context_) return;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(context_);
  ImGui_ImplSDLRenderer_Shutdown();
  ImGui::DestroyContext(context_);
  ImGui::SetCurrentContext(previous == context_ ? nullptr : previous);
}

bool Gui::Init(SDL_Renderer* renderer) {
  if (!renderer) return false;
  renderer_ = renderer;
  IMGUI_CHECKVERSION();
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  // With null names ImGui writes neither a settings file nor a log file.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.SetClipboardTextFn = SetClipboard;
  io.GetClipboardTextFn = GetClipboard;
  const int keys[][2] = {
      {ImGuiKey_Tab, SDL_SCANCODE_TAB},
      {ImGuiKey_LeftArrow, SDL_SCANCODE_LEFT},
      {ImGuiKey_RightArrow, SDL_SCANCODE_RIGHT},
      {ImGuiKey_UpArrow, SDL_SCANCODE_UP},
      {ImGuiKey_DownArrow, SDL_SCANCODE_DOWN},
      {ImGuiKey_PageUp, SDL_SCANCODE_PAGEUP},
      {ImGuiKey_PageDown, SDL_SCANCODE_PAGEDOWN},
      {ImGuiKey_Home, SDL_SCANCODE_HOME},
      {ImGuiKey_End, SDL_SCANCODE_END},
      {ImGuiKey_Insert, SDL_SCANCODE_INSERT},
      {ImGuiKey_Delete, SDL_SCANCODE_DELETE},
      {ImGuiKey_Backspace, SDL_SCANCODE_BACKSPACE},
      {ImGuiKey_Space, SDL_SCANCODE_SPACE},
      {ImGuiKey_Enter, SDL_SCANCODE_RETURN},
      {ImGuiKey_Escape, SDL_SCANCODE_ESCAPE},
      {ImGuiKey_KeyPadEnter, SDL_SCANCODE_KP_ENTER},
      {ImGuiKey_A, SDL_SCANCODE_A},
      {ImGuiKey_C, SDL_SCANCODE_C},
      {ImGuiKey_V, SDL_SCANCODE_V},
      {ImGuiKey_X, SDL_SCANCODE_X},
      {ImGuiKey_Y, SDL_SCANCODE_Y},
      {ImGuiKey_Z, SDL_SCANCODE_Z},
  };
  // KeyMap turns an ImGui key into an index of KeysDown. Key() fills KeysDown by scancode, so the
  // table must hold scancodes and not keycodes.
  for (const auto& k : keys) io.KeyMap[k[0]] = k[1];
  ImGui::StyleColorsLight();
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowRounding = 0;
  style.DisplaySafeAreaPadding = ImVec2(0, 0);
  ImGui_ImplSDLRenderer_Init(renderer);
  // Printable ASCII is wanted from the start, and NeedCp932 relies on that when it skips pure
  // ASCII text.
  for (uint32_t c = 0x20; c < 0x7F; ++c) wanted_[c] = true;
  last_ticks_ = SDL_GetTicks64();
  return true;
}

void Gui::Need(std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();) {
    uint32_t cp = NextCodePoint(utf8, &i);
    // Control characters and code points above U+FFFF are passed over. Only a character not yet
    // wanted makes the font due, so naming the same texts before every frame costs no rebuild.
    if (cp < wanted_.size() && cp >= 0x20 && !wanted_[cp]) {
      wanted_[cp] = true;
      font_due_ = true;
    }
  }
}

void Gui::NeedCp932(std::string_view cp932) {
  bool ascii = true;
  for (char c : cp932) ascii = ascii && uint8_t(c) < 0x80;
  if (!ascii) Need(Cp932ToUtf8(cp932));
}

// Rebuilds the whole atlas, since glyphs cannot be added to a built one here. It must run outside
// a frame, and every ImFont pointer handed out earlier is stale afterwards.
void Gui::BuildFont() {
  ImGuiIO& io = ImGui::GetIO();
  ranges_.clear();
  for (uint32_t c = 1; c < wanted_.size(); ++c) {
    if (!wanted_[c]) continue;
    // Neighbouring characters merge into inclusive pairs: 0x20 to 0x7E and a lone 0x3042 give
    // 0x20, 0x7E, 0x3042, 0x3042, then the 0 that ends the list.
    uint32_t last = c;
    while (last + 1 < wanted_.size() && wanted_[last + 1]) ++last;
    ranges_.push_back(uint16_t(c));
    ranges_.push_back(uint16_t(last));
    c = last;
  }
  ranges_.push_back(0);
  ImGui_ImplSDLRenderer_DestroyFontsTexture();
  // This frees the old fonts, so the pointers in faces_ dangle until the loop below replaces them.
  io.Fonts->Clear();
  // The default font first (ImGui's font 0), then the other faces asked for.
  std::map<std::string, MappedFont> files;
  // Sizes of the same file share one mapping. The mappings live until the function returns,
  // because Build still reads them.
  auto add = [&](const std::string& path, float pixels) -> ImFont* {
    const MappedFont& file = files.try_emplace(path, path).first->second;
    if (!file.data()) return nullptr;
    ImFontConfig config;
    config.FontDataOwnedByAtlas = false;  // the mapping goes once the atlas is built
    return io.Fonts->AddFontFromMemoryTTF(file.data(), int(file.size()), pixels, &config,
                                          reinterpret_cast<const ImWchar*>(ranges_.data()));
  };
  ImFont* font = add(FindFontFile("IPAGothic"), kGuiFontPixels);
  // The first font added becomes the default, so a fallback has to be added before the other
  // faces.
  if (!font) font = io.Fonts->AddFontDefault();
  for (auto& [key, face] : faces_) face = add(key.first, float(key.second));
  io.Fonts->Build();
  ImGui_ImplSDLRenderer_CreateFontsTexture();
  io.Fonts->ClearTexData();    // the renderer holds the pixels now
  io.Fonts->ClearInputData();  // and the glyphs are in the fonts: the files are not read again
  // A character the font does not have would show as '?': say which.
  for (size_t i = 0; i + 1 < ranges_.size(); i += 2)
    for (uint32_t c = ranges_[i]; c <= ranges_[i + 1]; ++c)
      if (!font->FindGlyphNoFallback(ImWchar(c))) {
        char line[48];
        std::snprintf(line, sizeof line, "[gui] no glyph for U+%04X\n", unsigned(c));
        DebugOutput(line);
        wanted_[c] = false;  // asked for again, it is reported again
      }
  font_due_ = false;
}

ImFont* Gui::Font(const std::string& family, int pixels) {
  // The key holds the file and not the family, so two families that resolve to one file share a
  // face at the same size.
  auto key = std::make_pair(FindFontFile(family), pixels);
  if (key.first.empty()) return nullptr;
  auto [at, added] = faces_.try_emplace(key, nullptr);
  if (added) font_due_ = true;
  // A rebuild changes this pointer, so callers ask again for each frame and do not keep it.
  return at->second;
}

void Gui::UpdateFont() {
  if (font_due_) BuildFont();
}

// Input and frame calls go to ImGui's current context, not to context_, so this Gui's context must
// be current.
void Gui::MouseMove(float x, float y) { ImGui::GetIO().MousePos = ImVec2(x, y); }

// ImGui reads this position as no mouse at all, so nothing stays hovered.
void Gui::MouseLeft() { ImGui::GetIO().MousePos = ImVec2(-FLT_MAX, -FLT_MAX); }

void Gui::MouseButton(int button, bool down) {
  if (button < 0 || button > 2) return;
  down_[button] = down;
  // A press and release between two frames leaves down_ false but this flag set, so BeginFrame
  // still reports the button down for one frame.
  if (down) pressed_[button] = true;
}

// Several wheel events before a frame add up; ImGui resets the sum when the frame ends.
void Gui::Wheel(float lines) { ImGui::GetIO().MouseWheel += lines; }

void Gui::Key(SDL_Scancode scancode, bool down, uint16_t mods) {
  ImGuiIO& io = ImGui::GetIO();
  if (int(scancode) < IM_ARRAYSIZE(io.KeysDown)) io.KeysDown[scancode] = down;
  io.KeyShift = (mods & KMOD_SHIFT) != 0;
  io.KeyCtrl = (mods & KMOD_CTRL) != 0;
  io.KeyAlt = (mods & KMOD_ALT) != 0;
}

void Gui::Text(const char* utf8) {
  // Typed characters join the font before the next BeginFrame, so the frame that first shows them
  // has their glyphs.
  Need(utf8);
  ImGui::GetIO().AddInputCharactersUTF8(utf8);
}

void Gui::KeyEvent(const SDL_Event& e) {
  if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP)
    Key(e.key.keysym.scancode, e.type == SDL_KEYDOWN, e.key.keysym.mod);
  else if (e.type == SDL_TEXTINPUT)
    Text(e.text.text);
}

void Gui::BeginFrame(int width, int height) {
  // The fonts are rebuilt before NewFrame, which locks the atlas until the frame ends.
  UpdateFont();
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(float(width), float(height));
  uint64_t now = SDL_GetTicks64();
  // ImGui needs a time step above zero, so two frames within the same millisecond count as 1 ms
  // apart; 16 ms gives 0.016.
  io.DeltaTime = now > last_ticks_ ? float(now - last_ticks_) / 1000.0f : 1.0f / 1000.0f;
  last_ticks_ = now;
  for (int b = 0; b < 3; ++b) {
    io.MouseDown[b] = down_[b] || pressed_[b];
    pressed_[b] = false;
  }
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui::NewFrame();
}

void Gui::EndFrame() { ImGui::Render(); }

// Uses the draw data that EndFrame produced, so it comes after EndFrame and before the next
// BeginFrame.
void Gui::Draw() { ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData()); }

}  // namespace plat::sdl
