// Writes the generated blitter's routines: a small x86-64 encoder for the few general and
// SSE2 instructions the snippets use, and the snippets themselves in routine order. Every
// option is settled here, so the per-pixel loop holds no test of the flag word. Pixels are
// unpacked to four 16-bit lanes (B, G, R, A); a weighted step d + ((s - d) x w >> 8) keeps
// only bits 8..15 of the 16-bit product and adds them bytewise, which is exactly the floor
// of the signed product modulo 256, and the true result always lies in 0..255.
#include "pixel/jit/blit_codegen.h"

#include <cstddef>
#include <initializer_list>
#include <iterator>

#include "pixel/draw_params.h"

namespace {

enum Gpr : int { RAX, RCX, RDX, RBX, RSP, RBP, RSI, RDI, R8, R9, R10, R11, R12, R13, R14, R15 };

struct Mem {
  int base;
  int index = -1;
  int scale = 1;
  int32_t disp = 0;
};

Mem At(int base, size_t disp = 0) { return {base, -1, 1, int32_t(disp)}; }
Mem AtSigned(int base, int32_t disp) { return {base, -1, 1, disp}; }
Mem AtIndex(int base, int index, int scale) { return {base, index, scale, 0}; }

#define ARG(field) At(RDI, offsetof(BlitArgs, field))

class Emitter {
 public:
  Emitter(uint8_t* out, size_t capacity) : out_(out), capacity_(capacity) {}
  bool failed() const { return failed_; }
  size_t size() const { return size_; }

  // General registers.
  void Push(int r) { Rex(false, 0, -1, r), Byte(0x50 | (r & 7)); }
  void Pop(int r) { Rex(false, 0, -1, r), Byte(0x58 | (r & 7)); }
  void Load64(int r, const Mem& m) { OpMem(0, true, {0x8B}, r, m); }
  void Load32(int r, const Mem& m) { OpMem(0, false, {0x8B}, r, m); }
  void Store32(const Mem& m, int r) { OpMem(0, false, {0x89}, r, m); }
  void LoadByte(int r, const Mem& m) { OpMem(0, false, {0x0F, 0xB6}, r, m); }
  void Lea(int r, const Mem& m) { OpMem(0, true, {0x8D}, r, m); }
  void Add64(int r, const Mem& m) { OpMem(0, true, {0x03}, r, m); }
  void Add32(int r, const Mem& m) { OpMem(0, false, {0x03}, r, m); }
  void Imul64(int r, const Mem& m) { OpMem(0, true, {0x0F, 0xAF}, r, m); }
  void Mov32(int dst, int src) { OpReg(0, false, {0x8B}, dst, src); }
  void Add64(int dst, int src) { OpReg(0, true, {0x03}, dst, src); }
  void Adc64(int dst, int src) { OpReg(0, true, {0x13}, dst, src); }
  void Sbb64(int dst, int src) { OpReg(0, true, {0x1B}, dst, src); }
  void Or32(int dst, int src) { OpReg(0, false, {0x0B}, dst, src); }
  void And32(int dst, int src) { OpReg(0, false, {0x23}, dst, src); }
  void Xor32(int dst, int src) { OpReg(0, false, {0x33}, dst, src); }
  void AndImm32(int r, uint32_t imm) { Rex(false, 0, -1, r), Byte(0x81), ModReg(4, r), Dword(imm); }
  void Shl32(int r, uint8_t n) { Rex(false, 0, -1, r), Byte(0xC1), ModReg(4, r), Byte(n); }
  void Shr32(int r, uint8_t n) { Rex(false, 0, -1, r), Byte(0xC1), ModReg(5, r), Byte(n); }
  void AddImm64(int r, int8_t n) { Rex(true, 0, -1, r), Byte(0x83), ModReg(0, r), Byte(uint8_t(n)); }
  void AdcImm64(int r, int8_t n) { Rex(true, 0, -1, r), Byte(0x83), ModReg(2, r), Byte(uint8_t(n)); }
  void Dec64(int r) { Rex(true, 0, -1, r), Byte(0xFF), ModReg(1, r); }
  void Ret() { Byte(0xC3); }
  // Branch back to target while not zero: the 2-byte form when the distance fits, else 6 bytes.
  void JnzBack(size_t target) {
    int64_t short_distance = int64_t(target) - int64_t(size_ + 2);
    if (short_distance >= -127) {
      Byte(0x75), Byte(uint8_t(int8_t(short_distance)));
    } else {
      Byte(0x0F), Byte(0x85), Dword(uint32_t(int32_t(int64_t(target) - int64_t(size_ + 4))));
    }
  }

  // SSE2, on the low 64 bits of the xmm registers.
  void MovdLoad(int x, const Mem& m) { OpMem(0x66, false, {0x0F, 0x6E}, x, m); }
  void MovdFrom(int x, int r) { OpReg(0x66, false, {0x0F, 0x6E}, x, r); }
  void MovdTo(int r, int x) { OpReg(0x66, false, {0x0F, 0x7E}, x, r); }
  void MovqLoad(int x, const Mem& m) { OpMem(0xF3, false, {0x0F, 0x7E}, x, m); }
  void Movdqa(int x, int y) { Sse(0x6F, x, y); }
  void Punpcklbw(int x, int y) { Sse(0x60, x, y); }
  void Packuswb(int x, int y) { Sse(0x67, x, y); }
  void Paddb(int x, int y) { Sse(0xFC, x, y); }
  void Paddw(int x, int y) { Sse(0xFD, x, y); }
  void Psubw(int x, int y) { Sse(0xF9, x, y); }
  void Paddd(int x, int y) { Sse(0xFE, x, y); }
  void Pmullw(int x, int y) { Sse(0xD5, x, y); }
  void Pmaddwd(int x, int y) { Sse(0xF5, x, y); }
  void Pmaxsw(int x, int y) { Sse(0xEE, x, y); }
  void Pminsw(int x, int y) { Sse(0xEA, x, y); }
  void Pcmpeqw(int x, int y) { Sse(0x75, x, y); }
  void Pand(int x, int y) { Sse(0xDB, x, y); }
  void Pandn(int x, int y) { Sse(0xDF, x, y); }
  void Por(int x, int y) { Sse(0xEB, x, y); }
  void Pxor(int x, int y) { Sse(0xEF, x, y); }
  void Psrlw(int x, uint8_t n) { SseShift(0x71, 2, x, n); }
  void Psrld(int x, uint8_t n) { SseShift(0x72, 2, x, n); }
  void Pshuflw(int x, int y, uint8_t order) { OpReg(0xF2, false, {0x0F, 0x70}, x, y), Byte(order); }
  void Pshufd(int x, int y, uint8_t order) { OpReg(0x66, false, {0x0F, 0x70}, x, y), Byte(order); }
  void Pextrw(int r, int x, uint8_t lane) { OpReg(0x66, false, {0x0F, 0xC5}, r, x), Byte(lane); }

 private:
  void Byte(uint8_t b) {
    if (size_ >= capacity_) {
      failed_ = true;
      return;
    }
    out_[size_++] = b;
  }
  void Dword(uint32_t v) {
    for (int i = 0; i < 4; ++i) Byte(uint8_t(v >> (8 * i)));
  }
  void Rex(bool wide, int reg, int index, int base) {
    uint8_t rex =
        uint8_t(0x40 | (wide ? 8 : 0) | (reg & 8 ? 4 : 0) | (index >= 0 && (index & 8) ? 2 : 0) | (base & 8 ? 1 : 0));
    if (rex != 0x40) Byte(rex);
  }
  void ModReg(int reg, int rm) { Byte(uint8_t(0xC0 | (reg & 7) << 3 | (rm & 7))); }
  void ModMem(int reg, const Mem& m) {
    int mod = m.disp == 0 && (m.base & 7) != RBP ? 0 : m.disp >= -128 && m.disp <= 127 ? 1 : 2;
    if (m.index >= 0 || (m.base & 7) == RSP) {
      int ss = m.scale == 8 ? 3 : m.scale == 4 ? 2 : m.scale == 2 ? 1 : 0;
      Byte(uint8_t(mod << 6 | (reg & 7) << 3 | 4));
      Byte(uint8_t(ss << 6 | (m.index >= 0 ? m.index & 7 : 4) << 3 | (m.base & 7)));
    } else {
      Byte(uint8_t(mod << 6 | (reg & 7) << 3 | (m.base & 7)));
    }
    if (mod == 1) Byte(uint8_t(int8_t(m.disp)));
    if (mod == 2) Dword(uint32_t(m.disp));
  }
  void OpReg(uint8_t prefix, bool wide, std::initializer_list<uint8_t> opcode, int reg, int rm) {
    if (prefix) Byte(prefix);
    Rex(wide, reg, -1, rm);
    for (uint8_t b : opcode) Byte(b);
    ModReg(reg, rm);
  }
  void OpMem(uint8_t prefix, bool wide, std::initializer_list<uint8_t> opcode, int reg, const Mem& m) {
    if (prefix) Byte(prefix);
    Rex(wide, reg, m.index, m.base);
    for (uint8_t b : opcode) Byte(b);
    ModMem(reg, m);
  }
  void Sse(uint8_t op, int x, int y) { OpReg(0x66, false, {0x0F, op}, x, y); }
  void SseShift(uint8_t op, int ext, int x, uint8_t n) { OpReg(0x66, false, {0x0F, op}, ext, x), Byte(n); }

  uint8_t* out_;
  size_t capacity_;
  size_t size_ = 0;
  bool failed_ = false;
};

// xmm registers of the routine.
enum Xmm : int {
  kSrc = 0,       // source pixel, unpacked
  kDst = 1,       // destination pixel, unpacked; the result
  kWeight = 2,    // weights of the pixel (also a bilinear neighbour)
  kTmp = 3,       // scratch (also the row below)
  kTmp2 = 4,      // scratch (also the pixel below the neighbour)
  kDiff = 5,      // scratch of the transparent-neighbour rule
  kOpacityW = 6,  // weights of the constant opacity
  kZero = 7,
  kLanesFF = 8,  // 255 in every lane (Screen)
  kGreyW = 9,    // grey weights
  kColorLanes = 10,
  kTint = 11,   // tint colour, unpacked
  kTintW = 12,  // weights of the tint colour's alpha
  kYFrac = 13,  // bilinear row weight, all lanes
  kXFrac = 15,  // bilinear column weight, all lanes (also scratch)
};

// a = a + ((b - a) x f >> 8) per lane; b is spent.
void Mix(Emitter& e, int a, int b, int f) {
  e.Psubw(b, a);
  e.Pmullw(b, f);
  e.Psrlw(b, 8);
  e.Paddb(a, b);
}

// Of two unpacked pixels about to be mixed, one whose alpha is 0 takes the other's colour
// (its alpha stays 0), so transparent pixels do not darken what they are mixed into.
void TakeColorOfOpaque(Emitter& e, int a, int b) {
  e.Movdqa(kDiff, a);
  e.Pxor(kDiff, b);
  e.Pshuflw(kXFrac, a, 0xFF);
  e.Pcmpeqw(kXFrac, kZero);
  e.Pand(kXFrac, kColorLanes);
  e.Pand(kXFrac, kDiff);
  e.Pshuflw(kDst, b, 0xFF);
  e.Pcmpeqw(kDst, kZero);
  e.Pand(kDst, kColorLanes);
  e.Pand(kDst, kDiff);
  e.Pxor(a, kXFrac);
  e.Pxor(b, kDst);
}

// r = q + 1 when q >= 128, q = (a x b) >> 8 per lane, into a.
void LaneMultiply(Emitter& e, int a, int b) {
  e.Pmullw(a, b);
  e.Psrlw(a, 8);
  e.Movdqa(kTmp2, a);
  e.Psrlw(kTmp2, 7);
  e.Paddw(a, kTmp2);
}

// The destination moves toward r (in kSrc) by the weights.
void Weighted(Emitter& e, int weight) { Mix(e, kDst, kSrc, weight); }

void BlendStep(Emitter& e, uint32_t mode, int weight) {
  switch (mode) {
    case kBlendNormal: Weighted(e, weight); break;
    case kBlendAdd:
    case kBlendSubtract:
      e.Pmullw(kSrc, weight);
      e.Psrlw(kSrc, 8);
      if (mode == kBlendAdd)
        e.Paddw(kDst, kSrc);
      else
        e.Psubw(kDst, kSrc);  // packing clamps below 0 and above 255
      break;
    case kBlendMultiply:
      e.Movdqa(kTmp, kDst);
      LaneMultiply(e, kSrc, kTmp);
      Weighted(e, weight);
      break;
    case kBlendScreen:
      e.Movdqa(kTmp, kDst);
      e.Pxor(kSrc, kLanesFF);
      e.Pxor(kTmp, kLanesFF);
      LaneMultiply(e, kSrc, kTmp);
      e.Pxor(kSrc, kLanesFF);
      Weighted(e, weight);
      break;
    case kBlendLighten:
      e.Pmaxsw(kSrc, kDst);
      Weighted(e, weight);
      break;
    case kBlendDarken:
      e.Pminsw(kSrc, kDst);
      Weighted(e, weight);
      break;
    default:  // 7: the destination stays as it is
      break;
  }
}

}  // namespace

size_t GenerateBlitRoutine(const BlitKey& key, uint8_t* out, size_t capacity) {
  Emitter e(out, capacity);
  const uint32_t f = key.flags;
  const uint32_t mode = f & kDrawBlendMask;
  const bool per_pixel = f & kDrawPerPixelWeight;
  const bool compose = (f & kDrawCompose) && mode == kBlendNormal;
  const bool bilinear = key.scaled && (f & kDrawBilinear);
  const bool grey = f & kDrawGrey;
  const bool tint = f & kDrawColorSourceA;
  const bool masked = f & kDrawChannelMask;
  const int8_t step = key.right_to_left ? -4 : 4;
  static constexpr int kSaved[] = {RBX, RBP, R12, R13, R14, R15};

  // 1. Prologue.
  for (int r : kSaved) e.Push(r);
  e.Load64(RDX, ARG(dst));
  e.Load64(RSI, ARG(src));
  e.Load64(R8, ARG(height));
  e.Load64(RBX, ARG(weight_table));
  e.Load64(R12, ARG(mul_row));
  if (compose) {
    e.Load64(R13, ARG(over_weight_table));
    e.Load64(R14, ARG(over_alpha_table));
  }
  if (masked) e.Load32(R15, ARG(channel_mask));
  if (key.scaled) e.Load64(RBP, ARG(steps));
  e.Pxor(kZero, kZero);
  const int weight = per_pixel || compose ? kWeight : kOpacityW;
  if (weight == kOpacityW) {
    e.Load32(RAX, ARG(opacity));
    e.MovqLoad(kOpacityW, AtIndex(RBX, RAX, 8));
  }
  if (mode == kBlendScreen) e.MovqLoad(kLanesFF, ARG(lanes_ff));
  if (grey) e.MovqLoad(kGreyW, ARG(grey_weights));
  if (grey || (bilinear && per_pixel)) e.MovqLoad(kColorLanes, ARG(color_lanes));
  if (tint) {
    e.MovdLoad(kTint, ARG(color));
    e.Punpcklbw(kTint, kZero);
    e.Load32(RAX, ARG(color));
    e.Shr32(RAX, 24);
    e.MovqLoad(kTintW, AtIndex(RBX, RAX, 8));
  }

  // 2. Row start.
  const size_t row = e.size();
  if (key.scaled) {
    e.Xor32(R9, R9);
    e.Load32(R10, At(RBP, offsetof(StretchSteps, x_start_fraction)));
  }
  if (bilinear) {
    e.Load32(RAX, ARG(y_fraction));
    e.Shr32(RAX, 24);
    e.MovdFrom(kYFrac, RAX);
    e.Pshuflw(kYFrac, kYFrac, 0);
  }
  e.Load64(RCX, ARG(width));
  const size_t column = e.size();

  // 3. Source pixel.
  if (!key.scaled) {
    e.MovdLoad(kSrc, At(RSI));
    e.Punpcklbw(kSrc, kZero);
  } else if (!bilinear) {
    e.MovdLoad(kSrc, AtIndex(RSI, R9, 4));
    e.Punpcklbw(kSrc, kZero);
  } else {
    e.Lea(RAX, AtIndex(RSI, R9, 4));
    e.MovdLoad(kSrc, At(RAX));
    e.MovdLoad(kWeight, AtSigned(RAX, step));
    e.Add64(RAX, ARG(src_row_step));
    e.MovdLoad(kTmp, At(RAX));
    e.MovdLoad(kTmp2, AtSigned(RAX, step));
    for (int x : {kSrc, kWeight, kTmp, kTmp2}) e.Punpcklbw(x, kZero);
    if (per_pixel) {
      TakeColorOfOpaque(e, kSrc, kWeight);
      TakeColorOfOpaque(e, kTmp, kTmp2);
    }
    e.Mov32(RAX, R10);
    e.Shr32(RAX, 24);
    e.MovdFrom(kXFrac, RAX);
    e.Pshuflw(kXFrac, kXFrac, 0);
    Mix(e, kSrc, kWeight, kXFrac);
    Mix(e, kTmp, kTmp2, kXFrac);
    if (per_pixel) TakeColorOfOpaque(e, kSrc, kTmp);
    Mix(e, kSrc, kTmp, kYFrac);
  }

  // 4. Weight: eax = the alpha the weights come from when they vary per pixel or compose.
  if (per_pixel) {
    e.Pextrw(RAX, kSrc, 3);
    e.LoadByte(RAX, AtIndex(R12, RAX, 1));  // mul[opacity][alpha]
    if (!compose) e.MovqLoad(kWeight, AtIndex(RBX, RAX, 8));
  } else if (compose) {
    e.Load32(RAX, ARG(compose_alpha));
  }

  // 5a. Grey: (29 x blue + 150 x green + 77 x red) >> 8 in the colour lanes.
  if (grey) {
    e.Movdqa(kTmp, kSrc);
    e.Pmaddwd(kTmp, kGreyW);
    e.Pshufd(kTmp2, kTmp, 0x55);
    e.Paddd(kTmp, kTmp2);
    e.Psrld(kTmp, 8);
    e.Pshuflw(kTmp, kTmp, 0);
    e.Pand(kTmp, kColorLanes);
    e.Movdqa(kTmp2, kColorLanes);
    e.Pandn(kTmp2, kSrc);
    e.Por(kTmp, kTmp2);
    e.Movdqa(kSrc, kTmp);
  }
  // 5b. Tint toward the colour by the colour's alpha; the source alpha stays.
  if (tint) {
    e.Movdqa(kTmp, kTint);
    Mix(e, kSrc, kTmp, kTintW);
  }
  e.MovdLoad(kDst, At(RDX));
  e.Punpcklbw(kDst, kZero);
  // 5c. Compose: weights from the over-weight table, alpha from the over-alpha table
  // (r11 keeps the new alpha until the store).
  if (compose) {
    e.Load32(R11, At(RDX));
    e.Shr32(R11, 24);
    e.Shl32(R11, 8);
    e.Or32(R11, RAX);
    e.LoadByte(RAX, AtIndex(R13, R11, 1));
    e.MovqLoad(kWeight, AtIndex(RBX, RAX, 8));
    e.LoadByte(R11, AtIndex(R14, R11, 1));
  }
  BlendStep(e, mode, weight);
  e.Packuswb(kDst, kDst);
  e.MovdTo(RAX, kDst);
  if (compose) {
    e.AndImm32(RAX, 0x00FFFFFF);
    e.Shl32(R11, 24);
    e.Or32(RAX, R11);
  }
  // 5d. Channel mask: (result & mask) | (destination & ~mask).
  if (masked) {
    e.Load32(R11, At(RDX));
    e.Xor32(RAX, R11);
    e.And32(RAX, R15);
    e.Xor32(RAX, R11);
  }
  e.Store32(At(RDX), RAX);

  // 6. Advance one pixel.
  e.AddImm64(RDX, 4);
  if (!key.scaled) {
    e.AddImm64(RSI, step);
  } else {
    e.Load32(RAX, At(RBP, offsetof(StretchSteps, x_step_high)));
    e.Add32(R10, At(RBP, offsetof(StretchSteps, x_step_low)));
    if (key.right_to_left)
      e.Sbb64(R9, RAX);
    else
      e.Adc64(R9, RAX);
  }
  e.Dec64(RCX);
  e.JnzBack(column);

  // 7. Row end.
  e.Add64(RDX, ARG(dst_skip));
  if (!key.scaled) {
    e.Add64(RSI, ARG(src_skip));
  } else {
    e.Load32(RAX, At(RBP, offsetof(StretchSteps, y_step_high)));
    e.Load32(R11, ARG(y_fraction));
    e.Add32(R11, At(RBP, offsetof(StretchSteps, y_step_low)));
    e.Store32(ARG(y_fraction), R11);
    e.AdcImm64(RAX, 0);
    e.Imul64(RAX, ARG(src_row_step));
    e.Add64(RSI, RAX);
  }
  e.Dec64(R8);
  e.JnzBack(row);

  // 8. Epilogue (SSE2 leaves no MMX state to clear).
  for (int i = int(std::size(kSaved)) - 1; i >= 0; --i) e.Pop(kSaved[i]);
  e.Ret();
  return e.failed() ? 0 : e.size();
}
