// The one place that connects the layers. A lower layer reaches a higher one only through a
// table of its own (the main window's hooks, the display device's driver chooser, the settings
// write-back's providers), and the entry reaches its pieces through its table (engine_parts.h);
// these functions fill them with the real pieces. main calls WireLayers before WinMain; the
// tests that run the entry with stand-ins call WireLowerLayers, the game's tests WireLayers.
#pragma once

#include <string>
#include <vector>

// WireLowerLayers, WireEntryParts, then WireGame.
void WireLayers();
// The lower layers' tables: the main window's hooks into the script's variable window, the
// entry's window object and the display's restorable surfaces; the display device's driver
// chooser (the shell's driver dialog); the settings write-back's display mode.
void WireLowerLayers();
// The entry's table: the display device, the surface registry and the 16-bit screen, the window
// object and the font enumeration.
void WireEntryParts();
// The game's entries of the entry's table (the setters applied at start, the system picture and
// data, the brand screen, the run, the load slot, the variable snapshot), the main window's hooks
// into its dialogs and setters, and the settings write-back's message-speed indexes.
void WireGame();

// The bindings the shipped program needs that are empty, by name, in the order of the list.
std::vector<std::string> MissingBindings();
// A debug build's start check: names every missing binding on stderr and aborts when there is
// one. A release build (NDEBUG) checks nothing.
void CheckBindings();
