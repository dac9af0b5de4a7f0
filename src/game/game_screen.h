// The game screen: the program's window object that everything visible hangs below, the
// system picture every window cuts its parts from, and the objects a run builds (24 layers,
// the scene picture, the work picture the picture commands compose into, the message window).
// Outside a run the run's objects are null.
#pragma once

#include <cstdint>

class DibSurface;
class GameMessageWindow;
class ImageNode;
class ImageObject;
class NodeObject;
class WindowObject;

// Set by the entry when it makes the window object; lives for the whole program.
extern WindowObject* g_window_root;
// The picture "SYSTEM" of the system source, loaded once at start.
extern DibSurface* g_system_picture;

constexpr int kScreenLayerCount = 24;
enum PictureFlag : uint32_t {
  kPlainScreen = 1,     // the screen was last set plain black or white: the next dissolve is slow
  kPicturePending = 2,  // the work picture holds a composition not shown yet
};

extern NodeObject* LayerRoot;
extern NodeObject* ScreenLayers[kScreenLayerCount];
extern ImageObject* ScreenPicture;
extern DibSurface* ScreenSurface;
extern DibSurface* WorkPicture;
extern uint32_t PictureFlags;
extern GameMessageWindow* g_message_window;

// One run's screen, built from nothing: the layers under the window object, the black scene
// picture and work picture (the plain-screen flag set), and the hidden message window in the
// top layer with its font and colour. Taking it down removes everything the run left in the
// layers and sets the references back to null, on every way out of the run.
class GameScreen {
 public:
  // The screen's size, which every full-screen picture and cover has too.
  static constexpr int32_t kWidth = 800;
  static constexpr int32_t kHeight = 600;

  GameScreen();
  ~GameScreen();
  GameScreen(const GameScreen&) = delete;
  GameScreen& operator=(const GameScreen&) = delete;
};

// Shows a picture at a constant opacity, 0 (nothing) to 255, over what lies below it.
void SetConstantOpacity(ImageNode* node, uint32_t opacity);

// Owns a screen object made for the length of a scope: destroyed (through the node's Destroy)
// on every way out, an exception included, unless released.
template <class T>
class ScopedObject {
 public:
  explicit ScopedObject(T* object = nullptr) : object_(object) {}
  ~ScopedObject() { reset(); }
  ScopedObject(const ScopedObject&) = delete;
  ScopedObject& operator=(const ScopedObject&) = delete;

  void reset(T* object = nullptr) {
    if (object_) object_->Destroy();
    object_ = object;
  }
  T* release() {
    T* object = object_;
    object_ = nullptr;
    return object;
  }
  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_;
};
