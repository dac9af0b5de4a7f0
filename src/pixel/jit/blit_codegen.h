// The machine code of the generated blitter: one x86-64 SSE2 routine per kind of draw (flag
// word, scaled or not, source read right to left or not), written from fixed snippets. The
// routine takes one argument, the block below (System V: its address in rdi), and covers the
// whole clipped rectangle one pixel at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixel/clip.h"
#include "pixel/ops/blend_tables.h"

struct BlitKey {
  uint32_t flags = 0;
  bool scaled = false;
  bool right_to_left = false;
  friend bool operator==(const BlitKey&, const BlitKey&) = default;
};

// What a routine reads; the routine also writes y_fraction, carried from row to row.
struct BlitArgs {
  uint32_t flags = 0;
  uint32_t opacity = 0;  // 0..255
  uint32_t color = 0;    // tint colour (ARGB)
  uint32_t channel_mask = 0;
  uint32_t y_fraction = 0;           // starts at the steps' y start fraction
  uint32_t compose_alpha = 0;        // mul[opacity][opacity], the compose weight without per-pixel alpha
  uint8_t* dst = nullptr;            // first destination pixel
  const uint8_t* src = nullptr;      // first source pixel
  int64_t dst_skip = 0;              // destination row step - 4 x width
  int64_t src_skip = 0;              // source row step -/+ 4 x width (same size only)
  int64_t src_row_step = 0;          // negated for a flipped source
  int64_t width = 0;                 // at least 1
  int64_t height = 0;                // at least 1
  const uint8_t* mul_row = nullptr;  // mul[opacity]
  const StretchSteps* steps = nullptr;
  const WeightEntry* weight_table = nullptr;
  const uint8_t (*over_weight_table)[256] = nullptr;
  const uint8_t (*over_alpha_table)[256] = nullptr;
  uint64_t lanes_ff = 0x00FF00FF00FF00FFull;      // 255 in every 16-bit lane
  uint64_t grey_weights = 0x0000004D0096001Dull;  // 29 blue, 150 green, 77 red, 0 alpha
  uint64_t color_lanes = 0x0000FFFFFFFFFFFFull;   // the B, G and R lanes
};

using BlitRoutine = void (*)(BlitArgs*);

// Writes the routine for key into out; returns its size, or 0 when it would pass capacity
// (nothing usable is left in out then).
size_t GenerateBlitRoutine(const BlitKey& key, uint8_t* out, size_t capacity);
