// Tiled presentation: the root of the drawing tree marks changed areas in a map of 32 x 8
// tiles, merges dirty tiles into runs, draws each run into a 640 x 8 strip and copies the strip
// to the window. GdiWindow binds such a root to a window by subclassing it.
#pragma once

#include <cstdint>
#include <vector>

#include "draw/draw_node.h"
#include "platform/window.h"

namespace plat {
struct Dc;
}

// What a present hands to the root's render operations.
struct RenderContext {
  plat::Dc* target = nullptr;  // the window's (or the given) context
  plat::Dc* mem = nullptr;     // the strip's memory context
  int32_t release = 0;         // 1: target was taken from the window and goes back to it
};

class DrawRoot;

// The largest width and height, in pixels, that a root presents: a root whose rectangle is
// larger (a script can make it so) is presented only up to there, so that the tile map and the
// blocks drawn without it stay of a bounded size.
constexpr int32_t kMaxPresentedSide = 16384;

// One byte per tile (1 = dirty), all dirty at creation. It covers at most kMaxPresentedSide
// pixels in either direction, and at most kMaxTiles tiles.
class DirtyTileMap {
 public:
  static constexpr int64_t kMaxTiles = int64_t(1) << 22;

  DirtyTileMap(DrawRoot* owner, int32_t width, int32_t height, int32_t tile_width, int32_t tile_height);
  virtual ~DirtyTileMap();
  DirtyTileMap(const DirtyTileMap&) = delete;
  DirtyTileMap& operator=(const DirtyTileMap&) = delete;

  // Marks every tile the rectangle (root coordinates) touches; parts outside the map are
  // ignored.
  virtual void AddDirtyRect(const Rect* rect);
  // Draws the dirty tiles in runs through the owner's RenderRect and clears them.
  void RenderDirty(int32_t strip_width, int32_t strip_height, RenderContext* context);
  void MarkAll();

  int32_t columns() const { return columns_; }
  int32_t rows() const { return rows_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  bool dirty(int32_t column, int32_t row) const { return tiles_[size_t(row) * size_t(columns_) + size_t(column)] != 0; }

 private:
  int32_t columns_ = 0, rows_ = 0;
  int32_t width_ = 0, height_ = 0;
  int64_t count_ = 0;
  int32_t x_shift_ = 0, x_mask_ = 0;
  int32_t y_shift_ = 0, y_mask_ = 0;
  std::vector<uint8_t> tiles_;
  DrawRoot* owner_;
};

// A root that renders its tree in tiles; the target-specific part is in the subclass.
class DrawRoot : public DrawNode {
 public:
  DrawRoot();
  ~DrawRoot() override;

  // Tile sizes are rounded up to powers of two (at least 1). In tile mode the map is rebuilt.
  virtual int32_t SetTileSize(int32_t width, int32_t height);
  // Draws the rectangle (root coordinates) to the target.
  virtual int32_t RenderRect(const Rect* rect, RenderContext* context) = 0;
  virtual int32_t BeginRender(RenderContext* context) = 0;
  virtual void EndRender(RenderContext* context) = 0;

  // Draws what changed (everything with force). 0 when the target could not be had.
  int32_t Render(int32_t strip_width, int32_t strip_height, RenderContext* context, int32_t force);
  void SetTileMode(int32_t on);
  void RebuildTileMap(int32_t force);

  int32_t tile_mode() const { return tile_mode_; }
  int32_t tile_width() const { return tile_width_; }
  int32_t tile_height() const { return tile_height_; }
  DirtyTileMap* tile_map() const { return map_; }

 private:
  int32_t tile_mode_ = 0;
  int32_t tile_width_ = 32, tile_height_ = 8;
  DirtyTileMap* map_ = nullptr;
};

// The root bound to a window: background and hidden colours, the strip, and the subclassed
// window procedure that follows the window's size and its end.
class GdiWindow : public DrawRoot {
 public:
  static constexpr const char* kPropName = "CQDWINDOW_THIS";

  GdiWindow();
  ~GdiWindow() override;

  int32_t SetRect(const Rect* rect) override;
  // A window node is always a root: every parent is refused.
  DrawNode* SetParent(DrawNode* parent) override;
  // Fills with the background colour (nothing where its alpha is 0), or with the hidden colour
  // while the root is hidden.
  int32_t Draw(DibSurface* surface, const Rect* visible) override;
  void DrawAfterChildren(DibSurface* surface, const Rect* visible) override;
  int32_t SetTileSize(int32_t width, int32_t height) override;
  int32_t RenderRect(const Rect* rect, RenderContext* context) override;
  int32_t BeginRender(RenderContext* context) override;
  void EndRender(RenderContext* context) override;
  // 0 when already attached, or when the property or the strip cannot be made.
  virtual int32_t Attach(plat::Window* window);
  // The former window, or null when detached.
  virtual plat::Window* Detach();
  // Moves the cursor to a client point; 0 when detached.
  virtual int32_t SetCursorPos(int32_t x, int32_t y);
  // kWmSize resizes the root; kWmNcDestroy (and kWmDestroy, the platform's last message) detach.
  virtual void OnMessage(uint32_t message, plat::WParam wparam, plat::LParam lparam);

  // Draws the changed parts (all with force) to dc, or to the window's own context when dc is
  // null. 0 when no context can be had.
  int32_t Present(plat::Dc* dc, int32_t force);
  // Returns the previous colour; the whole root is redrawn.
  uint32_t SetBackgroundColor(uint32_t argb);
  int32_t RebuildStrip();

  uint32_t background_color() const { return background_; }
  uint32_t hidden_color() const { return hidden_; }
  DibSurface* strip() const { return strip_; }
  plat::Window* window() const { return window_; }

 private:
  static plat::LResult WindowProcHook(plat::Window* window, uint32_t message, plat::WParam wparam, plat::LParam lparam);

  uint32_t background_;
  uint32_t hidden_ = 0xFF000000u;
  plat::WindowProc old_proc_ = nullptr;
  DibSurface* strip_ = nullptr;
  plat::Window* window_ = nullptr;
};
