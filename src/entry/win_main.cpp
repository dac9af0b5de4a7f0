// The program entry: one copy at a time, the window system and the matrix stack around the
// application's run, and the exception box for an error that ends it.
#include "entry/win_main.h"

#include <exception>
#include <utility>

#include "base/exception.h"
#include "base/runtime.h"
#include "platform/instance_lock.h"
#include "platform/sjis.h"
#include "platform/termination.h"
#include "scene/matrix.h"
#include "shell/app.h"
#include "shell/window.h"

namespace {

std::string& CommandLineStore() {
  static std::string line;
  return line;
}

void ShowExceptionBox(const ExceptionHandle& e) {
  MessageBoxF(nullptr, SJIS(u8"翠風物語 Exception Error"),
              "Type: %d\r\nSource: %s\r\nLine: %d\r\nPtr: %s\r\nMessage: %s", e.type, e.source, e.line,
              PointerText(e.ptr).c_str(), e.message);
}

// Anything else that reaches the entry ends the program like an error.
ExceptionHandle StrayException(std::exception_ptr stray) {
  ExceptionHandle e("main.cpp", __LINE__);
  try {
    std::rethrow_exception(std::move(stray));
  } catch (const ScriptException& s) {
    e.Set(e, 0, nullptr, "ScriptException %d", s.code);
  } catch (const std::exception& x) {
    e.Set(e, 0, nullptr, "%s", x.what());
  } catch (...) {
    e.Set(e, 0, nullptr, "Unknown exception");
  }
  return e;
}

}  // namespace

void SetProcessCommandLine(std::string command_line) { CommandLineStore() = std::move(command_line); }

const std::string& ProcessCommandLine() { return CommandLineStore(); }

int WinMain(void* instance, void*, const char* command_line, int32_t show) {
  // The lock stands for the search for a window of the class: only one copy runs. A lock
  // that cannot be made lets the game start (the platform says why in the debug output).
  if (plat::AcquireInstanceLock("QUORAL") == plat::InstanceLock::kHeld) return 0;

  plat::WatchTerminationSignals();
  InitWindowSystem(instance);
  InitMatrixStack(128);
  if (g_engine_parts.clear_surface_registry) g_engine_parts.clear_surface_registry();
  // The platform clock already has a 1 ms resolution: no timer period to set.

  int code = 1;
  App* app = new App;
  try {
    code = app->Run(command_line, show);
  } catch (const ExceptionHandle& e) {
    Window::Delete(app);
    app = nullptr;
    if (e.type != 1) ShowExceptionBox(e);
    code = 1;
  } catch (...) {
    Window::Delete(app);
    app = nullptr;
    ShowExceptionBox(StrayException(std::current_exception()));
    code = 1;
  }
  if (app) Window::Delete(app);
  FreeMatrixStack();
  ShutdownWindowSystem();
  plat::StopWatchingTerminationSignals();
  plat::ReleaseInstanceLock();
  return code;
}
