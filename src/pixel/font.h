// A logical font with its normal handle and the four-times handle of antialiased text.
#pragma once

#include <cstdint>

#include "platform/font.h"

class Font {
 public:
  Font() = default;
  ~Font() { Release(); }
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Clears the font; height is usually negative (a character height in pixels); the face name
  // (Shift-JIS) keeps at most 31 bytes.
  void Init(const char* face, int32_t height);
  // antialiased == 1: the four-times handle; anything else: the normal one. Each is made on
  // first use; a failed creation gives null and is tried again next time.
  plat::FontHandle* GetHandle(int antialiased);
  void Release();

  const plat::LogFont& logfont() const { return logfont_; }

 private:
  plat::LogFont logfont_;
  plat::FontHandle* normal_ = nullptr;
  plat::FontHandle* large_ = nullptr;
};
