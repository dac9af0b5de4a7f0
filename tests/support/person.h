// What a person does during a test, scripted in advance: answers to message boxes now;
// each platform piece adds its own kind of action (keys and mouse per frame, menu commands,
// dialog answers).
#pragma once

#include <cstdint>
#include <string>

namespace support {

class ScriptedPerson {
 public:
  // Starts with no key or button down, the cursor at (0, 0) and the focus in the window.
  ScriptedPerson();

  // The next message box is answered with answer (plat::kIdOk, kIdYes, ...); with expect,
  // its caption or text must contain that UTF-8 text.
  void AnswersMessageBox(int answer, const std::string& expect = {});

  // Keyboard and mouse, at a frame number (plat::headless::FrameCount; the action takes
  // effect at the first input read of that frame or later) or, by default, at the next frame.
  // Keys are DirectInput key codes; buttons 0 left, 1 right, 2 middle.
  static constexpr uint64_t kNextFrame = UINT64_MAX;
  void HoldsKey(uint8_t key, uint64_t frame = kNextFrame);
  void ReleasesKey(uint8_t key, uint64_t frame = kNextFrame);
  void PressesKey(uint8_t key, uint64_t frame = kNextFrame);  // down for that one frame
  void HoldsButton(int button, uint64_t frame = kNextFrame);
  void ReleasesButton(int button, uint64_t frame = kNextFrame);
  void Clicks(int button, uint64_t frame = kNextFrame);          // down for that one frame
  void MovesMouse(int dx, int dy, uint64_t frame = kNextFrame);  // the mouse's own movement
  void MovesCursor(int x, int y, uint64_t frame = kNextFrame);   // client coordinates
  void LeavesWindow(uint64_t frame = kNextFrame);                // the window loses the focus
  void ReturnsToWindow(uint64_t frame = kNextFrame);             // and gets it back
  // Typed characters (Shift-JIS bytes, control characters included).
  void Types(const std::string& bytes, uint64_t frame = kNextFrame);
};

}  // namespace support
