// The debug variable window: a list of every script variable with its value, switched on
// and off from the menu and refreshed after every command the interpreter runs.
#pragma once

#include <cstdint>

// Non-zero: open (or reopen) the window and fill it; zero: close it.
void ShowVariableWindow(int32_t on);
int32_t CreateDebugWindow();
// Refills the list when the window is open; 1.
int32_t RefreshDebugWindow();
int32_t DestroyDebugWindow();
bool DebugWindowOpen();
