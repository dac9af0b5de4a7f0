// Glyph placement: the passes of each style, the dirty rectangle, breaks at the right edge and
// at line feeds, scrolling, the hook, and a rendered page of every style.
#include "draw/text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "draw/text_test_support.h"

namespace {

using texttest::InitGothic;
using texttest::Pass;

// Each test sets up a layout, feeds characters to PutGlyph one at a time, and checks the recorded
// passes, the hook's events, the pen and the dirty rectangle. A call first reports event 0, which
// can stop it. A line feed then moves the pen and reports 3, while a character may first break the
// line (2) or scroll the box (4) before it reports 1 and is drawn at the pen, which then advances.
// Pen positions are relative to the box, passes and dirty rectangles to the surface. Pen, dirty
// rectangle and logs carry over between calls, so tests reset them between cases.
constexpr uint32_t kKan = 0x8ABF;  // 漢
// Character codes are Shift-JIS: a two-byte character is packed lead byte first, a one-byte
// character is its plain value. The size of the code decides between a full and a half cell.
constexpr uint32_t kHalfA = 0xB1;  // ｱ

struct HookLog {
  std::vector<std::pair<int32_t, uint32_t>> events;
  std::vector<Point> pens;  // the pen at each event
  // No event is numbered -1, so by default each event is answered with 0 and the layout goes on.
  int32_t veto_event = -1;  // the event answered with veto_result
  int32_t veto_result = 0;
};
// RecordHook is a free function that gets no pointer to its test, so the log is global. SetUp
// replaces it, which keeps one test's events and veto out of the next.
HookLog g_hook;

int32_t RecordHook(TextLayout* layout, DibSurface*, int32_t event, uint32_t ch) {
  g_hook.events.emplace_back(event, ch);
  // Taken at the moment of the event, which lets a test tell whether the pen moved before or after
  // the hook was called.
  g_hook.pens.push_back(Point{layout->pen_x, layout->pen_y});
  return event == g_hook.veto_event ? g_hook.veto_result : 0;
}

class Layout : public texttest::TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    g_hook = HookLog{};
    InitGothic(&font, 16);
    Make32(&surface, 360, 120);
    surface.SetFont(&font);
    TextLayout::Init(&layout);
    layout.box = Rect{10, 20, 330, 84};  // 320 x 64: four lines of twenty characters
    layout.hook = RecordHook;
  }

  // Gives where each pass was drawn relative to the character's own corner, in drawing order.
  std::vector<std::pair<int32_t, int32_t>> PassOffsets(int32_t x, int32_t y) const {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const Pass& p : ops.passes) out.emplace_back(p.dst.left - x, p.dst.top - y);
    return out;
  }

  Font font;
  DibSurface surface{32};
  TextLayout layout;
  Rect dirty;
};

TEST_F(Layout, InitGivesWhiteTextBlackShadowAndOutlineInSixteenPixelCells) {
  TextLayout l;
  // Fields get other values first, so that Init has to reset them and cannot pass on the defaults
  // of a new object.
  l.box = Rect{1, 2, 3, 4};
  l.pen_x = 9;
  l.style = 7;
  l.hook = RecordHook;
  TextLayout::Init(&l);
  EXPECT_EQ(l.box, Rect{});
  EXPECT_EQ(l.pen_x, 0);
  EXPECT_EQ(l.pen_y, 0);
  EXPECT_EQ(l.text_color, 0xFFFFFFFFu);
  EXPECT_EQ(l.shadow_color, 0xFF000000u);
  EXPECT_EQ(l.outline_color, 0xFF000000u);
  EXPECT_EQ(l.style, 0u);
  EXPECT_EQ(l.cell_width, 16);
  EXPECT_EQ(l.line_height, 16);
  EXPECT_EQ(l.hook, nullptr);
}

TEST_F(Layout, EachStyleDrawsItsPassesInOrder) {
  const struct {
    uint32_t style;
    // Style is a set of bits: 1 draws the body twice, 2 adds a shadow, 4 a ring of eight around
    // the body, and 8 the ring without the body. Style 6 takes 1 + 8 for the shadow and its ring,
    // 8 for the outline and 1 for the body, 18 in all; style 10 leaves out the body and has 17.
    size_t passes;
  } counts[] = {{0, 1}, {1, 2}, {2, 2}, {3, 4}, {4, 9}, {5, 13}, {6, 18}, {7, 25}, {8, 8}, {10, 17}, {12, 8}};
  layout.text_color = 0xFF0000FF;
  layout.shadow_color = 0xFF00FF00;
  layout.outline_color = 0xFFFF0000;
  for (const auto& c : counts) {
    ops.passes.clear();
    layout.style = c.style;
    // Each glyph advances the pen, so it is put back to keep all styles at the same place, clear
    // of the box edges.
    layout.pen_x = 32, layout.pen_y = 16;
    ASSERT_EQ(TextLayout::PutGlyph(&surface, &layout, kKan, &dirty), 1);
    EXPECT_EQ(ops.passes.size(), c.passes) << "style " << c.style;
    for (const Pass& p : ops.passes) EXPECT_EQ(p.flags, 0x8E0u);
  }

  // Shadow, outline and bold together: every position, in order, with its colour.
  ops.passes.clear();
  layout.style = 7;
  layout.pen_x = 32, layout.pen_y = 16;
  TextLayout::PutGlyph(&surface, &layout, kKan, &dirty);
  const std::vector<std::pair<int32_t, int32_t>> want = {
      {1, 1},                                                                // shadow
      {0, 0},   {1, 0},  {2, 0},  {0, 1},  {2, 1}, {0, 2},  {1, 2}, {2, 2},  // shadow ring
      {3, 0},   {3, 1},  {3, 2},                                             // its bold column
      {-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1},  // outline ring
      {2, -1},  {2, 0},  {2, 1},                                             // its bold column
      {0, 0},   {1, 0}};                                                     // bold body
  // The order matters because later passes cover earlier ones: the shadow has to come first and
  // the body last to stay readable.
  EXPECT_EQ(PassOffsets(10 + 32, 20 + 16), want);
  // The shadow takes 1 + 8 + 3 = 12 passes, the outline 8 + 3 = 11 and the body 2, so the colour
  // changes at 12 and 23.
  for (size_t i = 0; i < ops.passes.size(); ++i)
    EXPECT_EQ(ops.passes[i].color, i < 12 ? 0xFF00FF00u : i < 23 ? 0xFFFF0000u : 0xFF0000FFu) << i;

  // Shadow and bold without outline: the shadow, its bold twin, the body twice.
  ops.passes.clear();
  layout.style = 3;
  layout.pen_x = 0, layout.pen_y = 0;
  TextLayout::PutGlyph(&surface, &layout, kKan, &dirty);
  EXPECT_EQ(PassOffsets(10, 20), (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {2, 1}, {0, 0}, {1, 0}}));
  // The text of a pass is the character's bytes: a single-byte one is one byte wide.
  ops.passes.clear();
  layout.style = 0;
  TextLayout::PutGlyph(&surface, &layout, kHalfA, &dirty);
  ASSERT_EQ(ops.passes.size(), 1u);
  EXPECT_EQ(ops.passes[0].mask, (Rect{0, 0, 8, 17}));
}

TEST_F(Layout, TheDirtyRectangleCoversTheCellAndItsDecorations) {
  const struct {
    uint32_t style;
    uint32_t ch;
    Rect before;
    // The plain cell is 16 x 16 from (10,20). Decorations widen it by their furthest pass: style 7
    // reaches from -1 to 3 across and from -1 to 2 down, which gives 9 to 26 + 3 = 29 and 19 to 36
    // + 2 = 38.
    Rect after;
  } cases[] = {
      {0, kKan, {}, {10, 20, 26, 36}},
      {0, kHalfA, {}, {10, 20, 26, 36}},  // a single-byte character marks the full cell
      {1, kKan, {}, {10, 20, 27, 36}},
      {2, kKan, {}, {10, 20, 27, 37}},
      {3, kKan, {}, {10, 20, 28, 37}},  // bold with shadow: 18 x 17
      {4, kKan, {}, {9, 19, 27, 37}},
      {7, kKan, {}, {9, 19, 29, 38}},
      {8, kKan, {}, {9, 19, 27, 37}},
      {0, kKan, {0, 0, 5, 5}, {0, 0, 26, 36}},              // united with what was dirty
      {0, kKan, {300, 100, 400, 200}, {10, 20, 360, 120}},  // and cut to the surface
  };
  for (const auto& c : cases) {
    layout.style = c.style;
    layout.pen_x = layout.pen_y = 0;
    // The glyph's rectangle is added to whatever is here, so each case has to set its own start.
    // In the last one the union would reach (400,200) and is cut to 360 x 120.
    dirty = c.before;
    TextLayout::PutGlyph(&surface, &layout, c.ch, &dirty);
    EXPECT_EQ(dirty, c.after) << "style " << c.style << " ch " << std::hex << c.ch;
  }
  layout.box = Rect{0, 0, 320, 64};
  layout.style = 4;
  layout.pen_x = layout.pen_y = 0;
  dirty = Rect{};
  TextLayout::PutGlyph(&surface, &layout, kKan, &dirty);
  EXPECT_EQ(dirty, (Rect{0, 0, 17, 17})) << "the outline's margin is cut at the surface's edge";

  // A cell wholly off the surface leaves an all-zero rectangle, not an inverted one.
  layout.box = Rect{400, 20, 720, 84};
  layout.style = 0;
  layout.pen_x = layout.pen_y = 0;
  dirty = Rect{};
  TextLayout::PutGlyph(&surface, &layout, kKan, &dirty);
  EXPECT_EQ(dirty, Rect{}) << "a glyph outside the surface";

  // An empty cell adds nothing to what was dirty.
  layout.box = Rect{10, 20, 330, 84};
  layout.cell_width = 0;
  layout.pen_x = layout.pen_y = 0;
  // The cell is zero wide at x 10. A union that did not test for emptiness would stretch this
  // rectangle to (10,36).
  dirty = Rect{0, 0, 5, 5};
  TextLayout::PutGlyph(&surface, &layout, kKan, &dirty);
  EXPECT_EQ(dirty, (Rect{0, 0, 5, 5})) << "an empty cell";
}

TEST_F(Layout, LinesBreakAtTheRightEdgeBySixteenAndEightPixels) {
  for (int i = 0; i < 20; ++i) TextLayout::PutGlyph(&surface, &layout, kKan, &dirty);
  // Twenty cells fill the 320 pixels exactly and the pen stays at the edge. The break waits for
  // the next character, so a full line alone does not open a new one.
  EXPECT_EQ(layout.pen_x, 320);
  EXPECT_EQ(layout.pen_y, 0);
  g_hook.events.clear();
  g_hook.pens.clear();
  ops.passes.clear();
  TextLayout::PutGlyph(&surface, &layout, kKan, &dirty);
  // The character is reported at the start, at the break and again when it is placed on the new
  // line.
  EXPECT_EQ(g_hook.events, (std::vector<std::pair<int32_t, uint32_t>>{{0, kKan}, {2, kKan}, {1, kKan}}));
  EXPECT_EQ(g_hook.pens[1], (Point{0, 16})) << "the break happened before event 2";
  EXPECT_EQ(ops.passes[0].dst.left, 10);
  EXPECT_EQ(ops.passes[0].dst.top, 36);
  EXPECT_EQ(layout.pen_x, 16);

  // Two single-byte characters take one double-byte cell; the test width is 8 pixels even
  // with wider cells, so a half cell that does not fit is still placed when 8 pixels do.
  layout.pen_x = 0, layout.pen_y = 0;
  TextLayout::PutGlyph(&surface, &layout, 'A', &dirty);
  TextLayout::PutGlyph(&surface, &layout, kHalfA, &dirty);
  EXPECT_EQ(layout.pen_x, 16);
  layout.cell_width = 24;
  // The fit is tested with 8 pixels, 312 + 8 = 320, but the pen moves by 24 / 2 = 12 and ends
  // beyond the box.
  layout.pen_x = 312;
  TextLayout::PutGlyph(&surface, &layout, 'A', &dirty);
  EXPECT_EQ(layout.pen_x, 324) << "312 + 8 fits; the advance is half the cell";
  EXPECT_EQ(layout.pen_y, 0);
  // The test gives 305 + 16 = 321, one pixel too many. After the break the pen advances from 0 by
  // the full cell of 24.
  layout.pen_x = 305;
  TextLayout::PutGlyph(&surface, &layout, kKan, &dirty);
  EXPECT_EQ(layout.pen_x, 24) << "305 + 16 does not fit";
  EXPECT_EQ(layout.pen_y, 16);
  // A box narrower than a character still gets it, overflowing to the right.
  layout.box.right = layout.box.left + 10;
  layout.pen_x = 0, layout.pen_y = 0;
  ops.passes.clear();
  TextLayout::PutGlyph(&surface, &layout, kKan, &dirty);
  EXPECT_EQ(layout.pen_y, 16);
  EXPECT_EQ(ops.passes.size(), 1u);
}

TEST_F(Layout, ALineFeedMovesThePenAndDrawsNothing) {
  layout.pen_x = 48, layout.pen_y = 16;
  dirty = Rect{};
  TextLayout::PutGlyph(&surface, &layout, 0x0A, &dirty);
  EXPECT_EQ(layout.pen_x, 0);
  EXPECT_EQ(layout.pen_y, 32);
  EXPECT_TRUE(ops.passes.empty());
  EXPECT_EQ(dirty, Rect{});
  // A line feed reports 0 and 3 but not 1, since no glyph is placed.
  EXPECT_EQ(g_hook.events, (std::vector<std::pair<int32_t, uint32_t>>{{0, 0x0A}, {3, 0x0A}}));
  // A line feed at the right edge is not a break; the next character after the last line
  // scrolls first.
  layout.pen_x = 320, layout.pen_y = 48;
  g_hook.events.clear();
  TextLayout::PutGlyph(&surface, &layout, 0x0A, &dirty);
  // The pen is now just past the last line, yet nothing has scrolled. The text stays in view until
  // another character needs the room; the scroll then reports event 4 with 0 in place of a
  // character.
  EXPECT_EQ(layout.pen_y, 64);
  TextLayout::PutGlyph(&surface, &layout, kKan, &dirty);
  EXPECT_EQ(g_hook.events,
            (std::vector<std::pair<int32_t, uint32_t>>{{0, 0x0A}, {3, 0x0A}, {0, kKan}, {4, 0}, {1, kKan}}));
  EXPECT_EQ(layout.pen_y, 48);
}

class LayoutScroll : public Layout {
 protected:
  static uint32_t LineColor(int32_t line) { return 0xFF000000u | uint32_t(line + 1) * 0x111111u; }
  // Fills the surface around the box, so a scroll or clear that spills over the edge is noticed.
  static constexpr uint32_t kOutside = 0xFFABCDEF;

  void SetUp() override {
    Layout::SetUp();
    layout.box = Rect{8, 4, 48, 68};  // 40 x 64
    for (int32_t y = 0; y < surface.height(); ++y)
      for (int32_t x = 0; x < surface.width(); ++x) Set(x, y, Inside(x, y) ? LineColor((y - 4) / 16) : kOutside);
  }
  bool Inside(int32_t x, int32_t y) const { return x >= 8 && x < 48 && y >= 4 && y < 68; }
  void Set(int32_t x, int32_t y, uint32_t v) { reinterpret_cast<uint32_t*>(surface.view().Row(y))[x] = v; }
};

TEST_F(LayoutScroll, TheFifthLineScrollsTheBoxUpOneLineAndClearsTheLast) {
  // 64 is the height of the box, so no line is left and the next character must scroll first.
  layout.pen_y = 64;
  dirty = Rect{};
  TextLayout::PutGlyph(&surface, &layout, kHalfA, &dirty);
  EXPECT_EQ(g_hook.events, (std::vector<std::pair<int32_t, uint32_t>>{{0, kHalfA}, {4, 0}, {1, kHalfA}}));
  EXPECT_EQ(layout.pen_y, 48);
  ASSERT_EQ(ops.fills.size(), 1u);
  // The last line begins at 68 - 16 = 52, and the fill covers the full width of the box.
  EXPECT_EQ(ops.fills[0], (Rect{8, 52, 48, 68}));
  ASSERT_EQ(ops.passes.size(), 1u);
  EXPECT_EQ(ops.passes[0].dst.top, 52) << "drawn at pen y 48";
  EXPECT_EQ(dirty, (Rect{8, 4, 48, 68})) << "the whole box (the glyph lies inside it)";
  for (int32_t y = 0; y < surface.height(); ++y)
    for (int32_t x = 0; x < surface.width(); ++x) {
      uint32_t want = !Inside(x, y) ? kOutside : y < 52 ? LineColor((y - 4) / 16 + 1) : 0;
      if (Inside(x, y) && y >= 52 && x < 16) continue;  // the new half-width glyph
      ASSERT_EQ(Pixel(surface, x, y), want) << x << "," << y;
    }
}

TEST_F(LayoutScroll, AHookCanKeepThePixelsButTheLineIsStillCleared) {
  g_hook.veto_event = 4;
  // Answering 1 to event 4 stops only the moving of the pixels. The pen still goes up a line and
  // the last line is still cleared, so a hook that does this has to show the scroll itself.
  g_hook.veto_result = 1;
  layout.pen_y = 64;
  // Here the line feed scrolls, because the pen is already past the last line when it arrives. At
  // 48, as in the earlier test, it would only have moved down.
  TextLayout::PutGlyph(&surface, &layout, 0x0A, &dirty);
  EXPECT_EQ(layout.pen_y, 64) << "up a line for the scroll, down a line for the feed";
  for (int32_t y = 4; y < 68; ++y) EXPECT_EQ(Pixel(surface, 20, y), y < 52 ? LineColor((y - 4) / 16) : 0u) << y;
}

TEST_F(LayoutScroll, TheClearedLineNeverReachesAboveAShortBox) {
  layout.box = Rect{8, 20, 48, 30};  // 10 pixels high, lines of 16
  layout.pen_y = 10;
  TextLayout::PutGlyph(&surface, &layout, 0x0A, &dirty);
  ASSERT_EQ(ops.fills.size(), 1u);
  // A full line up from the bottom would start at 30 - 16 = 14, above the box. The clear is held
  // to the box's top at 20, and rows 4 to 19 keep their colour.
  EXPECT_EQ(ops.fills[0], (Rect{8, 20, 48, 30}));
  for (int32_t y = 4; y < 20; ++y) EXPECT_EQ(Pixel(surface, 20, y), LineColor((y - 4) / 16)) << y;
  for (int32_t y = 20; y < 30; ++y) EXPECT_EQ(Pixel(surface, 20, y), 0u) << y;
}

TEST_F(Layout, AHookVetoAtTheStartChangesNothing) {
  g_hook.veto_event = 0;
  // At event 0 only the answer 1 stops the call, and it still returns 1. This comes before the
  // break and the scroll, so nothing needs to be undone.
  g_hook.veto_result = 1;
  layout.pen_x = 320, layout.pen_y = 64;  // would both break and scroll
  dirty = Rect{1, 2, 3, 4};
  EXPECT_EQ(TextLayout::PutGlyph(&surface, &layout, kKan, &dirty), 1);
  EXPECT_EQ(layout.pen_x, 320);
  EXPECT_EQ(layout.pen_y, 64);
  EXPECT_EQ(dirty, (Rect{1, 2, 3, 4}));
  EXPECT_TRUE(ops.passes.empty());
  EXPECT_TRUE(ops.fills.empty());
  EXPECT_EQ(g_hook.events.size(), 1u);
  // Any other answer goes on.
  g_hook.veto_result = 2;
  TextLayout::PutGlyph(&surface, &layout, kKan, &dirty);
  EXPECT_EQ(ops.passes.size(), 1u);
}

TEST_F(Layout, APageInEveryStyleMatchesItsPicture) {
  DibSurface page(32);
  Make32(&page, 200, 8 * 24);
  page.SetFont(&font);
  page.SetTextAntialias(1);
  const std::string text = SJIS(u8"漢字とかなｶﾅA");
  const uint32_t styles[] = {0, 1, 2, 3, 4, 6, 8, 12};
  Rect page_dirty;
  for (int row = 0; row < 8; ++row) {
    TextLayout l;
    TextLayout::Init(&l);
    // Each style gets a band 24 pixels high with a box of 20, room for one 16-pixel line. The text
    // is 5 * 16 + 3 * 8 = 104 pixels wide, so it neither breaks nor scrolls.
    l.box = Rect{4, 4 + 24 * row, 196, 24 + 24 * row};
    l.style = styles[row];
    l.text_color = 0xFFF0E0C0;
    // The shadow is partly transparent, so the picture also shows where its passes overlap.
    l.shadow_color = 0xC0000000;
    l.outline_color = 0xFF402080;
    uint16_t ch = 0;
    for (size_t pos = 0; pos < text.size();) {
      // Lead bytes of Shift-JIS pairs are 0x81 to 0x9F and 0xE0 upward. The half-width katakana
      // lie between those ranges and must be taken as single bytes, or they would swallow the
      // character after them.
      const bool lead = (uint8_t(text[pos]) >= 0x81 && uint8_t(text[pos]) <= 0x9F) || uint8_t(text[pos]) >= 0xE0;
      ch = lead ? uint16_t(uint8_t(text[pos]) << 8 | uint8_t(text[pos + 1])) : uint8_t(text[pos]);
      pos += lead ? 2 : 1;
      TextLayout::PutGlyph(&page, &l, ch, &page_dirty);
    }
  }
  ExpectGolden("text/layout_styles", page);
}

}  // namespace
