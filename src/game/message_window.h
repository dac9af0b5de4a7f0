// Message windows: a frame canvas drawn half-transparent over the scene with a text window
// inside its margins, opened and closed at once, fading or wiping from the centre; the game's
// own window adds five buttons on its right edge and their hover rectangles on the screen.
#pragma once

#include <cstdint>

#include "base/rect.h"
#include "draw/screen_objects.h"

struct ACT;
class TextWindow;

enum MessageWindowStyle : uint32_t {
  kOpenAtOnce = 0,
  kOpenFade = 1,
  kOpenWipeHorizontal = 2,
  kOpenWipeVertical = 3,
};

class MessageWindow : public NodeObject {
 public:
  MessageWindow(int32_t width, int32_t height, int32_t left, int32_t right, int32_t top, int32_t bottom);
  ~MessageWindow() override;

  int32_t OnMessage(uint32_t message, MessageArg a, MessageArg b) override;

  // A frame task that runs the opening (or closing) once per RunACT until its state is -1.
  ACT* StartOpen();
  ACT* StartClose();
  // The closing, run to its end frame by frame.
  void CloseModal();

  CanvasObject* frame = nullptr;
  TextWindow* text = nullptr;
  uint32_t style = kOpenAtOnce;
  uint32_t base_delay = 0;  // ms per character before the message speed is applied
};

enum GameMessageButton : int {
  kBacklogButton = 0,
  kSkipButton = 1,
  kAutoButton = 2,
  kQuickSaveButton = 3,
  kQuickLoadButton = 4,
  kMessageButtonCount = 5,
};

class GameMessageWindow : public MessageWindow {
 public:
  GameMessageWindow(int32_t width, int32_t height, int32_t left, int32_t right, int32_t top, int32_t bottom);

  ImageObject* buttons[kMessageButtonCount] = {};
  Rect hover_rects[kMessageButtonCount] = {};  // screen coordinates, for a window at (0, 400)
};
