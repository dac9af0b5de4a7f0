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
  kCellBlock = 7,    // a heap block owned by the cell
  kCellShadow = 8,
  kCellOutline = 9,
};

struct TextCell {
  uint32_t kind = kCellEnd;
  uint32_t value = 0;
};

// The arrays a text window is fed: 1023 characters and the end cell.
constexpr size_t kTextCellCapacity = 1024;

// Converts the NUL-terminated text, the names expanded, into cells ended by an end cell, never
// writing past the array (the rest is cut at a character boundary). Returns the number of
// cells written, the end cell included.
size_t TextToCells(std::span<TextCell> cells, const char* text);
// Frees what kind-7 cells own, up to the end cell.
void ReleaseCells(std::span<TextCell> cells);
