// Font handles made on first use.
#include "pixel/font.h"

// Keeps one logical font and makes its two handles from it on demand. Init releases both handles
// before it changes the description, so GetHandle never returns one made for an earlier face or
// height.
void Font::Init(const char* face, int32_t height) {
  Release();
  logfont_ = plat::LogFont{};
  logfont_.height = height;
  logfont_.char_set = plat::kDefaultCharset;
  if (face) {
    size_t i = 0;
    for (; i + 1 < sizeof logfont_.face_name && face[i]; ++i) logfont_.face_name[i] = face[i];
    logfont_.face_name[i] = 0;
  }
}

plat::FontHandle* Font::GetHandle(int antialiased) {
  if (antialiased == 1) {
    if (!large_) {
      plat::LogFont big = logfont_;
      // A height of -12 becomes -48; logfont_ itself keeps the normal size.
      big.height = int32_t(int64_t(big.height) * 4);
      big.width = int32_t(int64_t(big.width) * 4);
      large_ = plat::CreateFontIndirect(big);
    }
    return large_;
  }
  if (!normal_) normal_ = plat::CreateFontIndirect(logfont_);
  return normal_;
}

void Font::Release() {
  plat::DeleteFont(normal_);
  plat::DeleteFont(large_);
  normal_ = large_ = nullptr;
}
