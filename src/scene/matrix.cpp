// Matrix operations, computed in double and stored as float, and the matrix stack.
#include "scene/matrix.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The low 16 bits of the angle in radians, with pi as the single-precision value.
double Radians(int32_t angle) { return double(uint32_t(angle) & 0xFFFFu) * double(3.14159274f) * 3.0517578125e-05; }

// Row a becomes c x a + s x b and row b becomes c x b - s x a, both from the old rows.
void TurnRows(float* a, float* b, double c, double s) {
  for (int i = 0; i < 4; ++i) {
    double x = a[i], y = b[i];
    a[i] = float(c * x + s * y);
    b[i] = float(c * y - s * x);
  }
}

int16_t TruncToInt16(double v) {
  if (!(v == v)) return 0;  // NaN
  if (v >= 32767.0) return INT16_MAX;
  if (v <= -32768.0) return INT16_MIN;
  return int16_t(v);
}

std::vector<Matrix4> g_matrix_stack;

}  // namespace

Matrix4 g_draw_matrix;

Matrix4::Matrix4(int32_t identity) {
  std::memset(m, 0, sizeof(m));
  if (identity) m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void Matrix4::Translate(float x, float y, float z) {
  for (int i = 0; i < 4; ++i) {
    double t = double(x) * m[i] + double(y) * m[4 + i] + double(z) * m[8 + i];
    m[12 + i] = float(m[12 + i] + t);
  }
}

void Matrix4::RotateX(int32_t angle) {
  double r = Radians(angle);
  TurnRows(m + 4, m + 8, std::cos(r), std::sin(r));
}

void Matrix4::RotateY(int32_t angle) {
  double r = Radians(angle);
  TurnRows(m + 0, m + 8, std::cos(r), -std::sin(r));
}

void Matrix4::RotateZ(int32_t angle) {
  double r = Radians(angle);
  TurnRows(m + 0, m + 4, std::cos(r), std::sin(r));
}

void Matrix4::Rotate(int32_t x, int32_t y, int32_t z) {
  RotateY(y);
  RotateX(x);
  RotateZ(z);
}

void Matrix4::Scale(float sx, float sy, float sz) {
  for (int i = 0; i < 3; ++i) {
    m[i] *= sx;
    m[4 + i] *= sy;
    m[8 + i] *= sz;
  }
}

void Matrix4::TransformPoint(const float* in, int16_t* out) const {
  double x = in[0], y = in[1], z = in[2];
  out[0] = TruncToInt16(x * m[0] + y * m[4] + z * m[8] + m[12]);
  out[1] = TruncToInt16(x * m[1] + y * m[5] + z * m[9] + m[13]);
}

FixedMatrix4::FixedMatrix4() {
  std::memset(m, 0, sizeof(m));
  m[0] = m[5] = m[10] = m[15] = 0x10000;
}

void InitMatrixStack(int32_t count) {
  g_matrix_stack.clear();
  g_matrix_stack.reserve(count > 0 ? size_t(count) : 0);
}

void FreeMatrixStack() { std::vector<Matrix4>().swap(g_matrix_stack); }

void PushMatrix(const Matrix4& matrix) { g_matrix_stack.push_back(matrix); }

void PopMatrix(Matrix4& matrix) {
  if (g_matrix_stack.empty()) return;
  matrix = g_matrix_stack.back();
  g_matrix_stack.pop_back();
}

int32_t MatrixStackDepth() { return int32_t(g_matrix_stack.size()); }

int32_t MatrixStackCapacity() { return int32_t(g_matrix_stack.capacity()); }
