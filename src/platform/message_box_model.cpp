// The buttons of a message box and what the keys do to them.
#include "platform/message_box_model.h"

#include "platform/message_box.h"
#include "platform/window.h"

namespace plat {

// Any low style bits other than the two named cases, kMbOk among them, give a lone OK button that
// Escape also answers.
MessageBoxModel::MessageBoxModel(uint32_t style) {
  switch (style & kMbButtonMask) {
    case kMbYesNo:
      buttons_ = {{kIdYes, "はい"}, {kIdNo, "いいえ"}};
      escape_ = kIdNo;
      break;
    case kMbOkCancel:
      buttons_ = {{kIdOk, "OK"}, {kIdCancel, "キャンセル"}};
      escape_ = kIdCancel;
      break;
    default:
      buttons_ = {{kIdOk, "OK"}};
      escape_ = kIdOk;
      break;
  }
  // Button 2 is the default only where there is one, so focus_ stays a valid index for Key.
  focus_ = (style & kMbDefButton2) && buttons_.size() > 1 ? 1 : 0;
}

void MessageBoxModel::Focus(size_t button) {
  if (button < buttons_.size()) focus_ = button;
}

int MessageBoxModel::Key(uint16_t vk, bool shift) {
  size_t n = buttons_.size();
  switch (vk) {
    case kVkReturn:
    case kVkSpace: return buttons_[focus_].answer;
    case kVkEscape: return escape_;
    // Adding n - 1 steps back without taking the unsigned focus below zero: with n = 2 and focus
    // 0, (0 + 1) % 2 = 1.
    case kVkTab: focus_ = (focus_ + (shift ? n - 1 : 1)) % n; return 0;
    case kVkLeft:
    case kVkUp: focus_ = (focus_ + n - 1) % n; return 0;
    case kVkRight:
    case kVkDown: focus_ = (focus_ + 1) % n; return 0;
    default: return 0;
  }
}

}  // namespace plat
