// The lookup tables every pixel operation shares: blend weights, 8-bit products, the share of a
// source composed over a destination with alpha, clamps and byte replication. Built once by
// SetUpPixelLibrary (pixel/ops/pixel_ops.h), before any operation runs, and only read afterwards.
#pragma once

#include <cstdint>

// Four u16 lanes B, G, R, A: one 64-bit load gives the weights of a whole pixel.
struct alignas(8) WeightEntry {
  uint16_t lane[4];
};

extern WeightEntry WeightTable[256];          // a == 0 ? 0 : a + 1 in B, G, R; A lane 0
extern WeightEntry DeadZoneWeightTable[256];  // a < 3 ? 0 : a + 1 in B, G, R; A lane 0
extern uint8_t MulTable[256][256];            // (a * v + 127) / 255
extern uint8_t OverWeightTable[256][256];     // [destination alpha][source alpha]: the source's share
extern uint8_t OverAlphaTable[256][256];      // [destination alpha][source alpha]: composed alpha
constexpr int kClampTableOffset = 768;        // ClampTable[i + kClampTableOffset] for i in -768..1023
extern uint8_t ClampTable[1792];
extern uint32_t ByteReplicateTable[256];  // k * 0x01010101

void BuildBlendTables();

inline uint8_t ClampByte(int v) { return ClampTable[v + kClampTableOffset]; }
