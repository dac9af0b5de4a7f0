// Message text laid out one character at a time in a fixed-cell grid: breaks at the box's
// right edge and at line feeds, scrolls the box by a line when the pen leaves its bottom, and
// draws each character with optional shadow, outline and bold passes.
#pragma once

#include <cstdint>

#include "base/rect.h"

class DibSurface;

struct TextLayout;

// Hook events, in the order a character can raise them.
enum TextLayoutEvent : int32_t {
  kLayoutBeforeGlyph = 0,  // result 1: skip the character entirely
  kLayoutDrawn = 1,
  kLayoutWrapped = 2,
  kLayoutLineFeed = 3,
  kLayoutBeforeScroll = 4,  // nonzero: leave the pixels where they are
};

enum TextLayoutStyle : uint32_t {
  kStyleBold = 1,
  kStyleShadow = 2,
  kStyleOutline = 4,
  kStyleOutlineOnly = 8,  // the outline without the body
};

using TextLayoutHook = int32_t (*)(TextLayout* layout, DibSurface* surface, int32_t event, uint32_t ch);

struct TextLayout {
  Rect box;                      // surface pixels the text may occupy
  int32_t pen_x = 0, pen_y = 0;  // relative to the box's top-left corner
  uint32_t text_color = 0;
  uint32_t shadow_color = 0;
  uint32_t outline_color = 0;
  uint32_t style = 0;
  int32_t cell_width = 0;
  int32_t line_height = 0;
  TextLayoutHook hook = nullptr;

  static void Init(TextLayout* layout);
  // Places character ch (a double-byte Shift-JIS character has its lead byte in the high 8
  // bits; 0x0A is a line feed) and grows dirty by what changed. Always returns 1.
  static int PutGlyph(DibSurface* surface, TextLayout* layout, uint32_t ch, Rect* dirty);
};
