// Message text from scripts and player names from the system save file: the conversion to
// cells and the name expansion stay within their arrays, never split a character, and agree
// with each other (the cells of the expanded bytes, taken verbatim, are the cells of the text).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/game_state.h"
#include "game/text_cells.h"
#include "platform/sjis.h"

namespace {

// The input's first two NUL-separated parts are the names (cut to their fields), the rest the text.
std::string_view NextPart(std::string_view& in) {
  const size_t end = in.find('\0');
  std::string_view part = in.substr(0, end);
  in.remove_prefix(end == std::string_view::npos ? in.size() : end + 1);
  return part;
}

template <size_t N>
void SetName(char (&field)[N], std::string_view name) {
  std::memset(field, 0, N);
  std::memcpy(field, name.data(), std::min(name.size(), N - 1));
}

std::vector<TextCell> Cells(const char* text, NameExpansion names) {
  std::vector<TextCell> cells(kTextCellCapacity, TextCell{99, 99});
  const size_t n = TextToCells(cells, text, names);
  if (n < 1 || n > kTextCellCapacity || cells[n - 1].kind != kCellEnd) __builtin_trap();
  for (size_t i = 0; i + 1 < n; ++i)
    if (cells[i].kind != kCellChar) __builtin_trap();
  if (n < kTextCellCapacity && cells[n].kind != 99) __builtin_trap();
  cells.resize(n);
  return cells;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DrainLogsAfterInput drain;
  std::string_view in(reinterpret_cast<const char*>(data), size);
  SetName(g_global_save.family_name, NextPart(in));
  SetName(g_global_save.given_name, NextPart(in));
  const std::string text(NextPart(in));

  const std::vector<TextCell> cells = Cells(text.c_str(), NameExpansion::kExpand);
  std::vector<char> buffer(1024, '?');
  const size_t length = ExpandNames(buffer, text.c_str());
  if (length > 1023 || buffer[length] != 0) __builtin_trap();
  const std::string_view expanded(buffer.data(), length);
  if (plat::SjisPrefixLength(expanded, length) != length) __builtin_trap();

  // Neither was cut: the verbatim cells of the expansion are the cells of the text.
  if (length < 1021 && cells.size() < kTextCellCapacity) {
    const std::vector<TextCell> again = Cells(buffer.data(), NameExpansion::kVerbatim);
    if (again.size() != cells.size()) __builtin_trap();
    for (size_t i = 0; i < cells.size(); ++i)
      if (again[i].kind != cells[i].kind || again[i].value != cells[i].value) __builtin_trap();
  }

  TextCell small[3];
  if (TextToCells(small, text.c_str()) > 3) __builtin_trap();
  return 0;
}
