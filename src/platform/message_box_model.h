// A message box as a person works it, whatever draws it: its buttons with their texts and
// answers, the focused button (the default one at first), and the keys. Enter or Space
// presses the focused button; Escape answers Cancel or No where the box has one, and OK in a
// box that has only OK; Tab, Shift+Tab and the arrows move the focus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct MessageBoxButton {
  int answer;         // kIdOk, kIdYes, ...
  std::string label;  // UTF-8
};

class MessageBoxModel {
 public:
  explicit MessageBoxModel(uint32_t style);

  const std::vector<MessageBoxButton>& buttons() const { return buttons_; }
  size_t focus() const { return focus_; }
  void Focus(size_t button);

  // The answer a key gives (a virtual-key code), or 0 when it gives none.
  int Key(uint16_t vk, bool shift);
  // The answer when the box must give way (the program is asked to end): Escape's.
  int GiveWayAnswer() const { return escape_; }

 private:
  std::vector<MessageBoxButton> buttons_;
  size_t focus_ = 0;
  int escape_ = 0;
};

}  // namespace plat
