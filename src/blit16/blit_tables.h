// The lookup tables of the 16-bit blitters, built once at start, and the switch between the
// plain and the MMX forms.
#pragma once

#include <cstdint>

// Level tables: entry [L][s * 32 + d] for 5-bit source and destination fields s and d.
extern uint8_t SubTable[33][1024];    // max(0, floor((32d - sL) / 32))
extern uint8_t AddTable[65][1024];    // L <= 32: min(31, floor((32d + sL) / 32)); above: s towards white
extern uint8_t BlendTable[33][1024];  // floor((sL + d(32 - L)) / 32)
// Per 15-bit colour: red << 20 | green << 10 | blue, each at the bottom of a 10-bit lane.
extern uint32_t SpreadTable[32768];

extern int g_mmxPresent;  // the processor has MMX
extern int g_useMmx;      // blits and fills take the MMX forms

// Fills the tables and sets both MMX flags from DetectMmx.
void InitBlitTables();
// What the start-up sequence calls; forwards to InitBlitTables.
void InitBlitTablesEntry();
// 1 when the processor has MMX.
int DetectMmx();
// Switches the MMX forms on or off; without MMX they stay off.
void SetUseMmx(int on);
