// 4 x 4 transform matrices: row vectors multiplied on the left (p' = p x M), translation in
// elements 12 to 14, angles as signed 32-bit values with 65536 a full turn. Every operation
// multiplies the new transform in on the left (M becomes Op x M), so the operation applied last
// is the first to act on a point. Rotations and point transforms are computed in double and
// stored as float, which the results depend on (a quarter turn of (10, 0) lands on x = 99).
#pragma once

#include <cstdint>

struct Matrix4 {
  // The identity when the flag is non-zero, all zeros otherwise.
  explicit Matrix4(int32_t identity = 1);

  void Translate(float x, float y, float z);
  void Translate(const float* xyz) { Translate(xyz[0], xyz[1], xyz[2]); }
  void RotateX(int32_t angle);
  void RotateY(int32_t angle);
  void RotateZ(int32_t angle);
  // RotateY (y), then RotateX (x), then RotateZ (z).
  void Rotate(int32_t x, int32_t y, int32_t z);
  // Multiplies the first three elements of rows 0, 1 and 2 by sx, sy and sz.
  void Scale(float sx, float sy, float sz);
  void Scale(const float* xyz) { Scale(xyz[0], xyz[1], xyz[2]); }
  // x and y of the point (three floats) through the matrix, truncated toward zero and held to
  // the int16_t range.
  void TransformPoint(const float* in, int16_t* out) const;

  float m[16];
};

// 16.16 fixed-point matrix.
struct FixedMatrix4 {
  FixedMatrix4();  // the identity (diagonal 0x10000)
  int32_t m[16];
};

// The matrix every node's transform is composed into while drawing; the identity at start.
extern Matrix4 g_draw_matrix;

inline constexpr int32_t kMatrixStackSize = 128;

// The stack of saved matrices: InitMatrixStack reserves room for `count` at program start and
// FreeMatrixStack releases it at the end. Deeper nesting grows the stack instead of overflowing.
void InitMatrixStack(int32_t count);
void FreeMatrixStack();
void PushMatrix(const Matrix4& matrix);
// Copies the top back into the matrix and drops it; on an empty stack the matrix stays.
void PopMatrix(Matrix4& matrix);
int32_t MatrixStackDepth();
int32_t MatrixStackCapacity();
