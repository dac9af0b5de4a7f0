// CP932 conversion through glibc iconv.
#include "platform/sjis.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace plat {
namespace {

std::string Convert(std::string_view in, const char* to, const char* from, std::string_view bad) {
  std::string out;
  iconv_t cd = iconv_open(to, from);
  // Without such a converter the input comes back unconverted, not empty.
  if (cd == iconv_t(-1)) return std::string(in);
  out.reserve(in.size() * 2);
  char buffer[256];
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  while (left > 0) {
    char* dst = buffer;
    size_t room = sizeof buffer;
    size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buffer, size_t(dst - buffer));
    // E2BIG only means the 256-byte buffer is full: its bytes are already appended, and the next
    // pass resumes at src.
    if (r == size_t(-1) && errno != E2BIG) {
      // An invalid or truncated sequence: mark it and go on after its first byte.
      out.append(bad);
      // Since one byte is skipped at a time, a three-byte UTF-8 character with no CP932 form
      // becomes three '?'.
      ++src;
      --left;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) { return Convert(cp932, "UTF-8", "CP932", "?"); }
std::string Utf8ToCp932(std::string_view utf8) { return Convert(utf8, "CP932", "UTF-8", "?"); }

size_t SjisPrefixLength(std::string_view text, size_t max_bytes) {
  size_t i = 0;
  while (size_t width = SjisTextCharLength(text, i)) {
    // For "A", 0x82, 0xA0 and max_bytes 2, i is 1 and 1 + 2 exceeds 2, so the result is 1.
    if (i + width > max_bytes) break;
    i += width;
  }
  return i;
}

void CopySjisTruncated(char* dest, size_t capacity, std::string_view text) {
  // There is no room even for the NUL, and capacity - 1 would wrap to a huge limit.
  if (capacity == 0) return;
  size_t n = SjisPrefixLength(text, capacity - 1);
  std::memcpy(dest, text.data(), n);
  dest[n] = '\0';
}

}  // namespace plat
