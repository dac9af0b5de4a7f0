// Script text from game data: the lexer, the parser and the compiled list, and the character
// reader as the branch-table reader drives it.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/exception.h"
#include "fuzz/fuzz_support.h"
#include "script/script_error.h"
#include "script/script_state.h"
#include "script/variables.h"

// The text is used twice, each time with a fresh group: first compiled whole, then read piece by
// piece, which happens even if compiling threw.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DrainLogsAfterInput drain;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  {
    ScriptStateGroup group;
    try {
      group.Compile(text, "fuzz.txt");
      ScriptState* last = static_cast<ScriptState*>(group.tail());
      if (!last || last->type != kNodeReturn) __builtin_trap();
      int32_t page = 0;
      for (ScriptState* node = group.first_state(); node; node = node->next_state()) {
        // Page breaks must be numbered 1, 2, 3 in list order; page advances only on such a node.
        if (node->type == kNodePageBreak && node->page != ++page) __builtin_trap();
      }
    } catch (const ExceptionHandle&) {
    }
  }
  {
    ScriptStateGroup group;
    group.BeginText(text);
    std::string word;
    // The step limit ends the loop even if the reader never returns 0.
    for (int steps = 0; steps < 100000; ++steps) {
      group.SkipWhite();
      group.ReadWord(word);
      group.ReadDigits(word);
      int c = group.GetCharSkipComments();
      if (c == 0) break;
      if (c == '#') group.SkipLine();
    }
    if (group.lex.pushback_count > 4) __builtin_trap();
  }
  // This table is global and outlives both groups, so it is emptied to keep one input's variables
  // from reaching the next.
  g_script_variables.RemoveAll();
  return 0;
}
