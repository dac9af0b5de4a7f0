// The program entry: connects the layers, checks (in a debug build) that nothing the program
// needs was left out, and hands the process's command line to WinMain.
#include "base/command_line.h"
#include "entry/win_main.h"
#include "entry/wiring.h"

int main(int argc, char** argv) {
  WireLayers();
  CheckBindings();
  SetProcessCommandLine(BuildCommandLine(argc, argv));
  return WinMain(nullptr, nullptr, ProcessCommandLine().c_str(), 1);
}
