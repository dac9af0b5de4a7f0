// Choices and the turn screen: SEL groups of one to three choices over the scene, SSL's turn
// card and route buttons that continue through the branch table, and SFS, which records a name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/rect.h"

class ScriptState;

// Node types 10 (SEL), 21 (SFS) and 26 (SSL); returns the next node.
ScriptState* ExecuteChoiceCommand(ScriptState* node);

// Where choice `index` of a panel stands: its text at (x, y) in the panel's text window,
// `width` pixels wide (16 per byte), and the screen rectangle the mouse picks it in (borders
// included; a fixed band for short texts, never past the screen's edges).
struct ChoiceRow {
  int32_t x = 0, y = 0, width = 0;
  Rect hit;
};
ChoiceRow LayoutChoice(size_t text_bytes, int32_t index);

// The turn card's label, "ターン%2d" of turn + 1 (Shift-JIS), for any turn value.
std::string TurnLabel(int32_t turn);
