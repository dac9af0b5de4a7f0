// The entry's pieces around the main window: the window object (the drawing tree bound to the
// window) and the font enumeration of the window's context, behind the entry's table.
#pragma once

struct EngineParts;

// Fills the window object's and the font enumeration's entries of the table.
void FillWindowParts(EngineParts& parts);
// The window's paint: the whole window object again, at once (nothing before it exists).
void RepaintWindowObject();
