// The start-up choice of the resource sources.
#include "archive/source_choice.h"

#include "base/runtime.h"
#include "base/settings.h"

// Picks one prefix by testing for system.saf in folder, opens all three sources under it, and lets
// _start.txt decide for script and sound together.
ResourceSources OpenResourceSources(const std::string& folder) {
  ResourceSources out;
  const bool here = FileExists(folder + "system.saf") != 0;
  // For folder "game/" this is "game/./" or "game/../data/".
  out.data_base = folder + (here ? "./" : "../data/");
  const std::string prefix = here ? folder : folder + "../data/";
  try {
    out.system = OpenArchive((prefix + "system.saf").c_str());
    if (FileExists(prefix + "script/data/_start.txt") && !g_options.archives_only) {
      out.script = OpenFolder((prefix + "script/data").c_str());
      out.sound = OpenFolder((prefix + "script/sound").c_str());
    } else {
      out.script = OpenArchive((prefix + "script.saf").c_str());
      out.sound = OpenArchive((prefix + "sound.saf").c_str());
    }
  } catch (...) {
    // The members are raw pointers, so unwinding alone would not release them.
    SourceCloseAndRelease(out.sound);
    SourceCloseAndRelease(out.script);
    SourceCloseAndRelease(out.system);
    throw;
  }
  return out;
}
