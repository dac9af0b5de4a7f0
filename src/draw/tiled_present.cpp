// Tiled presentation: the dirty-tile map and its runs, the tiled root, and the window binding.
#include "draw/tiled_present.h"

#include <algorithm>

#include "platform/gdi.h"

namespace {

// Shift of the power of two a tile size is rounded up to (sizes below 1 count as 1).
int32_t TileShift(int32_t size) {
  // Finds the smallest k with 2^k >= size: 64 gives 6, 100 gives 7. The limit of 30 keeps 1 << k
  // inside int32_t.
  int32_t k = 0;
  while (k < 30 && (int64_t(1) << k) < size) ++k;
  return k;
}

int32_t Clamp(int64_t v, int32_t lo, int32_t hi) { return int32_t(std::clamp<int64_t>(v, lo, hi)); }

}  // namespace

// Sizes become shifts and masks, so that pixel-to-tile conversion needs no division. A width of
// 100 with 32-pixel tiles gives shift 5, mask 31 and (100 + 31) >> 5 = 4 columns, the last one
// partial.
DirtyTileMap::DirtyTileMap(DrawRoot* owner, int32_t width, int32_t height, int32_t tile_width, int32_t tile_height)
    : owner_(owner) {
  width_ = std::clamp(width, 0, kMaxPresentedSide);
  height_ = std::clamp(height, 0, kMaxPresentedSide);
  x_shift_ = TileShift(tile_width);
  x_mask_ = (1 << x_shift_) - 1;
  y_shift_ = TileShift(tile_height);
  y_mask_ = (1 << y_shift_) - 1;
  columns_ = int32_t((int64_t(width_) + x_mask_) >> x_shift_);
  rows_ = int32_t((int64_t(height_) + y_mask_) >> y_shift_);
  // Tiles far smaller than the strip's could still make too many: the map then covers fewer rows.
  if (columns_ > 0 && int64_t(columns_) * rows_ > kMaxTiles) {
    rows_ = int32_t(std::max<int64_t>(1, kMaxTiles / columns_));
    height_ = int32_t(std::min<int64_t>(height_, int64_t(rows_) << y_shift_));
  }
  count_ = int64_t(columns_) * rows_;
  // Every tile starts dirty, so the first walk paints the whole map.
  tiles_.assign(size_t(count_), 1);
}

DirtyTileMap::~DirtyTileMap() = default;

void DirtyTileMap::MarkAll() { std::fill(tiles_.begin(), tiles_.end(), uint8_t(1)); }

// Left and top round down, right and bottom round up to exclusive ends. With 32-pixel tiles, 30 to
// 65 gives columns 0 up to 3, so tiles 0, 1 and 2 are marked.
void DirtyTileMap::AddDirtyRect(const Rect* r) {
  if (!r) return;
  // Clamped to the map: a rectangle reaching outside it marks only the tiles inside.
  int32_t x0 = Clamp(int64_t(r->left) >> x_shift_, 0, columns_);
  int32_t x1 = Clamp((int64_t(r->right) + x_mask_) >> x_shift_, 0, columns_);
  int32_t y0 = Clamp(int64_t(r->top) >> y_shift_, 0, rows_);
  int32_t y1 = Clamp((int64_t(r->bottom) + y_mask_) >> y_shift_, 0, rows_);
  for (int32_t y = y0; y < y1; ++y) {
    uint8_t* row = tiles_.data() + size_t(y) * size_t(columns_);
    // The max turns an inverted rectangle into an empty fill instead of a backwards range.
    std::fill(row + x0, row + std::max(x0, x1), uint8_t(1));
  }
}

// Covers the dirty tiles with rectangles of at most max_cols x max_rows tiles, scanning rows from
// the top, and hands each one to the owner's RenderRect.
void DirtyTileMap::RenderDirty(int32_t strip_width, int32_t strip_height, RenderContext* context) {
  const int32_t max_cols = std::max<int32_t>(1, int32_t((int64_t(strip_width) + x_mask_) >> x_shift_));
  const int32_t max_rows = std::max<int32_t>(1, int32_t((int64_t(strip_height) + y_mask_) >> y_shift_));
  const int32_t tw = 1 << x_shift_, th = 1 << y_shift_;
  auto tile = [&](int32_t col, int32_t row) -> uint8_t& {
    return tiles_[size_t(row) * size_t(columns_) + size_t(col)];
  };
  // Length of the dirty run from column i of a row, at most cap.
  auto run_length = [&](int32_t row, int32_t i, int32_t cap) {
    int32_t n = 0;
    while (n < cap && tile(i + n, row)) ++n;
    return n;
  };
  for (int32_t r = 0; r < rows_; ++r) {
    // One clean odd tile between two dirty ones joins them: one walk and one copy instead of
    // two. Even columns are left alone.
    for (int32_t i = 1; i <= columns_ - 2; i += 2)
      if (tile(i - 1, r) && tile(i + 1, r)) tile(i, r) = 1;
    int32_t i = 0;
    while (i < columns_) {
      if (!tile(i, r)) {
        ++i;
        continue;
      }
      const int32_t cap = std::min(columns_ - i, max_cols);
      const int32_t n = run_length(r, i, cap);
      // Flags are cleared before the owner draws, so a tile marked again during RenderRect is not
      // lost.
      for (int32_t k = 0; k < n; ++k) tile(i + k, r) = 0;
      int32_t rows_taken = 1;
      const int32_t max_k = std::min(rows_ - r, max_rows);
      while (rows_taken < max_k) {
        int32_t rr = r + rows_taken;
        // A dirty tile to the left means that row's run starts earlier; taking part of it here
        // would split it.
        if (i > 0 && tile(i - 1, rr)) break;
        // A lower row joins only with a run of the same length (counted up to cap), so the
        // rectangle holds dirty tiles alone.
        if (run_length(rr, i, cap) != n) break;
        for (int32_t k = 0; k < n; ++k) tile(i + k, rr) = 0;
        ++rows_taken;
      }
      // Edge tiles are cut to the map: at width 100 with 32-pixel tiles, the last column spans 96
      // to 100, not 128.
      Rect rect{i * tw, r * th, int32_t(std::min<int64_t>(int64_t(i + n) * tw, width_)),
                int32_t(std::min<int64_t>(int64_t(r + rows_taken) * th, height_))};
      if (owner_) owner_->RenderRect(&rect, context);
      i += n;
    }
  }
}

DrawRoot::DrawRoot() : DrawNode(nullptr) {}

DrawRoot::~DrawRoot() { delete map_; }

int32_t DrawRoot::SetTileSize(int32_t width, int32_t height) {
  tile_width_ = 1 << TileShift(width);
  tile_height_ = 1 << TileShift(height);
  // Forced, because the content size has not changed and the existing map would otherwise be kept
  // with its old shifts.
  if (tile_mode_) RebuildTileMap(1);
  return 1;
}

// Returns 1 when there is nothing to draw and 0 when BeginRender fails. On failure the map is not
// walked, so its tiles stay marked for the next call.
int32_t DrawRoot::Render(int32_t strip_width, int32_t strip_height, RenderContext* context, int32_t force) {
  if (force && map_) map_->MarkAll();
  int32_t reported = UpdateDirty(map_, !force);
  if (!reported && !force) return 1;
  if (!BeginRender(context)) return 0;
  if (map_) {
    map_->RenderDirty(strip_width, strip_height, context);
  } else {
    // Without tiles: the whole content in blocks the size of the strip (whole tiles).
    const int64_t bw = std::max<int64_t>((int64_t(strip_width) + tile_width_ - 1) / tile_width_, 1) * tile_width_;
    const int64_t bh = std::max<int64_t>((int64_t(strip_height) + tile_height_ - 1) / tile_height_, 1) * tile_height_;
    const int64_t w = std::min<int64_t>(int64_t(content().right) - content().left, kMaxPresentedSide);
    const int64_t h = std::min<int64_t>(int64_t(content().bottom) - content().top, kMaxPresentedSide);
    for (int64_t y = 0; y < h; y += bh) {
      for (int64_t x = 0; x < w; x += bw) {
        Rect r{int32_t(x), int32_t(y), int32_t(std::min(x + bw, w)), int32_t(std::min(y + bh, h))};
        RenderRect(&r, context);
      }
    }
  }
  EndRender(context);
  return 1;
}

// Modes are compared as booleans, so switching on twice keeps the current map.
void DrawRoot::SetTileMode(int32_t on) {
  if ((on != 0) == (tile_mode_ != 0)) return;
  tile_mode_ = on;
  if (!on) {
    delete map_;
    map_ = nullptr;
  } else {
    RebuildTileMap(0);
  }
}

void DrawRoot::RebuildTileMap(int32_t force) {
  const int64_t w = std::min<int64_t>(int64_t(content().right) - content().left, kMaxPresentedSide);
  const int64_t h = std::min<int64_t>(int64_t(content().bottom) - content().top, kMaxPresentedSide);
  // Same size: the map is reused, but fully marked.
  if (!force && map_ && map_->width() == w && map_->height() == h) {
    map_->MarkAll();
    return;
  }
  delete map_;
  map_ = nullptr;
  // Empty content leaves map_ null even in tile mode; Render then takes the block path, whose
  // loops do not run.
  if (w > 0 && h > 0) map_ = new DirtyTileMap(this, int32_t(w), int32_t(h), tile_width_, tile_height_);
}

namespace {

// The system window colour, opaque.
uint32_t WindowColor() {
  uint32_t c = plat::GetSysColor(plat::kColorWindow);  // 0x00BBGGRR
  // Exchanges red and blue and sets the alpha: 0x00112233 becomes 0xFF332211.
  return 0xFF000000u | (c & 0xFF) << 16 | ((c >> 8) & 0xFF) << 8 | ((c >> 16) & 0xFF);
}

}  // namespace

GdiWindow::GdiWindow() : background_(WindowColor()) { SetTileMode(1); }

// Detaching restores the window's procedure and removes the property, so that WindowProcHook
// cannot reach a destroyed object.
GdiWindow::~GdiWindow() { GdiWindow::Detach(); }

int32_t GdiWindow::SetRect(const Rect* rect) {
  DrawNode::SetRect(rect);
  if (tile_mode()) RebuildTileMap(0);
  return 1;
}

// Ignores the argument, so the window stays a root.
DrawNode* GdiWindow::SetParent(DrawNode*) { return nullptr; }

// A hidden root still paints, using hidden_, while a background with zero alpha fills nothing.
int32_t GdiWindow::Draw(DibSurface* surface, const Rect* visible) {
  if (!draw_visible())
    surface->FillRect(visible, hidden_);
  else if (background_ >> 24)
    surface->FillRect(visible, background_);
  return 1;
}

void GdiWindow::DrawAfterChildren(DibSurface*, const Rect*) {}

int32_t GdiWindow::SetTileSize(int32_t width, int32_t height) {
  DrawRoot::SetTileSize(width, height);
  // The strip is one tile high, so it has to follow the tile size; the result is 0 when no strip
  // could be made.
  return RebuildStrip();
}

// Draws r at the strip's top-left corner, then copies it to its place in the target. It relies on
// BeginRender having filled context->mem and context->target.
int32_t GdiWindow::RenderRect(const Rect* r, RenderContext* context) {
  RenderInto(strip_, 0, 0, r);
  return plat::BitBlt(context->target, r->left, r->top, r->right - r->left, r->bottom - r->top, context->mem, 0, 0) ? 1
                                                                                                                    : 0;
}

// A target supplied by the caller is used as it is; otherwise the window's own DC is taken, and
// release records that EndRender must give it back. Failure releases the strip's DC again, since
// Render then skips EndRender.
int32_t GdiWindow::BeginRender(RenderContext* context) {
  context->mem = strip_ ? strip_->GetMemDC() : nullptr;
  if (!context->mem) return 0;
  if (context->target) {
    context->release = 0;
    return 1;
  }
  context->target = plat::GetWindowDc(window_);
  if (context->target) {
    context->release = 1;
    return 1;
  }
  strip_->ReleaseMemDC();
  context->mem = nullptr;
  return 0;
}

void GdiWindow::EndRender(RenderContext* context) {
  if (context->release) {
    plat::ReleaseWindowDc(window_, context->target);
    context->target = nullptr;
    context->release = 0;
  }
  if (strip_) strip_->ReleaseMemDC();
  context->mem = nullptr;
}

// Refuses a second window. The property is set before the procedure is replaced, because
// WindowProcHook finds its object through it. Resize comes last, to take over the current client
// size.
int32_t GdiWindow::Attach(plat::Window* window) {
  if (window_) return 0;
  if (!plat::SetProp(window, kPropName, this)) return 0;
  if (!RebuildStrip()) {
    plat::RemoveProp(window, kPropName);  // no strip: nothing could ever be presented
    return 0;
  }
  window_ = window;
  old_proc_ = plat::SetWindowProc(window, WindowProcHook);
  plat::ClientPixels client = plat::ClientFramebuffer(window);
  Resize(client.width, client.height);
  return 1;
}

// Hands the window back to the caller. A second call finds window_ null and does nothing, so both
// destroy messages may arrive.
plat::Window* GdiWindow::Detach() {
  if (!window_) return nullptr;
  plat::Window* window = window_;
  plat::SetWindowProc(window, old_proc_);
  plat::RemoveProp(window, kPropName);
  delete strip_;
  strip_ = nullptr;
  window_ = nullptr;
  old_proc_ = nullptr;
  return window;
}

int32_t GdiWindow::SetCursorPos(int32_t x, int32_t y) {
  if (!window_) return 0;
  return plat::SetCursorClientPos(window_, x, y) ? 1 : 0;
}

void GdiWindow::OnMessage(uint32_t message, plat::WParam, plat::LParam lparam) {
  // The size message packs width in the low word and height in the high word: 0x01E00280 means 640
  // x 480.
  if (message == plat::kWmSize)
    Resize(int32_t(plat::LowWord(uintptr_t(lparam))), int32_t(plat::HighWord(uintptr_t(lparam))));
  else if (message == plat::kWmNcDestroy || message == plat::kWmDestroy)
    Detach();  // the platform's windows get kWmDestroy last: detach before the window is gone
}

plat::LResult GdiWindow::WindowProcHook(plat::Window* window, uint32_t message, plat::WParam wparam,
                                        plat::LParam lparam) {
  auto* self = static_cast<GdiWindow*>(plat::GetProp(window, kPropName));
  if (!self) return plat::DefWindowProc(window, message, wparam, lparam);
  plat::WindowProc old = self->old_proc_;  // the handler may detach and forget it
  self->OnMessage(message, wparam, lparam);
  // Uses only local values, because OnMessage may have detached the object.
  return plat::CallWindowProc(old, window, message, wparam, lparam);
}

// A null dc makes BeginRender use the window's own. Without a strip BeginRender fails, so any
// drawing attempt returns 0.
int32_t GdiWindow::Present(plat::Dc* dc, int32_t force) {
  RenderContext context{dc, nullptr, 0};
  return Render(strip_ ? strip_->width() : 0, strip_ ? strip_->height() : 0, &context, force);
}

uint32_t GdiWindow::SetBackgroundColor(uint32_t argb) {
  uint32_t old = background_;
  background_ = argb;
  Invalidate(nullptr);
  return old;
}

int32_t GdiWindow::RebuildStrip() {
  // A strip of the right height is kept if its width still holds whole tiles: 640 serves tiles of
  // 128 or 64, but not 256.
  if (strip_ && strip_->height() == tile_height() && strip_->width() % tile_width() == 0) return 1;
  delete strip_;
  strip_ = new DibSurface(32);
  // The width is cut to whole tiles so that a full run fits exactly: 256-pixel tiles give 640 -
  // 128 = 512, two tiles.
  if (!strip_->Create(640 - 640 % tile_width(), tile_height())) {
    delete strip_;
    strip_ = nullptr;
    return 0;
  }
  return 1;
}
