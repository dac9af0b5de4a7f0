// The display layer's entries of the entry's table: the version probe, the restorable-surface
// registry, and the display device and the 16-bit screen behind the interfaces the entry and
// the main window use.
#pragma once

struct EngineParts;

// Fills the display entries of the table.
void FillDisplayParts(EngineParts& parts);
