// Row routines: each covers a whole clipped rectangle, in a plain and an MMX form and, for the
// hot ones, an AVX2 form that gives the MMX form's pixels eight at a time; and the tables that
// the operations index by blend mode and form.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pixel/clip.h"
#include "pixel/ops/blend_tables.h"

namespace pixelops {

// The first destination and source pixels of a clipped rectangle and the signed byte distance
// from one row to the next. src is null for the colour operations.
struct Block {
  uint8_t* dst = nullptr;
  ptrdiff_t dst_step = 0;
  const uint8_t* src = nullptr;
  ptrdiff_t src_step = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// The values of a routine's own: the constant effective alpha, the MulTable row of the
// opacity or colour alpha, an 8-bit source's colour table, the colour, the weight table.
struct RowArgs {
  uint32_t alpha = 255;
  const uint8_t* mul_row = nullptr;
  const uint32_t* palette = nullptr;
  uint32_t color = 0;
  const WeightEntry* weights = WeightTable;
};

using RowRoutine = void (*)(const Block&, const RowArgs&);

// The form of the row routines an operation runs: chosen from the Environment at every call.
enum class Form { kPlain, kMmx, kAvx2 };
Form CurrentForm();
inline bool IsMmx(Form f) { return f != Form::kPlain; }

// Index: mode * 2 + (MMX ? 1 : 0).
constexpr int kModeTableSize = 14;
using ModeTable = std::array<RowRoutine, kModeTableSize>;
extern const ModeTable kBlendRoutines;                         // slot 4: 32-bit source, constant alpha
extern const std::array<RowRoutine, 2> kBlendPaletteRoutines;  // slot 4: 8-bit source, Normal only
extern const ModeTable kAlphaBlendRoutines;                    // slot 5: alpha = mul_row[source alpha]
extern const ModeTable kColorFillRoutines;                     // slot 11: the colour at constant alpha
extern const ModeTable kCoverageFillRoutines;                  // slot 12: alpha = mul_row[coverage]

// Compose over destination alpha; index MMX ? 1 : 0.
extern const std::array<RowRoutine, 2> kComposeRoutines;          // slot 6
extern const std::array<RowRoutine, 2> kAlphaComposeRoutines;     // slot 7
extern const std::array<RowRoutine, 2> kColorComposeRoutines;     // slot 13
extern const std::array<RowRoutine, 2> kCoverageComposeRoutines;  // slot 14

// The AVX2 forms, by mode. Besides what the MMX routines read, they take the opacity or colour
// alpha itself in RowArgs::alpha where the MMX ones take its MulTable row.
using Avx2ModeTable = std::array<RowRoutine, 7>;
extern const Avx2ModeTable kBlendRoutinesAvx2;
extern const RowRoutine kBlendPaletteRoutineAvx2;
extern const Avx2ModeTable kAlphaBlendRoutinesAvx2;
extern const Avx2ModeTable kColorFillRoutinesAvx2;
extern const Avx2ModeTable kCoverageFillRoutinesAvx2;
extern const RowRoutine kComposeRoutineAvx2;
extern const RowRoutine kAlphaComposeRoutineAvx2;
extern const RowRoutine kColorComposeRoutineAvx2;
extern const RowRoutine kCoverageComposeRoutineAvx2;

inline RowRoutine ModeRoutine(const ModeTable& t, const Avx2ModeTable& wide, uint32_t mode, Form f) {
  return f == Form::kAvx2 ? wide[mode] : t[mode * 2 + (f == Form::kMmx ? 1 : 0)];
}
inline RowRoutine FormRoutine(const std::array<RowRoutine, 2>& t, RowRoutine wide, Form f) {
  return f == Form::kAvx2 ? wide : t[f == Form::kMmx ? 1 : 0];
}

// Fills: every pixel the colour, or only the bits the mask selects.
void FillRows(const Block& b, uint32_t color, bool mmx);
void MaskFillRows(const Block& b, uint32_t color, uint32_t mask, bool mmx);

// Masked copies: d = (s & m) | (d & ~m); the 8-bit source's byte replicated (plain only).
void MaskCopyRows32(const Block& b, uint32_t mask, bool mmx);
void MaskCopyRows8(const Block& b, uint32_t mask);

// Same-size copies. src_step may be negative (flip); a mirrored row is read from its last
// pixel backward.
void CopyRows32(const Block& b, bool mirrored);
void CopyRowsPalette(const Block& b, const uint32_t* palette, bool mirrored);

// Stretches. src is the clipped source rectangle's top-left pixel, src_step the source row step.
enum class StretchSink {
  kCopy,        // the sample itself, alpha included
  kBlend,       // Normal step at WeightTable[args.alpha]
  kAlphaBlend,  // Normal step at args.weights[mul_row[sample alpha]]
};
enum class StretchSample {
  kNearest32,
  kNearestPalette,
  kBilinear32,       // transparent neighbours substituted
  kBilinear32Raw,    // samples as they are
  kBilinearPalette,  // converted samples as they are
};
void StretchRows(const Block& b, const RowArgs& args, const StretchSteps& steps, StretchSample sample, StretchSink sink,
                 Form form);
// The AVX2 form of the 32-bit samples (false for the others, which have none). It reads ahead
// of its writes: the source must not lie in the destination surface.
bool StretchRowsAvx2(const Block& b, const RowArgs& args, const StretchSteps& steps, StretchSample sample,
                     StretchSink sink);

}  // namespace pixelops
