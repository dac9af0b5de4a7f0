// The application's window: the main window of class "QUORAL" with its own class record,
// painting, the close question, typed characters and the menu commands (resources/resource_ids.h).
#pragma once

#include "shell/main_window.h"

class App : public MainWindow {
 public:
  App();
  plat::LResult WindowProc(uint32_t message, plat::WParam wparam, plat::LParam lparam) override;

  // Registers "QUORAL" and creates the window "翠風物語": an 800 x 600 client area centred
  // on the desktop, with the menu attached. Returns the handle (null on failure).
  plat::Window* CreateMainWindow(plat::Menu* menu);

  const WindowClass& window_class() const { return *class_record_; }

  // The start sequence, the game and the stop sequence (the entry layer defines it). 0 after
  // a normal end, 1 when a start step fails; a caught exception is thrown again after the stop.
  int32_t Run(const char* command_line, int32_t show);

 protected:
  ~App() override;

 private:
  // The command table; false for an id it does not handle.
  bool RunCommand(uint32_t id);

  WindowClass* class_record_;
};

constexpr const char* kMainWindowClass = "QUORAL";
constexpr uint32_t kMainWindowStyle = 0x10CA0000;  // visible, caption, system menu, minimise box
