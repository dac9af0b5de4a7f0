// The choice of the three resource sources at start: archives beside the program or in
// "../data/", with the script and sound folders in place of their archives when present.
#pragma once

#include <string>

#include "archive/source.h"

struct ResourceSources {
  Source* system = nullptr;
  Source* script = nullptr;
  Source* sound = nullptr;
  std::string data_base;  // "./" or "../data/": where loose sounds are looked up
};

// folder: "" for the current directory (the program folder), or a path ending in '/' that
// every candidate is taken relative to. A missing archive throws; what was opened by then is
// released first. Option A (g_options.archives_only) forces the archives.
ResourceSources OpenResourceSources(const std::string& folder);
