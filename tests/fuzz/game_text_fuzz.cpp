// Text from game data: Shift-JIS conversion, cutting, path joining and path merging.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/runtime.h"
#include "fuzz/fuzz_support.h"
#include "platform/files.h"
#include "platform/sjis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DrainLogsAfterInput drain;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string utf8 = plat::Cp932ToUtf8(text);
  plat::Utf8ToCp932(utf8);
  size_t cut = plat::SjisPrefixLength(text, size / 2);
  if (cut > size / 2) __builtin_trap();
  char small[17];
  plat::CopySjisTruncated(small, sizeof small, text);
  if (auto joined = plat::JoinGamePath("/base", text)) {
    // The file system splits only at '/': no component of what it is given may be "..".
    for (size_t start = 0, end; start <= joined->size(); start = end + 1) {
      end = std::min(joined->find('/', start), joined->size());
      if (joined->compare(start, end - start, "..") == 0) __builtin_trap();
    }
  }
  MergePath(text, nullptr, nullptr, "f", ".e");
  return 0;
}
