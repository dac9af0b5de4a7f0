// The program entry: connects the layers, checks (in a debug build) that nothing the program
// needs was left out, and hands the process's command line to WinMain.
#include <cstdio>

#include "base/command_line.h"
#include "entry/win_main.h"
#include "entry/wiring.h"
#include "platform/backend.h"

int main(int argc, char** argv) {
  // The headless backend's clock, input and sound move only when a test moves them: as a
  // program it would run frames flat out and keep every call it logs.
  if (plat::IsHeadless()) {
    std::fputs(
        "quoral: QUORAL_BACKEND=headless is the test suite's backend; the program runs on the real one "
        "(start it without QUORAL_BACKEND).\n",
        stderr);
    return 1;
  }
  WireLayers();
  CheckBindings();
  SetProcessCommandLine(BuildCommandLine(argc, argv));
  return WinMain(nullptr, nullptr, ProcessCommandLine().c_str(), 1);
}
