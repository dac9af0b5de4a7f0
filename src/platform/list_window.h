// A top-level window that shows a list of text rows (the debug variable window). SDL: a
// floating window drawn over the game's window; headless: the rows are kept for tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct ListWindow;

ListWindow* CreateListWindow(std::string_view caption_cp932, int32_t x, int32_t y, int32_t width, int32_t height);
// Replaces every row (Shift-JIS text).
void SetListRows(ListWindow* window, std::vector<std::string> rows);
void DestroyListWindow(ListWindow* window);

// The open list windows, oldest first (drawn by the SDL backend, read by tests).
struct ListWindowView {
  std::string caption;
  int32_t x, y, width, height;
  const std::vector<std::string>* rows;
};
std::vector<ListWindowView> OpenListWindows();

}  // namespace plat
