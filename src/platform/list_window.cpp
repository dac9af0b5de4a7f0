// List windows: one store for both backends; the SDL window piece draws them each frame.
#include "platform/list_window.h"

#include <algorithm>
#include <memory>

#include "platform/call_log.h"

namespace plat {

// Keeps the open list windows in creation order and hands out raw pointers as handles; each window
// is a separate heap object, so a handle stays valid while the vector grows, until
// DestroyListWindow frees it.
struct ListWindow {
  std::string caption;
  int32_t x, y, width, height;
  std::vector<std::string> rows;
};

namespace {
std::vector<std::unique_ptr<ListWindow>>& Open() {
  static std::vector<std::unique_ptr<ListWindow>> open;
  return open;
}
}  // namespace

ListWindow* CreateListWindow(std::string_view caption, int32_t x, int32_t y, int32_t width, int32_t height) {
  Open().push_back(std::make_unique<ListWindow>(ListWindow{std::string(caption), x, y, width, height, {}}));
  LogCall("listwindow", "create '" + std::string(caption) + "'");
  return Open().back().get();
}

void SetListRows(ListWindow* window, std::vector<std::string> rows) {
  if (window) window->rows = std::move(rows);
}

void DestroyListWindow(ListWindow* window) {
  auto& open = Open();
  // Only addresses are compared, so null or an unknown pointer falls through without being
  // dereferenced.
  auto it = std::find_if(open.begin(), open.end(), [&](const auto& w) { return w.get() == window; });
  if (it == open.end()) return;
  LogCall("listwindow", "destroy '" + (*it)->caption + "'");
  open.erase(it);
}

std::vector<ListWindowView> OpenListWindows() {
  std::vector<ListWindowView> views;
  // The rows are borrowed, not copied: a view's pointer dies with its window and shows later
  // SetListRows changes.
  for (const auto& w : Open()) views.push_back({w->caption, w->x, w->y, w->width, w->height, &w->rows});
  return views;
}

}  // namespace plat
