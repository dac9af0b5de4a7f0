// The save files' byte layout: building a slot file and "save00.dat", and reading them back.
#include "game/save_format.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_set>

#include "platform/byte_reader.h"
#include "platform/sjis.h"
#include "script/variables.h"

namespace {

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(v >> shift));
}

void PutBytes(std::vector<uint8_t>& out, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  out.insert(out.end(), bytes, bytes + size);
}

// The length of the longest start of text, at most limit bytes, made of whole characters: a
// lead byte with no trail byte after it is left out too.
size_t WholeCharacters(std::string_view text, size_t limit) {
  size_t end = std::min(text.size(), limit), i = 0;
  while (size_t width = plat::SjisTextCharLength(text, i)) {
    if (i + width > end || (width == 1 && plat::IsSjisLead(uint8_t(text[i])))) break;
    i += width;
  }
  return i;
}

// The text up to its NUL (or the field's end) in a field of that many bytes.
std::string_view FieldText(const char* field, size_t size) { return {field, strnlen(field, size)}; }

// A fixed text field written as the file stores it: the text, cut at a character to fit
// before its NUL, then zeros.
void PutTextField(std::vector<uint8_t>& out, std::string_view text, size_t field_size, size_t limit) {
  size_t n = WholeCharacters(text, std::min(limit, field_size - 1));
  PutBytes(out, text.data(), n);
  out.insert(out.end(), field_size - n, 0);
}

// A text field read back: NUL-terminated within the field and cut at a character.
void ForceTextField(char* field, size_t field_size) {
  size_t n = WholeCharacters(FieldText(field, field_size), field_size - 1);
  std::memset(field + n, 0, field_size - n);
}

// A list's names, each ended by its NUL and the list by an empty one.
void PutNameList(std::vector<uint8_t>& out, const auto& names) {
  for (const auto& name : names) {
    std::string_view text = FieldText(name.c_str(), name.size());
    if (text.empty()) continue;  // an empty name would end the list early
    PutBytes(out, text.data(), text.size());
    out.push_back(0);
  }
  out.push_back(0);
}

// The next NUL-terminated name: cut to limit bytes at a character (empty when nothing whole
// is left of it); nullopt at the end of the list (an empty name) or when the file ends before
// the name's NUL.
std::optional<std::string> ReadName(plat::ByteReader& r, size_t limit) {
  if (!r.Has(1)) return std::nullopt;
  const uint8_t* start = r.data() + r.pos();
  const void* nul = std::memchr(start, 0, r.remaining());
  if (!nul) {
    r.Skip(r.remaining());
    return std::nullopt;
  }
  size_t length = size_t(static_cast<const uint8_t*>(nul) - start);
  r.Skip(length + 1);
  if (length == 0) return std::nullopt;
  std::string_view name(reinterpret_cast<const char*>(start), length);
  return std::string(name.substr(0, WholeCharacters(name, limit)));
}

void ReadNameList(plat::ByteReader& r, std::vector<std::string>& out) {
  std::unordered_set<std::string> seen;
  while (std::optional<std::string> name = ReadName(r, kGlobalNameLimit)) {
    if (!name->empty() && out.size() < kGlobalListLimit && seen.insert(NameKey(*name)).second)
      out.push_back(std::move(*name));
  }
}

}  // namespace

std::string NameKey(std::string_view name) {
  std::string key(name);
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return key;
}

std::vector<uint8_t> BuildSlotFile(const SaveHeader& header, uint32_t page,
                                   std::span<const uint8_t, kThumbnailAreaSize> thumbnail,
                                   std::span<const SceneRecord, kSceneRecordCount> records,
                                   const ScriptVariableTable& variables) {
  std::vector<uint8_t> out;
  out.reserve(kSlotListsOffset + 2);
  PutU32(out, 0);
  PutTextField(out, FieldText(header.comment, sizeof header.comment), sizeof header.comment, kCommentLimit);
  const SaveTime& t = header.saved;
  for (uint16_t v : {t.year, t.month, t.day_of_week, t.day, t.hour, t.minute, t.second, t.milliseconds}) PutU16(out, v);
  PutU32(out, page);
  PutBytes(out, thumbnail.data(), thumbnail.size());
  for (const SceneRecord& record : records) {
    out.push_back(record.mode);
    PutBytes(out, record.name, sizeof record.name);
  }
  out.push_back(0);  // the backlog is never saved
  for (ScriptVariable* v = variables.first(); v; v = v->next_variable()) {
    std::string_view name = FieldText(v->name.c_str(), v->name.size());
    if (name.empty()) continue;  // an empty name would end the list early
    PutBytes(out, name.data(), name.size());
    out.push_back(0);
    PutU32(out, uint32_t(v->value));
  }
  out.push_back(0);
  return out;
}

void SetHeaderComment(SaveHeader& header, std::string_view comment) {
  size_t n = WholeCharacters(FieldText(comment.data(), comment.size()), kCommentLimit);
  std::memset(header.comment, 0, sizeof header.comment);
  std::memcpy(header.comment, comment.data(), n);
}

size_t ReadSlotHeader(std::span<const uint8_t> file, SaveHeader& header) {
  constexpr size_t kCommentOffset = 4, kTimeOffset = kCommentOffset + sizeof header.comment;
  if (file.size() >= kTimeOffset) {
    std::memcpy(header.comment, file.data() + kCommentOffset, sizeof header.comment);
    ForceTextField(header.comment, sizeof header.comment);
  }
  plat::ByteReader r(file);
  r.Seek(kTimeOffset);
  SaveTime& t = header.saved;
  for (uint16_t* field : {&t.year, &t.month, &t.day_of_week, &t.day, &t.hour, &t.minute, &t.second, &t.milliseconds})
    if (r.Has(2)) *field = r.U16();
  return std::min(file.size(), kSaveHeaderSize);
}

void ReadSlotFile(std::span<const uint8_t> file, SlotFileState& state) {
  plat::ByteReader r(file);
  state.page = r.Seek(kSlotPageOffset) && r.Has(4) ? r.U32() : 0;
  for (int i = 0; i < kSceneRecordCount; ++i) {
    plat::ByteReader rec(file);
    if (!rec.Seek(kSceneRecordsOffset + size_t(i) * sizeof(SceneRecord)) || !rec.Has(sizeof(SceneRecord))) break;
    SceneRecord& record = state.records[i];
    record.mode = rec.U8();
    rec.Read(record.name, sizeof record.name);
    ForceTextField(record.name, sizeof record.name);
  }

  state.backlog.clear();
  state.variables.clear();
  plat::ByteReader lists(file);
  if (!lists.Seek(kSlotListsOffset)) return;
  while (std::optional<std::string> text = ReadName(lists, kSlotNameLimit)) {
    if (text->empty()) continue;
    state.backlog.push_back(std::move(*text));
    if (state.backlog.size() > kBacklogCapacity) state.backlog.pop_front();
  }
  while (std::optional<std::string> name = ReadName(lists, kSlotNameLimit)) {
    if (!lists.Has(4)) break;  // the value is cut off
    int32_t value = lists.I32();
    if (!name->empty()) state.variables.push_back({std::move(*name), value});
  }
}

std::vector<uint8_t> BuildGlobalSave(const GlobalSave& block, const std::vector<std::string>& sfs_names,
                                     const std::vector<std::string>& seen_pictures) {
  std::vector<uint8_t> out;
  out.reserve(kGlobalBlockSize + 2);
  PutU32(out, uint32_t(block.last_saved_slot));
  PutTextField(out, FieldText(block.family_name, sizeof block.family_name), sizeof block.family_name,
               sizeof block.family_name - 1);
  PutTextField(out, FieldText(block.given_name, sizeof block.given_name), sizeof block.given_name,
               sizeof block.given_name - 1);
  PutBytes(out, block.ReadPageBits, sizeof block.ReadPageBits);
  PutNameList(out, sfs_names);
  PutNameList(out, seen_pictures);
  return out;
}

void ReadGlobalSaveFile(std::span<const uint8_t> file, GlobalSave& block, std::vector<std::string>& sfs_names,
                        std::vector<std::string>& seen_pictures) {
  constexpr size_t kFamilyOffset = 4, kGivenOffset = kFamilyOffset + sizeof block.family_name,
                   kPagesOffset = kGivenOffset + sizeof block.given_name;
  plat::ByteReader r(file);
  if (r.Has(4)) {
    int32_t slot = r.I32();
    block.last_saved_slot = slot >= -1 && slot < kSaveSlotCount ? slot : -1;
  }
  if (file.size() >= kGivenOffset) {
    std::memcpy(block.family_name, file.data() + kFamilyOffset, sizeof block.family_name);
    ForceTextField(block.family_name, sizeof block.family_name);
  }
  if (file.size() >= kPagesOffset) {
    std::memcpy(block.given_name, file.data() + kGivenOffset, sizeof block.given_name);
    ForceTextField(block.given_name, sizeof block.given_name);
  }
  if (file.size() >= kGlobalBlockSize)
    std::memcpy(block.ReadPageBits, file.data() + kPagesOffset, sizeof block.ReadPageBits);

  sfs_names.clear();
  seen_pictures.clear();
  plat::ByteReader lists(file);
  if (!lists.Seek(kGlobalBlockSize)) return;
  ReadNameList(lists, sfs_names);
  ReadNameList(lists, seen_pictures);
}
