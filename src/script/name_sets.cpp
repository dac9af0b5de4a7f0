// The sets of pictures and scripts seen.
#include "script/name_sets.h"

#include <strings.h>

#include "base/runtime.h"
#include "platform/sjis.h"

StringSet g_seen_images;
StringSet g_seen_scripts;

namespace {

constexpr size_t kPathSize = 260;

// The file name without folder and extension, as a 260-byte path buffer would hold it.
std::string BaseName(std::string_view path) {
  std::string base = MergePath(path, "", "", nullptr, "");
  base.resize(plat::SjisPrefixLength(base, kPathSize - 1));
  return base;
}

}  // namespace

int StringSet::AddUnique(std::string_view name) {
  if (Contains(name)) return 1;
  Append(new StringSetEntry(name));
  return 0;
}

int StringSet::Contains(std::string_view name) const {
  for (OwnedListNode* n = head(); n; n = n->next()) {
    const std::string& entry = static_cast<StringSetEntry*>(n)->name;
    if (entry.size() == name.size() && strncasecmp(entry.data(), name.data(), name.size()) == 0) return 1;
  }
  return 0;
}

void AddSeenImage(std::string_view path) { g_seen_images.AddUnique(BaseName(path)); }

void AddSeenScript(std::string_view name) { g_seen_scripts.AddUnique(BaseName(name)); }
