// Glyph placement of the text windows and the backlog.
#include "draw/text_layout.h"

#include <algorithm>

#include "pixel/dib_surface.h"
#include "platform/gdi.h"

namespace {

// Each PutGlyph call takes one character through wrapping, scrolling and drawing in that order, so
// the glyph's position is settled before a pixel of it is drawn. The pen stays in the TextLayout
// between calls, relative to the box, while drawing and the dirty rectangle use surface
// coordinates. Shadow passes go down first, then the outline, then the body, so that later passes
// cover earlier ones.
constexpr uint32_t kLineFeed = 0x0A;

struct Offset {
  int32_t dx, dy;
};

// The eight neighbours of (1, 1), the shadow's own offset: kOutlineRing moved one pixel right and
// down. The centre is absent because PutGlyph draws it separately.
constexpr Offset kShadowRing[] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
constexpr Offset kShadowRingBold[] = {{3, 0}, {3, 1}, {3, 2}};
constexpr Offset kOutlineRing[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
constexpr Offset kOutlineRingBold[] = {{2, -1}, {2, 0}, {2, 1}};

// Adds in 64 bits and saturates, so an extreme pen or box coordinate stays at the int32_t limit
// instead of wrapping to the other side.
int32_t Add(int32_t a, int64_t b) { return int32_t(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX)); }

// dirty = (dirty united with r) intersected with the surface: an empty operand of the union
// adds nothing, and a result outside the surface is all zeros.
void Unite(Rect* dirty, const Rect& r, const DibSurface* surface) {
  *dirty = IntersectRects(UnionRects(*dirty, r), Rect{0, 0, surface->width(), surface->height()});
}

template <size_t N>
void Passes(DibSurface* surface, const Offset (&offsets)[N], int32_t x, int32_t y, const char* text, uint32_t color) {
  for (const Offset& o : offsets) surface->DrawTextColor(Add(x, o.dx), Add(y, o.dy), nullptr, text, color);
}

}  // namespace

void TextLayout::Init(TextLayout* layout) {
  *layout = TextLayout{};
  layout->text_color = 0xFFFFFFFF;
  layout->shadow_color = 0xFF000000;
  layout->outline_color = 0xFF000000;
  layout->cell_width = 16;
  layout->line_height = 16;
}

int TextLayout::PutGlyph(DibSurface* surface, TextLayout* layout, uint32_t ch, Rect* dirty) {
  TextLayout& l = *layout;
  ch &= 0xFFFF;
  // Skipping returns before the pen or dirty has changed.
  if (l.hook && l.hook(layout, surface, kLayoutBeforeGlyph, ch) == 1) return 1;

  const bool double_byte = ch >= 0x100;
  const int32_t box_width = l.box.right - l.box.left;
  const int32_t box_height = l.box.bottom - l.box.top;
  // The break tests a full-width 16 or half-width 8 pixels, whatever the cell width.
  if ((double_byte && int64_t(l.pen_x) + 16 > box_width) ||
      (!double_byte && ch != kLineFeed && int64_t(l.pen_x) + 8 > box_width)) {
    // A box 100 wide takes a full-width character at pen_x 84 (84 + 16 = 100) but wraps it at 85.
    // The character itself is then drawn on the new line.
    l.pen_x = 0;
    l.pen_y = Add(l.pen_y, l.line_height);
    if (l.hook) l.hook(layout, surface, kLayoutWrapped, ch);
  }

  // Scrolling waits for the next character, so a line feed on the last line does not scroll by
  // itself. With height 64 and lines of 16, a pen at 64 returns to 48.
  if (l.pen_y >= box_height) {
    if (!l.hook || l.hook(layout, surface, kLayoutBeforeScroll, 0) == 0) {
      if (plat::Dc* dc = surface->GetMemDC()) {
        const plat::GdiRect box{l.box.left, l.box.top, l.box.right, l.box.bottom};
        plat::ScrollDc(dc, 0, -l.line_height, &box, &box);
        surface->ReleaseMemDC();
      }
    }
    // This and the clearing below happen even when the hook kept the pixels in place.
    l.pen_y = Add(l.pen_y, -int64_t(l.line_height));
    // The cleared line never reaches above the box, even when a line is taller than the box.
    Rect last{l.box.left, std::max(Add(l.box.bottom, -int64_t(l.line_height)), l.box.top), l.box.right, l.box.bottom};
    surface->FillRect(&last, 0);
    Unite(dirty, l.box, surface);
  }

  if (ch == kLineFeed) {
    l.pen_x = 0;
    l.pen_y = Add(l.pen_y, l.line_height);
    if (l.hook) l.hook(layout, surface, kLayoutLineFeed, kLineFeed);
    return 1;
  }

  const int32_t x = Add(l.box.left, l.pen_x);
  const int32_t y = Add(l.box.top, l.pen_y);
  char text[3] = {};
  if (double_byte) {
    // 0x82A0 becomes the bytes 82 A0, lead byte first; the zeroed third byte ends the string.
    text[0] = char(ch >> 8);
    text[1] = char(ch & 0xFF);
  } else {
    text[0] = char(ch);
  }
  const bool bold = (l.style & kStyleBold) != 0;
  const bool outline = (l.style & (kStyleOutline | kStyleOutlineOnly)) != 0;
  if (l.style & kStyleShadow) {
    surface->DrawTextColor(Add(x, 1), Add(y, 1), nullptr, text, l.shadow_color);
    if (outline) {
      Passes(surface, kShadowRing, x, y, text, l.shadow_color);
      if (bold) Passes(surface, kShadowRingBold, x, y, text, l.shadow_color);
    } else if (bold) {
      surface->DrawTextColor(Add(x, 2), Add(y, 1), nullptr, text, l.shadow_color);
    }
  }
  if (outline) {
    Passes(surface, kOutlineRing, x, y, text, l.outline_color);
    if (bold) Passes(surface, kOutlineRingBold, x, y, text, l.outline_color);
  }
  if (!(l.style & kStyleOutlineOnly)) {
    surface->DrawTextColor(x, y, nullptr, text, l.text_color);
    if (bold) surface->DrawTextColor(Add(x, 1), y, nullptr, text, l.text_color);
  }

  l.pen_x = Add(l.pen_x, double_byte ? l.cell_width : l.cell_width / 2);

  const int32_t w = l.cell_width + (bold ? 1 : 0) + ((l.style & kStyleShadow) ? 1 : 0);
  const int32_t h = l.line_height + ((l.style & kStyleShadow) ? 1 : 0);
  Rect cell{x, y, Add(x, w), Add(y, h)};
  if (outline) cell = Rect{Add(x, -1), Add(y, -1), Add(cell.right, 1), Add(cell.bottom, 1)};
  Unite(dirty, cell, surface);

  if (l.hook) l.hook(layout, surface, kLayoutDrawn, ch);
  return 1;
}
