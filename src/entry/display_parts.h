// The display layer's entries of the entry's table: the version probe, the restorable-surface
// registry, the display device and the 16-bit screen behind the interfaces the entry and the
// main window use, the driver chooser and the restore of lost surfaces after reactivation.
#pragma once

struct EngineParts;

// Fills the display entries of the table, the driver chooser (the driver dialog) and, when it
// is empty, the shell's hook that restores the lost surfaces.
void FillDisplayParts(EngineParts& parts);
