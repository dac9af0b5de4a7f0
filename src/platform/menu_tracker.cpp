// The menu bar's navigation: layout of the titles and popups, highlighting, mouse and keys.
#include "platform/menu_tracker.h"

#include <algorithm>

#include "platform/sjis.h"
#include "platform/window_internal.h"

namespace plat {
namespace {

// Tracks which menus are open and highlighted, and turns mouse and key events into a chosen
// command id, or 0 when nothing was chosen. The state is the stack levels_: level 0 is the bar and
// stays for good, and each open popup lies one level above the menu it came from. Opening or
// moving elsewhere truncates the stack before a new level is pushed. Labels and rectangles are
// computed when a level is built and share indexes with the menu's entries, so those entries must
// not change while the tracker uses them.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool Inside(const WindowRect& r, int32_t x, int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace

MenuLabel ParseMenuLabel(std::string_view text) {
  MenuLabel label;
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t b = uint8_t(text[i]);
    // A two-byte character is copied whole, because its second byte may itself look like a lead
    // byte and would throw off the pairing of what follows.
    if (IsSjisLead(b) && i + 1 < text.size()) {
      label.text += text.substr(i, 2);
      // "&File" becomes "File" with mnemonic F at byte 0, and "A && B" becomes "A & B" with none.
      // Only the first mnemonic counts, and a lone '&' at the very end stays as text.
      ++i;
    } else if (b == '&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != '&' && label.mnemonic_at < 0 && !IsSjisLead(uint8_t(text[i]))) {
        label.mnemonic_at = int32_t(label.text.size());
        label.mnemonic = Upper(text[i]);
      }
      label.text += text[i];
    } else {
      label.text += char(b);
    }
  }
  return label;
}

MenuTracker::MenuTracker(Menu* bar, int32_t area_width, int32_t area_height, MenuTextWidth width)
    : bar_(bar), area_width_(area_width), area_height_(area_height), width_(std::move(width)) {
  Level top;
  top.menu = bar;
  top.rect = {0, 0, area_width, kMenuBarHeight};
  int32_t x = kMenuBorder;
  for (const MenuEntry& e : bar->entries) {
    top.labels.push_back(ParseMenuLabel(e.text));
    int32_t w = width_(top.labels.back().text) + 2 * kMenuTitlePadding;
    top.places.push_back({x, 0, x + w, kMenuBarHeight});
    x += w;
  }
  levels_.push_back(std::move(top));
}

MenuTracker::Level MenuTracker::Build(Menu* menu, int32_t x, int32_t y, int32_t flip_right) const {
  Level level;
  level.menu = menu;
  int32_t text = 0, height = 2 * kMenuBorder;
  // A first pass measures, since every row is as wide as the longest label and the position
  // depends on the total size.
  for (const MenuEntry& e : menu->entries) {
    level.labels.push_back(ParseMenuLabel(e.text));
    text = std::max(text, width_(level.labels.back().text));
    height += (e.flags & kMfSeparator) ? kMenuSeparatorHeight : kMenuItemHeight;
  }
  int32_t width = text + kMenuMarkColumn + kMenuArrowColumn + 2 * kMenuBorder;
  // With an area 800 wide, x 700, width 150 and flip_right 720, the right edge would be 850, so
  // the popup moves to x 570 and ends at 720. A popup too tall for the space below y slides up
  // instead, but not above 0.
  if (x + width > area_width_) x = flip_right - width;
  x = std::max(x, 0);
  if (y + height > area_height_) y = std::max(area_height_ - height, 0);
  level.rect = {x, y, x + width, y + height};
  int32_t top = y + kMenuBorder;
  for (const MenuEntry& e : menu->entries) {
    int32_t h = (e.flags & kMfSeparator) ? kMenuSeparatorHeight : kMenuItemHeight;
    level.places.push_back({x + kMenuBorder, top, x + width - kMenuBorder, top + h});
    top += h;
  }
  return level;
}

// Grey entries count as selectable: they can take the highlight, and Enabled keeps them from being
// chosen.
bool MenuTracker::Selectable(const Level& level, int32_t entry) const {
  return entry >= 0 && size_t(entry) < level.menu->entries.size() &&
         !(level.menu->entries[size_t(entry)].flags & kMfSeparator);
}

bool MenuTracker::Enabled(const Level& level, int32_t entry) const {
  return Selectable(level, entry) && !(level.menu->entries[size_t(entry)].flags & (kMfGrayed | kMfDisabled));
}

Menu* MenuTracker::PopupOf(const Level& level, int32_t entry) const {
  return Selectable(level, entry) ? level.menu->entries[size_t(entry)].popup : nullptr;
}

// The next selectable entry from `from` in a direction, wrapping around; -1 when none.
int32_t MenuTracker::Step(const Level& level, int32_t from, int32_t direction) const {
  int32_t n = int32_t(level.menu->entries.size());
  // Without a highlight the search starts just outside the list, so down finds entry 0 first and
  // up finds n - 1.
  int32_t start = from >= 0 ? from : (direction > 0 ? -1 : n);
  for (int32_t i = 1; i <= n; ++i) {
    // The second modulo handles negative values: with n 5, going up from 0 gives -1, which becomes
    // 4. The loop runs n times, so a sole selectable entry finds itself again.
    int32_t e = ((start + direction * i) % n + n) % n;
    if (Selectable(level, e)) return e;
  }
  return -1;
}

void MenuTracker::Truncate(size_t count) {
  if (levels_.size() > count) levels_.resize(count);
}

void MenuTracker::FocusBar() {
  Close();
  // An empty bar stays inactive; Key takes titles modulo their number and needs at least one.
  if (bar_->entries.empty()) return;
  active_ = true;
  levels_[0].highlighted = 0;
}

void MenuTracker::Open(int32_t title, bool highlight_first) {
  Truncate(1);
  active_ = true;
  levels_[0].highlighted = title;
  OpenSubmenu(0, title, highlight_first);
}

void MenuTracker::OpenSubmenu(size_t level, int32_t entry, bool highlight_first) {
  Truncate(level + 1);
  Level& parent = levels_[level];
  parent.highlighted = entry;
  Menu* popup = PopupOf(parent, entry);
  // An entry without a popup is still highlighted, with nothing open below it.
  if (!popup) return;
  const WindowRect& place = parent.places[size_t(entry)];
  // A submenu overlaps its parent by the border and flips to the parent's left side when the right
  // has no room; a popup of the bar is pushed back to the area's right edge.
  Level child = level == 0 ? Build(popup, place.left, kMenuBarHeight, area_width_)
                           : Build(popup, parent.rect.right - kMenuBorder, place.top - kMenuBorder,
                                   parent.rect.left + kMenuBorder);
  if (highlight_first) child.highlighted = Step(child, -1, 1);
  // The push comes last because it may move the levels, which would leave parent and place
  // dangling.
  levels_.push_back(std::move(child));
}

void MenuTracker::Close() {
  Truncate(1);
  levels_[0].highlighted = -1;
  active_ = false;
}

bool MenuTracker::Hit(int32_t x, int32_t y, size_t* level, int32_t* entry) const {
  // Deepest first, as a popup may cover part of its parent and must get the mouse there. On a
  // border or the bar's blank part the entry is -1.
  for (size_t l = levels_.size(); l-- > 0;) {
    const Level& v = levels_[l];
    if (!Inside(v.rect, x, y)) continue;
    *level = l;
    *entry = -1;
    for (size_t e = 0; e < v.places.size(); ++e)
      if (Inside(v.places[e], x, y)) *entry = int32_t(e);
    return true;
  }
  return false;
}

void MenuTracker::MouseDown(int32_t x, int32_t y) {
  size_t level;
  int32_t entry;
  if (!Hit(x, y, &level, &entry)) {
    Close();
    return;
  }
  // A press inside a popup does nothing yet; the release chooses the entry.
  if (level != 0) return;
  if (entry < 0) {
    Close();
  } else if (active_ && levels_.size() > 1 && levels_[0].highlighted == entry) {
    Close();  // a second press on the open menu's title closes it
  } else {
    Open(entry, false);
  }
}

uint32_t MenuTracker::MouseUp(int32_t x, int32_t y) {
  size_t level;
  int32_t entry;
  // A release over the bar is ignored, so the click that opened a menu leaves it open.
  if (!active_ || !Hit(x, y, &level, &entry) || level == 0 || entry < 0) return 0;
  return Activate(level, entry);
}

void MenuTracker::MouseMove(int32_t x, int32_t y) {
  if (!active_) return;
  size_t level;
  int32_t entry;
  if (!Hit(x, y, &level, &entry)) {
    // Off every menu: the deepest popup loses its highlight; the path to it stays.
    if (levels_.size() > 1) levels_.back().highlighted = -1;
    return;
  }
  if (level == 0) {
    if (entry < 0) return;
    if (levels_.size() == 1)
      levels_[0].highlighted = entry;  // the bar has the keyboard: pointing highlights
    else if (levels_[0].highlighted != entry)
      Open(entry, false);  // one menu is open: pointing at another title opens that one
    return;
  }
  Level& v = levels_[level];
  if (!Selectable(v, entry)) {
    v.highlighted = -1;
    Truncate(level + 1);
    return;
  }
  if (v.highlighted == entry && levels_.size() > level + 1) return;  // its submenu is open already
  v.highlighted = entry;
  if (PopupOf(v, entry))
    OpenSubmenu(level, entry, false);
  else
    Truncate(level + 1);
}

// Enter on an entry, or a click: a submenu opens, an enabled command is chosen.
uint32_t MenuTracker::Activate(size_t level, int32_t entry) {
  Level& v = levels_[level];
  if (PopupOf(v, entry)) {
    if (!(levels_.size() > level + 1 && v.highlighted == entry)) OpenSubmenu(level, entry, true);
    return 0;
  }
  if (!Enabled(v, entry)) return 0;
  // The id is copied before Close, which discards the level v refers to.
  uint32_t id = v.menu->entries[size_t(entry)].id;
  Close();
  return id;
}

// A letter: one entry with that mnemonic is activated; several take the highlight in turn.
uint32_t MenuTracker::Mnemonic(size_t level, char c) {
  Level& v = levels_[level];
  std::vector<int32_t> matches;
  for (size_t e = 0; e < v.labels.size(); ++e)
    if (Selectable(v, int32_t(e)) && v.labels[e].mnemonic == c) matches.push_back(int32_t(e));
  if (matches.empty()) return 0;
  if (matches.size() == 1) {
    if (level == 0) {
      Open(matches[0], true);
      return 0;
    }
    return Activate(level, matches[0]);
  }
  // The matches are in ascending order: with 1, 4 and 6, a highlight on 4 moves to 6, one on 6
  // wraps to 1, and no highlight (-1) also gives 1.
  auto next = std::upper_bound(matches.begin(), matches.end(), v.highlighted);
  v.highlighted = next == matches.end() ? matches[0] : *next;
  // A submenu left open would belong to the entry that has just lost the highlight.
  Truncate(level + 1);
  return 0;
}

uint32_t MenuTracker::Key(uint16_t vk) {
  if (!active_) return 0;
  size_t deepest = levels_.size() - 1;
  Level& bar = levels_[0];
  int32_t titles = int32_t(bar.menu->entries.size());
  // With three titles, going left from title 0 gives -1, which wraps to 2.
  auto next_title = [&](int32_t direction) { return ((bar.highlighted + direction) % titles + titles) % titles; };
  switch (vk) {
    case kVkEscape:
      if (deepest > 1)
        Truncate(deepest);
      else if (deepest == 1)
        Truncate(1);  // back to the bar, its title still highlighted
      else
        Close();
      return 0;
    case kVkF10:
    case kVkMenu: Close(); return 0;
    case kVkLeft:
      if (deepest > 1)
        Truncate(deepest);
      else if (deepest == 1)
        Open(next_title(-1), true);
      else
        bar.highlighted = next_title(-1);
      return 0;
    case kVkRight:
      // Right enters a submenu when the highlighted entry has one; otherwise it moves on to the
      // next title's menu, even from a nested popup.
      if (deepest >= 1 && PopupOf(levels_[deepest], levels_[deepest].highlighted))
        OpenSubmenu(deepest, levels_[deepest].highlighted, true);
      else if (deepest >= 1)
        Open(next_title(1), true);
      else
        bar.highlighted = next_title(1);
      return 0;
    case kVkUp:
    case kVkDown:
      if (deepest == 0) {
        Open(bar.highlighted, true);
      } else {
        Level& v = levels_[deepest];
        v.highlighted = Step(v, v.highlighted, vk == kVkDown ? 1 : -1);
      }
      return 0;
    case kVkReturn:
      if (deepest == 0) {
        Open(bar.highlighted, true);
        return 0;
      }
      if (levels_[deepest].highlighted < 0) return 0;
      return Activate(deepest, levels_[deepest].highlighted);
    default:
      // Virtual-key codes of letters and digits equal their upper-case ASCII codes, so they
      // compare directly with the upper-cased mnemonics.
      if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return Mnemonic(deepest, char(vk));
      return 0;
  }
}

}  // namespace plat
