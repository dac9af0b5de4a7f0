// Text cells from Shift-JIS text, and the name expansion the message line shares with them.
#include "game/text_cells.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "game/game_state.h"
#include "platform/sjis.h"

namespace {

// A name field of the system save data, up to its NUL or the end of the field.
template <size_t N>
std::string_view NameField(const char (&field)[N]) {
  return std::string_view(field, strnlen(field, N));
}

// Walks text, handing each character to sink.Put (a lead byte with its trail byte as one
// value); with expand, "#1" and "#2" hand over the names' characters instead, taken as they
// stand. Stops when the sink is full (Put returns false); returns false then.
template <class Sink>
bool Walk(Sink& sink, std::string_view text, bool expand) {
  for (size_t i = 0, n; (n = plat::SjisTextCharLength(text, i)) != 0; i += n) {
    const uint8_t b = uint8_t(text[i]);
    if (n == 2) {
      if (!sink.Put(uint32_t(b) << 8 | uint8_t(text[i + 1]))) return false;
      continue;
    }
    if (plat::IsSjisLead(b)) return true;  // no trail byte: the text ends here
    if (expand && b == '#' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2')) {
      const std::string_view name =
          text[i + 1] == '1' ? NameField(g_global_save.family_name) : NameField(g_global_save.given_name);
      if (!Walk(sink, name, false)) return false;
      n = 2;
      continue;
    }
    if (!sink.Put(b)) return false;
  }
  return true;
}

struct CellSink {
  std::span<TextCell> cells;
  size_t count = 0;
  bool Put(uint32_t ch) {
    if (count + 1 >= cells.size()) return false;  // the last place is the end cell's
    cells[count++] = TextCell{kCellChar, ch};
    return true;
  }
};

struct ByteSink {
  std::span<char> bytes;
  size_t count = 0;
  bool Put(uint32_t ch) {
    const size_t n = ch > 0xFF ? 2 : 1;
    if (count + n >= bytes.size()) return false;  // a pair that does not fit whole is cut
    if (n == 2) bytes[count++] = char(ch >> 8);
    bytes[count++] = char(ch & 0xFF);
    return true;
  }
};

}  // namespace

size_t TextToCells(std::span<TextCell> cells, const char* text, NameExpansion names) {
  if (cells.empty()) return 0;
  CellSink sink{cells};
  if (text) Walk(sink, text, names == NameExpansion::kExpand);
  cells[sink.count] = TextCell{};
  return sink.count + 1;
}

size_t ExpandNames(std::span<char> buffer, const char* text) {
  if (buffer.empty()) return 0;
  ByteSink sink{buffer};
  if (text) Walk(sink, text, true);
  buffer[sink.count] = 0;
  return sink.count;
}

void ReleaseCells(std::span<TextCell> cells) {
  for (TextCell& cell : cells) {
    if (cell.kind == kCellEnd) return;
    if (cell.kind == kCellBlock) {
      std::free(reinterpret_cast<void*>(cell.value));
      cell.value = 0;
    }
  }
}
