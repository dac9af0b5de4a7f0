// Text windows: a transparent 32-bit canvas on which message text is laid out character by
// character with an optional per-character delay, a per-character hook and style changes
// carried in the cells; and the animated wait cursor.
#pragma once

#include <cstdint>
#include <memory>

#include "draw/screen_objects.h"
#include "draw/text_layout.h"
#include "game/text_cells.h"
#include "pixel/font.h"

struct ACT;

using TextHook = void (*)(uint32_t argument);

class TextWindowBase {
 public:
  TextWindowBase() = default;
  virtual ~TextWindowBase() = default;

  virtual void Clear(uint32_t color) = 0;
  virtual void SetCursor(int32_t x, int32_t y) = 0;
  virtual int32_t NewLine() = 0;
  virtual Point GetCursor() = 0;
  virtual Point GetFontMetrics() = 0;  // (cell width, line height)
  virtual uint32_t GetTextColor() = 0;
  virtual uint32_t GetOutlineColor() = 0;
  virtual uint32_t GetShadowColor() = 0;
  virtual void SetTextColor(uint32_t color) = 0;
  virtual void SetOutlineColor(uint32_t color) = 0;
  virtual void SetShadowColor(uint32_t color) = 0;
  virtual void SetFont(int32_t size, int32_t gap, const char* face) = 0;
  virtual uint32_t GetLayoutSpare() = 0;
  virtual int32_t GetWidth() = 0;
  virtual int32_t GetHeight() = 0;
  virtual void Hide() = 0;
  virtual void Show() = 0;
  virtual void Begin(uint32_t color, uint32_t delay, const TextCell* cells, TextHook hook, uint32_t argument) = 0;
  // The text as cells, begun, the cells released.
  virtual void SetText(uint32_t color, uint32_t delay, const char* text, TextHook hook, uint32_t argument);
  virtual void ForEachCell(const TextCell* cells) = 0;
  virtual void PutCell(const TextCell& cell) = 0;
  virtual uint32_t WaitClick(int32_t cursor, int32_t channel) = 0;
  virtual uint32_t SetStyle(uint32_t style) = 0;
  virtual uint32_t GetStyle() = 0;

  TextHook hook = nullptr;
  uint32_t hook_argument = 0;
  uint32_t delay = 0;           // per-character delay, ms
  uint32_t waiting = 0;         // 0: no per-character wait
  uint32_t skip_hold_time = 0;  // ms
};

class TextWindow : public TextWindowBase, public CanvasObject {
 public:
  TextWindow(int32_t width, int32_t height);
  ~TextWindow() override;

  void Clear(uint32_t color) override;
  void SetCursor(int32_t x, int32_t y) override;
  int32_t NewLine() override;
  Point GetCursor() override;
  Point GetFontMetrics() override;
  uint32_t GetTextColor() override;
  uint32_t GetOutlineColor() override;
  uint32_t GetShadowColor() override;
  void SetTextColor(uint32_t color) override;
  void SetOutlineColor(uint32_t color) override;
  void SetShadowColor(uint32_t color) override;
  void SetFont(int32_t size, int32_t gap, const char* face) override;
  uint32_t GetLayoutSpare() override;
  int32_t GetWidth() override;
  int32_t GetHeight() override;
  void Hide() override;
  void Show() override;
  void Begin(uint32_t color, uint32_t delay, const TextCell* cells, TextHook hook, uint32_t argument) override;
  void ForEachCell(const TextCell* cells) override;
  void PutCell(const TextCell& cell) override;
  uint32_t WaitClick(int32_t cursor, int32_t channel) override;
  uint32_t SetStyle(uint32_t style) override;
  uint32_t GetStyle() override;
  // The animated cursor just beyond the window's bottom-right corner, in the window's parent,
  // as a frame task that ends on a click, on a held skip key after the skip-hold time, or
  // when the voice on the channel (not -1) ends.
  virtual ACT* StartWaitCursor(int32_t cursor, int32_t channel);

  TextLayout& layout() { return layout_; }
  Font* font() const { return font_.get(); }

 private:
  TextLayout layout_;
  std::unique_ptr<Font> font_;  // always the canvas's font
};
