// The interpreter loop, the label search, the run set-up and the base command behaviour.
#include "script/interpreter.h"

#include <strings.h>

#include <cctype>

#include "base/act.h"
#include "base/exception.h"
#include "base/input.h"
#include "base/runtime.h"
#include "platform/sjis.h"
#include "script/debug_window.h"
#include "script/name_sets.h"
#include "script/script_error.h"
#include "script/script_state.h"
#include "script/variables.h"
#include "shell/frame_step.h"

// Walks a compiled script: Run asks each node's Execute which node comes next and stops at null.
// Prepare has to run first, because it resets CurrentPage and pending_task and defines the
// variables named by branch conditions. Jumps find their target through FindLabel, which answers
// with the page break in front of the label. An effect left in pending_task is played to its end
// before the next command. Script errors leave Execute marked with the command's line, and Run
// reports them with the script's name.
int32_t CurrentPage = 0;
int32_t SceneReplayMode = 0;

namespace {

// Held input bits that cut a pending effect short.
constexpr uint32_t kSkipEffectBits = 0x50000;

[[noreturn]] void LabelNotFound(int32_t line, const char* label) {
  ThrowScriptError2(line, "%s[%s]", SJIS(u8"ラベルが見つかりません。"), label ? label : "");
}

// The integer variable of that name in the main table, created with 0 when absent.
ScriptVariable* VariableNamed(const char* name) {
  // A string_view must not be built from a null pointer, so a missing argument becomes the empty
  // name.
  std::string_view n = name ? name : "";
  if (ScriptVariable* v = g_script_variables.Find(n)) return v;
  return g_script_variables.Set(n, 0);
}

// First characters compared after upper-casing both (Shift-JIS bytes compare as they are).
bool SameFirstCharacter(const std::string& name, const char* other) {
  // The bytes go through unsigned char because toupper is undefined for negative values, which
  // Shift-JIS lead bytes would give where char is signed. An empty or null name counts as 0.
  unsigned char a = name.empty() ? 0 : static_cast<unsigned char>(name[0]);
  unsigned char b = other ? static_cast<unsigned char>(other[0]) : 0;
  return std::toupper(a) == std::toupper(b);
}

}  // namespace

ScriptState* ScriptStateGroup::FindLabel(std::string_view name) {
  for (ScriptState* n = first_state(); n; n = n->next_state()) {
    if (n->type != kNodeLab) continue;
    const char* label = n->ArgText(0);
    std::string_view text = label ? label : "";
    // The sizes are compared first because strncasecmp alone would accept a prefix: "END" would
    // match "ending". They also bound the read, as a string_view need not end in a NUL.
    if (text.size() != name.size() || strncasecmp(text.data(), name.data(), name.size()) != 0) continue;
    ScriptState* before = n->prev_state();
    if (before && before->type == kNodePageBreak) return before;
    ThrowScriptError2(n->line, "%s", SJIS(u8"ラベルの直前にページ区切りがありません"));
  }
  return nullptr;
}

void ScriptStateGroup::Prepare() {
  DestroyDebugWindow();  // closed rather than orphaned on the screen
  CurrentPage = 0;
  for (OwnedListNode* r = branch_records.head(); r; r = r->next()) {
    const auto* record = static_cast<const BranchRecord*>(r);
    for (const BranchRecord::Condition& c : record->conditions) {
      // The first slot without a variable ends the record's conditions; later slots are not looked
      // at.
      if (c.variable.empty()) break;
      DefineVariable(c.variable, 0);
      DefineVariable(c.value, 0);
    }
  }
  AddSeenScript(script_name());
  pending_task = nullptr;
}

int32_t ScriptStateGroup::Run(int32_t page) {
  int32_t result = 0;
  Prepare();
  try {
    ScriptState* node = first_state();
    if (page != -1) {
      ScriptState* at = first_state();
      while (at && !(at->type == kNodePageBreak && at->page == page)) at = at->next_state();
      // A page break that is the last node is refused too, since there would be nothing after it
      // to run.
      if (!at || !at->next_state()) ThrowScriptError2(page, "%s", SJIS(u8"再開できるページが見つかりません"));
      node = at->next_state();
      // Set only after Prepare, which puts CurrentPage back to 0, and needed because the resumed
      // run starts behind the page break node itself.
      CurrentPage = page;
    }
    while (node) {
      ScriptState* next = node->Execute();
      RefreshDebugWindow();
      // The next node is already chosen but waits here: each pass runs the effect once and pumps
      // one frame until its state is -1. The loop then goes on with whatever FreeACT returned.
      while (pending_task) {
        RunACT(pending_task);
        PumpFrame();
        if (pending_task->state != -1 && (g_input.held & kSkipEffectBits)) SendACT(pending_task, 0x8000, 0, 0);
        if (pending_task->state == -1) pending_task = FreeACT(pending_task);
      }
      node = next;
    }
  } catch (const TextScript::ScriptError& e) {
    const char* text = ScriptErrorText(e.code);
    DebugPrintf("%s(%d): Runtime Error: %s\n", script_name(), e.line, text);
    ThrowException(script_name(), e.line, 0, "%s", text);
  } catch (const TextScript::ScriptError2& e) {
    DebugPrintf("%s(%d): Runtime Error: %s\n", script_name(), e.line, e.message);
    ThrowException(script_name(), e.line, 0, "%s", e.message);
  } catch (const ScriptException& e) {
    // The exception may have come out of the effect loop above, so an unfinished effect is freed
    // here.
    if (pending_task) pending_task = FreeACT(pending_task);
    // Codes 0 and 1 become results 1 and 2 after the variables are saved; any other code leaves 0,
    // the same as a normal end.
    if (e.code == 0 || e.code == 1) {
      SnapshotVariables();
      result = e.code + 1;
    }
  }
  OnRunEnd();
  return result;
}

ScriptState* ScriptState::Execute() {
  ScriptState* next = next_state();
  try {
    switch (type) {
      case kNodePst: {
        if (SceneReplayMode) return next;
        ScriptVariable* v = VariableNamed(ArgText(0));
        const char* value_text = ArgText(1);
        if (!value_text || !std::isdigit(static_cast<unsigned char>(value_text[0])))
          ThrowScriptError2(line, "%s", SJIS(u8"数値を指定してください。"));
        // Unsigned arithmetic makes overflow wrap instead of being undefined: 2147483647 plus 1
        // gives -2147483648. A variable not seen before starts at 0, so '-' with 3 leaves -3.
        uint32_t value = uint32_t(DecimalToInt(value_text));
        uint32_t now = uint32_t(v->value);
        if (op == '+')
          now += value;
        else if (op == '-')
          now -= value;
        else if (op == '=')
          now = value;
        v->value = int32_t(now);
        return next;
      }
      case kNodeClm: {
        // A run of adjacent CLM nodes is passed over in one step: from the first of CLM, CLM, GRP
        // the run goes straight to GRP.
        ScriptState* after = next;
        while (after && after->type == kNodeClm) after = after->next_state();
        return after;
      }
      case kNodeJmp: {
        ScriptState* target = group()->FindLabel(ArgText(0) ? ArgText(0) : "");
        if (!target) LabelNotFound(line, ArgText(0));
        return target;
      }
      case kNodeRjp: {
        ScriptState* run[3] = {this, nullptr, nullptr};
        int count = 1;
        // Counts the whole run of adjacent RJP nodes but stores only three, so a run of four is
        // noticed and refused without writing past the array.
        for (ScriptState* n = next; n && n->type == kNodeRjp; n = n->next_state(), ++count)
          if (count < 3) run[count] = n;
        if (count != 3) ThrowScriptError2(line, "%s", SJIS(u8"RJP: ジャンプ先を３つ指定してください。"));
        const char* label = run[Random() % 3]->ArgText(0);
        ScriptState* target = group()->FindLabel(label ? label : "");
        if (!target) LabelNotFound(line, label);
        return target;
      }
      case kNodePjp: {
        if (SceneReplayMode) return next;
        int32_t a = VariableValue(ArgText(0) ? ArgText(0) : "", 0);
        int32_t b = VariableValue(ArgText(1) ? ArgText(1) : "", 0);
        // With '<', values 2 and 5 jump, while 5 and 5 fall through to the next node. An operator
        // other than these three never jumps.
        bool jump = (op == '<' && a < b) || (op == '=' && a == b) || (op == '>' && a > b);
        if (!jump) return next;
        ScriptState* target = group()->FindLabel(ArgText(2) ? ArgText(2) : "");
        if (!target) LabelNotFound(line, ArgText(2));
        return target;
      }
      case kNodeRsp: VariableNamed(ArgText(0))->value = 0; return next;
      case kNodeRst:
      case kNodeRsx:
        // RST clears the type 0 variables whose first character matches, RSX those where it
        // differs. With operand "a", RST clears "Abc" and RSX clears "B1".
        for (ScriptVariable* v = g_script_variables.first(); v; v = v->next_variable())
          if (v->type == 0 && SameFirstCharacter(v->name, ArgText(0)) == (type == kNodeRst)) v->value = 0;
        return next;
      case kNodeIvg: return group()->SelectBranch(VariableValue(ArgText(0) ? ArgText(0) : "", 0));
      default: return next;  // RETURN, LAB and every command the base does not run
    }
  } catch (TextScript::ScriptError2& e) {
    // The error is caught by reference so that the rethrow carries the new line. This replaces the
    // label's line when FindLabel raised it.
    e.line = line;
    throw;
  } catch (TextScript::ScriptError& e) {
    e.line = line;
    throw;
  }
}
