// The window object and the font enumeration as the entry's table reaches them.
#include "entry/window_parts.h"

#include "draw/screen_objects.h"
#include "entry/engine_parts.h"
#include "game/game_screen.h"
#include "platform/text.h"

namespace {

struct FontEnumContext {
  FontEnumProc proc;
  intptr_t user;
};

// The platform's font enumeration as the entry's callback sees it.
void EnumerateFonts(plat::Window*, uint8_t char_set, FontEnumProc proc, intptr_t user) {
  plat::LogFont filter;
  filter.char_set = char_set;
  FontEnumContext context{proc, user};
  plat::EnumFontFamiliesEx(
      filter,
      [](const plat::EnumLogFont* font, const plat::TextMetrics*, uint32_t font_type, intptr_t data) {
        auto* c = reinterpret_cast<FontEnumContext*>(data);
        FontFamilyEntry entry{font->full_name, font->log_font.char_set, font->log_font.pitch_and_family};
        return c->proc(entry, font_type, c->user);
      },
      reinterpret_cast<intptr_t>(&context));
}

// The window object as the entry and the frame step reach it.
class WindowObjectAdapter : public WindowObjectPart {
 public:
  void Attach(plat::Window* window) override { object_.Attach(window); }
  void SetBackgroundColor(uint32_t argb) override { object_.SetBackgroundColor(argb); }
  void Present() override { object_.Present(nullptr, 0); }
  WindowObject* object() { return &object_; }
  void Repaint() {
    object_.Invalidate(nullptr);
    object_.Present(nullptr, 1);
  }

 private:
  WindowObject object_;
};

WindowObjectAdapter* g_window_object_adapter = nullptr;  // lives until the process ends

WindowObjectPart* CreateWindowObject() {
  if (!g_window_object_adapter) g_window_object_adapter = new WindowObjectAdapter;
  g_window_root = g_window_object_adapter->object();
  return g_window_object_adapter;
}

}  // namespace

void FillWindowParts(EngineParts& parts) {
  parts.create_window_object = CreateWindowObject;
  parts.enumerate_fonts = EnumerateFonts;
}

void RepaintWindowObject() {
  if (g_window_object_adapter) g_window_object_adapter->Repaint();
}
