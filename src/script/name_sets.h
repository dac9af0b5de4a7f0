// Sets of names (case ignored): the pictures and the scripts that have been used.
#pragma once

#include <string>
#include <string_view>

#include "base/list.h"

struct StringSetEntry : OwnedListNode {
  explicit StringSetEntry(std::string_view name) : name(name) {}
  std::string name;
};

class StringSet : public OwnedList {
 public:
  // 1 when the name was in the set already; otherwise appends it and returns 0.
  int AddUnique(std::string_view name);
  int Contains(std::string_view name) const;
};

extern StringSet g_seen_images;
extern StringSet g_seen_scripts;

// Add the path's file name without folder and extension to the set.
void AddSeenImage(std::string_view path);
void AddSeenScript(std::string_view name);
