// Stand-in for the text cells until they are built: the end cell only.
#include "game/text_cells.h"

size_t TextToCells(std::span<TextCell> cells, const char*) {
  if (cells.empty()) return 0;
  cells[0] = TextCell{};
  return 1;
}
void ReleaseCells(std::span<TextCell>) {}
