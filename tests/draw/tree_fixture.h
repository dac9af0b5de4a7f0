// Shared pieces of the drawing-tree tests: a map that records the rectangles it is given,
// solid test pictures, and a headless main window.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "draw/draw_node.h"
#include "draw/tiled_present.h"
#include "platform/call_log.h"
#include "platform/window.h"
#include "support/golden.h"
#include "support/harness.h"

namespace drawtree {

class RecordingMap : public DirtyTileMap {
 public:
  RecordingMap() : DirtyTileMap(nullptr, 0, 0, 32, 8) {}
  void AddDirtyRect(const Rect* r) override { rects.push_back(*r); }
  std::vector<Rect> rects;
};

inline std::string Text(const Rect& r) {
  return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + "}";
}

inline std::string Text(const std::vector<Rect>& rs) {
  std::string out;
  for (const Rect& r : rs) out += Text(r);
  return out;
}

// A 32-bit top-down picture of one colour.
inline std::unique_ptr<DibSurface> SolidPicture(int32_t w, int32_t h, uint32_t argb) {
  auto s = std::make_unique<DibSurface>(32);
  if (!s->Create(w, -h)) return nullptr;
  s->FillRect(nullptr, argb);
  return s;
}

inline uint32_t PixelAt(const DibSurface& s, int32_t x, int32_t y) {
  return reinterpret_cast<const uint32_t*>(s.view().Row(y))[x];
}

inline plat::LResult PlainProc(plat::Window* w, uint32_t m, plat::WParam wp, plat::LParam lp) {
  return plat::DefWindowProc(w, m, wp, lp);
}

// The engine fixture with a main window at hand.
class TreeTest : public support::EngineTest {
 protected:
  void TearDown() override {
    if (main_) plat::DestroyWindow(main_);
    EngineTest::TearDown();
  }
  // The main window, of a class with the given procedure (one class name per procedure).
  plat::Window* MakeMainWindow(plat::WindowProc proc = PlainProc, const char* class_name = "DrawTreeTest") {
    plat::WindowClassInfo info;
    info.proc = proc;
    info.class_name = class_name;
    plat::RegisterWindowClass(info);
    main_ = plat::CreateWindowEx(0, class_name, "tree", plat::kWsCaption, 0, 0, 806, 647, nullptr, nullptr, nullptr);
    return main_;
  }
  // The window's blits recorded since the last call.
  static std::vector<std::string> WindowBlits() {
    std::vector<std::string> out;
    for (const std::string& line : plat::TakeCallLog())
      if (line.rfind("gdi: window blit", 0) == 0) out.push_back(line.substr(17));
    return out;
  }

  plat::Window* main_ = nullptr;
};

}  // namespace drawtree
