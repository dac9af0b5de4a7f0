// Text cells: a Shift-JIS text as a list of characters and property changes that a text
// window puts one by one; "#1" and "#2" stand for the player's family and given names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

enum TextCellKind : uint32_t {
  kCellEnd = 0,
  kCellChar = 1,     // a single-byte code, or lead byte x 256 + trail byte
  kCellDelay = 2,    // per-character delay in milliseconds
  kCellColor = 4,    // ARGB text colour
  kCellBold = 5,     // 0 off, else on
  kCellWaiting = 6,  // per-character waiting off or on
  kCellBlock = 7,    // a block from std::malloc owned by the cell
  kCellShadow = 8,
  kCellOutline = 9,
};

struct TextCell {
  uint32_t kind = kCellEnd;
  uintptr_t value = 0;  // pointer-sized: a kind-7 cell holds its block
};

// The arrays a text window is fed: 1023 characters and the end cell.
constexpr size_t kTextCellCapacity = 1024;

// Whether "#1" and "#2" are replaced by the player's names. A name is inserted as it stands:
// a "#1" inside a name is not expanded again.
enum class NameExpansion { kExpand, kVerbatim };

// Converts the NUL-terminated text into cells ended by an end cell, never writing past the
// array (the rest is cut at a character boundary). A lead byte with no trail byte before the
// NUL ends the text. Returns the number of cells written, the end cell included.
size_t TextToCells(std::span<TextCell> cells, const char* text, NameExpansion names = NameExpansion::kExpand);
// The same expansion into bytes: the text with the names, NUL-terminated, cut at a character
// boundary to fit the buffer. Returns the length without the NUL.
size_t ExpandNames(std::span<char> buffer, const char* text);
// Frees what kind-7 cells own, up to the end cell, leaving them empty.
void ReleaseCells(std::span<TextCell> cells);
