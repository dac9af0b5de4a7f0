// The branch table "iv.txt" from the script archive: read it, then choose every branch.
#include <cstdint>
#include <string_view>

#include "base/exception.h"
#include "fuzz/fuzz_support.h"
#include "script/script_error.h"
#include "script/script_state.h"
#include "script/variables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DrainLogsAfterInput drain;
  ScriptStateGroup group;
  try {
    group.ReadBranchTable(std::string_view(reinterpret_cast<const char*>(data), size), "iv.txt");
    for (int32_t n = -22; n <= 22; ++n) {
      try {
        group.SelectBranch(n);
      } catch (const TextScript::ScriptError2&) {
      }
    }
  } catch (const ExceptionHandle&) {
  }
  g_script_variables.RemoveAll();
  return 0;
}
