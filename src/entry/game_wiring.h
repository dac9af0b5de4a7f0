// The game's bindings: its entries of the entry's table (the setters applied at start, the
// system picture and data, the brand screen, the run), the main window's hooks into its
// dialogs and setters, and the settings write-back's message-speed indexes.
#pragma once

void WireGame();
