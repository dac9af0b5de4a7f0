// Private-profile files: a line scanner over the bytes, lookups and one-line edits.
#include "platform/profile.h"

#include "platform/byte_reader.h"
#include "platform/files.h"
#include "platform/sjis.h"

namespace plat {
namespace {

struct Line {
  size_t begin = 0;        // first byte
  size_t content_end = 0;  // one past the last byte before the line end
  size_t end = 0;          // one past the line end ("\r\n", "\n" or a lone "\r")
};

// Splits the text into lines; '\r', '\n' and "\r\n" all end one.
std::vector<Line> SplitLines(std::span<const uint8_t> text) {
  std::vector<Line> lines;
  ByteReader in(text);
  while (!in.at_end()) {
    Line line;
    line.begin = in.pos();
    uint8_t c = 0;
    while (!in.at_end() && (c = in.U8()) != '\r' && c != '\n') {
    }
    bool ended = c == '\r' || c == '\n';
    line.content_end = ended ? in.pos() - 1 : in.pos();
    if (c == '\r' && in.Has(1) && in.data()[in.pos()] == '\n') in.Skip(1);
    line.end = in.pos();
    lines.push_back(line);
  }
  return lines;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// ASCII letters compare without case; the two bytes of a Shift-JIS character compare exactly.
bool NamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0, n; (n = SjisTextCharLength(a, i)) != 0; i += n) {
    if (n == 2) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
    } else if (FoldAscii(a[i]) != FoldAscii(b[i])) {
      return false;
    }
  }
  return true;
}

enum class Kind { kOther, kSection, kEntry };

struct Parsed {
  Kind kind = Kind::kOther;
  std::string_view name;   // section name or key
  std::string_view value;  // entry value, trimmed, outer quotes kept
  size_t value_begin = 0;  // offset in the text of the byte after '='
};

Parsed ParseLine(std::span<const uint8_t> text, const Line& line) {
  std::string_view s(reinterpret_cast<const char*>(text.data()) + line.begin, line.content_end - line.begin);
  Parsed p;
  std::string_view body = Trim(s);
  if (body.empty() || body.front() == ';') return p;
  if (body.front() == '[') {
    body.remove_prefix(1);
    size_t close = body.size();
    for (size_t i = 0, n; (n = SjisTextCharLength(body, i)) != 0; i += n) {
      if (n == 1 && body[i] == ']') {
        close = i;
        break;
      }
    }
    p.kind = Kind::kSection;
    p.name = Trim(body.substr(0, close));
    return p;
  }
  size_t eq = s.find('=');  // '=' is never a Shift-JIS trail byte
  if (eq == std::string_view::npos) return p;
  p.kind = Kind::kEntry;
  p.name = Trim(s.substr(0, eq));
  p.value = Trim(s.substr(eq + 1));
  p.value_begin = line.begin + eq + 1;
  return p;
}

std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && v.front() == v.back() && (v.front() == '"' || v.front() == '\''))
    return v.substr(1, v.size() - 2);
  return v;
}

// The line index range [first, last) of the first section with this name; first is the
// header's index, or nullopt.
struct SectionRange {
  size_t header = 0;
  size_t end = 0;
};

std::optional<SectionRange> FindSection(std::span<const uint8_t> text, const std::vector<Line>& lines,
                                        std::string_view section) {
  for (size_t i = 0; i < lines.size(); ++i) {
    Parsed p = ParseLine(text, lines[i]);
    if (p.kind != Kind::kSection || !NamesEqual(p.name, section)) continue;
    size_t j = i + 1;
    while (j < lines.size() && ParseLine(text, lines[j]).kind != Kind::kSection) ++j;
    return SectionRange{i, j};
  }
  return std::nullopt;
}

std::string LineEndOf(std::span<const uint8_t> text, const std::vector<Line>& lines) {
  for (const Line& l : lines) {
    if (l.end > l.content_end) {
      return std::string(reinterpret_cast<const char*>(text.data()) + l.content_end, l.end - l.content_end);
    }
  }
  return "\r\n";
}

bool HasLineBreakOrNul(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != s.npos; }

}  // namespace

std::optional<std::string> FindProfileValue(std::span<const uint8_t> text, std::string_view section,
                                            std::string_view key) {
  std::vector<Line> lines = SplitLines(text);
  std::optional<SectionRange> range = FindSection(text, lines, section);
  if (!range) return std::nullopt;
  for (size_t i = range->header + 1; i < range->end; ++i) {
    Parsed p = ParseLine(text, lines[i]);
    if (p.kind == Kind::kEntry && NamesEqual(p.name, key)) return std::string(Unquote(p.value));
  }
  return std::nullopt;
}

std::vector<uint8_t> SetProfileValue(std::span<const uint8_t> text, std::string_view section, std::string_view key,
                                     std::string_view value) {
  std::vector<Line> lines = SplitLines(text);
  std::string eol = LineEndOf(text, lines);
  std::vector<uint8_t> out;
  auto put = [&out](std::string_view s) { out.insert(out.end(), s.begin(), s.end()); };
  auto put_bytes = [&out, &text](size_t from, size_t to) {
    out.insert(out.end(), text.begin() + long(from), text.begin() + long(to));
  };
  std::string entry = std::string(key) + "=" + std::string(value);

  std::optional<SectionRange> range = FindSection(text, lines, section);
  if (!range) {
    put_bytes(0, text.size());
    if (!lines.empty() && lines.back().end == lines.back().content_end) put(eol);
    put("[" + std::string(section) + "]" + eol + entry + eol);
    return out;
  }
  for (size_t i = range->header + 1; i < range->end; ++i) {
    Parsed p = ParseLine(text, lines[i]);
    if (p.kind != Kind::kEntry || !NamesEqual(p.name, key)) continue;
    // Keep the key as the file spells it and the line's own end; replace only the value.
    put_bytes(0, p.value_begin);
    put(value);
    put_bytes(lines[i].content_end, text.size());
    return out;
  }
  // A new key goes after the section's last non-blank line (its header when it has none).
  size_t after = range->header;
  for (size_t i = range->header + 1; i < range->end; ++i) {
    std::string_view s(reinterpret_cast<const char*>(text.data()) + lines[i].begin,
                       lines[i].content_end - lines[i].begin);
    if (!Trim(s).empty()) after = i;
  }
  const Line& last = lines[after];
  put_bytes(0, last.end);
  if (last.end == last.content_end) put(eol);
  put(entry + eol);
  put_bytes(last.end, text.size());
  return out;
}

std::string GetProfileString(std::string_view path, std::string_view section, std::string_view key,
                             std::string_view default_value, size_t max_chars) {
  std::vector<uint8_t> text;
  std::string value(default_value);
  if (ReadWholeFile(path, text, kMaxProfileFileSize)) {
    if (std::optional<std::string> found = FindProfileValue(text, section, key)) value = std::move(*found);
  }
  value.resize(SjisPrefixLength(value, max_chars));
  return value;
}

bool WriteProfileString(std::string_view path, std::string_view section, std::string_view key, std::string_view value) {
  ProfileEntry entry{std::string(key), std::string(value)};
  return WriteProfileStrings(path, section, std::span<const ProfileEntry>(&entry, 1));
}

bool WriteProfileStrings(std::string_view path, std::string_view section, std::span<const ProfileEntry> entries) {
  if (HasLineBreakOrNul(section)) return false;
  for (const ProfileEntry& e : entries) {
    if (HasLineBreakOrNul(e.key) || HasLineBreakOrNul(e.value)) return false;
  }
  // An existing file is updated under its own spelling; one that cannot be read (a folder,
  // too large) is left alone rather than replaced by a file holding only these keys.
  std::vector<uint8_t> text;
  std::optional<std::string> existing = FindPathNoCase(path);
  if (existing && !ReadWholeFile(*existing, text, kMaxProfileFileSize)) return false;
  for (const ProfileEntry& e : entries) text = SetProfileValue(text, section, e.key, e.value);
  return WriteFileAtomic(existing ? *existing : std::string(path), text);
}

}  // namespace plat
