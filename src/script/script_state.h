// The compiled form of a script: the group (a list of command nodes in source order, with the
// lexer state used while compiling and the branch table read into it), the nodes, their
// arguments and expressions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "base/list.h"
#include "platform/byte_reader.h"
#include "script/script_arena.h"

struct ACT;
class ScriptStateGroup;

// The node types; the executing code switches on these numbers.
enum ScriptNodeType : uint8_t {
  kNodeReturn = 0,
  kNodeMessage = 1,
  kNodeGrp = 2,
  kNodeChr = 3,
  kNodeChl = 4,
  kNodeLab = 5,
  kNodeMenuEnd = 6,
  kNodeMakeMenu = 7,
  kNodeWav = 8,
  kNodePst = 9,
  kNodeSel = 10,
  kNodeRms = 11,
  kNodeClm = 12,
  kNodeLgr = 13,
  kNodeVoi = 14,
  kNodeJmp = 15,
  kNodeRjp = 16,
  kNodePjp = 17,
  kNodeRsp = 18,
  kNodeRst = 19,
  kNodeRsx = 20,
  kNodeSfs = 21,
  kNodeDon = 22,
  kNodeDof = 23,
  kNodeTof = 24,
  kNodeIvg = 25,
  kNodeSsl = 26,
  kNodeEnd = 27,
  kNodeSed = 28,
  kNodeDgr = 29,
  kNodePageBreak = 32,
  kNodeFls = 33,
  kNodeS1a = 34,
  kNodeS1b = 35,
  kNodeS1m = 36,
  kNodeS2a = 37,
  kNodeS2b = 38,
  kNodeS2m = 39,
};

// An expression tree node; the parser makes only leaves of kind 1 holding one token's text.
struct ScriptExp {
  ScriptExp* parent = nullptr;
  ScriptExp* child1 = nullptr;
  ScriptExp* child2 = nullptr;
  ScriptExp* next = nullptr;  // sibling chain
  int32_t kind = 0;
  char* text = nullptr;

  // Heap memory; raises TextScript::ScriptError2 {0, "ScriptExp::Alloc : ..."} when none is left.
  static void* Alloc(size_t size);
};

// A new expression with a copy of text and the two children linked under it.
ScriptExp* MakeExp(ScriptStateGroup* group, int32_t kind, const char* text, ScriptExp* child1, ScriptExp* child2);
// Frees the expression's text, its sibling chain and its children (each detached first).
void ReleaseExp(ScriptExp* exp);

// One argument of a command node.
struct ScriptArg {
  ScriptArg* next = nullptr;
  char* text = nullptr;  // the parser leaves it null: the text is in exp
  ScriptExp* exp = nullptr;
  ScriptExp* exp2 = nullptr;  // always null

  // Heap memory; raises TextScript::ScriptError2 {0, "ScriptArg::Alloc : ..."} when none is left.
  static void* Alloc(size_t size);
};

// One command node.
class ScriptState : public ListNode {
 public:
  // A node of group, with the group's current lexer line.
  explicit ScriptState(ScriptStateGroup* group);
  ~ScriptState() override;  // frees the arguments, then leaves the group

  // A node made with new is given back to the heap; one placed in its group's arena (the base
  // group's NewState puts it there) goes with the arena.
  static void operator delete(ScriptState* node, std::destroying_delete_t);

  // Runs the command and returns the node to run next (null ends the run). The base runs the
  // control-flow and variable commands and passes every other type over; the game's node
  // overrides it for its own commands.
  virtual ScriptState* Execute();

  // Appends an argument: a copy of text (or null) and the expression, which it takes over.
  void AddArg(const char* text, ScriptExp* exp);
  // Appends an argument as the parser makes it, a null text and a one-leaf expression of
  // kind 1 holding text, all in the group's arena; text (already in the arena) is taken as it
  // is. Only before any AddArg.
  void AddParsedArg(char* text);

  // The text of argument index (0 = the first), taken from its expression; null when the
  // node has fewer arguments.
  const char* ArgText(int index) const;
  int ArgCount() const;

  ScriptState* next_state() const { return static_cast<ScriptState*>(next()); }
  ScriptState* prev_state() const { return static_cast<ScriptState*>(prev()); }
  ScriptStateGroup* group() const { return group_; }

  int32_t line = 0;  // the lexer's line when the node was made
  uint8_t type = 0;
  uint8_t op = 0;  // '=', '<' or '>' for PJP; '=', '+' or '-' for PST; else 0

 private:
  // Kept in the padding after op.
  bool in_arena_;           // the node's own block is in the group's arena
  uint8_t arena_args_ = 0;  // the first arena_args_ arguments are in the arena

 public:
  int32_t page = 0;  // page breaks only: 1, 2, 3 ... in source order
  ScriptArg* args = nullptr;

 private:
  ScriptStateGroup* group_;
};

// The default label of one branch number.
struct BranchDefault : OwnedListNode {
  std::string label;
};

// One record of the branch table.
struct BranchRecord : OwnedListNode {
  struct Condition {
    std::string variable;  // empty: the slot is unused
    std::string value;
    uint8_t op = 0;  // '=', '!', '<', '>', '[', ']' or 0 (never holds)
  };
  int32_t number = 0;
  std::string label;
  std::vector<Condition> conditions;  // all must hold; a record may have more than eight
};

// The lexer state, reset by every compile (and by the branch-table read).
struct LexerState {
  int32_t line = 1;
  plat::ByteReader text;  // start of the text and the read cursor
  uint8_t pushback[4] = {};
  int32_t pushback_count = 0;
  std::string token;  // the token buffer; grows as needed
};

// One compiled script.
class ScriptStateGroup : public List {
 public:
  ScriptStateGroup();
  ~ScriptStateGroup() override;  // the nodes from first to last, then the branch table
  ScriptStateGroup(const ScriptStateGroup&) = delete;
  ScriptStateGroup& operator=(const ScriptStateGroup&) = delete;

  // A new node: owner this group, line = the current lexer line, type still to be set.
  virtual ScriptState* NewState();
  // Runs from the first node (page -1) or from the node after page break `page`: 0 when the
  // run ended at its end or by a ScriptException other than 0 and 1, 1 after ScriptException 0
  // (back to the title), 2 after ScriptException 1 (load). Script errors raise ExceptionHandle.
  virtual int32_t Run(int32_t page);
  // Run set-up: forgets the debug window, CurrentPage 0, defines every variable a branch
  // condition names, records the script as seen, clears the pending task.
  virtual void Prepare();
  // Called when a run ends; nothing in the base.
  virtual void OnRunEnd() {}
  // The result is pointer-sized: a message may answer with a pointer.
  virtual intptr_t OnMessage(int32_t message, intptr_t arg1, intptr_t arg2);

  // Compiles text (read up to its first NUL or its end) into this group; name (cut at 79
  // bytes) is shown in error reports. Returns 0; a compile error raises ExceptionHandle.
  int Compile(std::string_view text, const char* name);

  // Memory from the group's arena, kept until the group goes; raises TextScript::ScriptError2
  // {current line, "ScriptStateGroup::Alloc : ..."} when none is left.
  void* Alloc(size_t size);

  // Points the character reader at text: from byte 0, or from byte 128 (at most the text's
  // end) when the first byte is 0; empty push-back, line 1.
  void BeginText(std::string_view text);

  // The character reader (line ends CR LF, CR and LF all read as '\n').
  int GetChar() {
    // Most bytes are neither held back nor a line end or the NUL: they are taken at once.
    if (lex.pushback_count == 0 && lex.text.Has(1)) {
      const uint8_t c = lex.text.data()[lex.text.pos()];
      if (c > '\r') {
        lex.text.Skip(1);
        return c;
      }
    }
    return GetCharSlow();
  }
  void UngetChar(int c);  // at most 4 held; a fifth push is dropped
  void SkipBlanks();
  void SkipWhite();
  void SkipLine();
  void ReadDigits(std::string& buffer);
  void ReadWord(std::string& buffer);
  int GetCharSkipComments();
  // Appends to buffer (when given) every character up to the line end or the end of the text
  // and reads that line end ('\n'), or returns 0 at the end, as a loop of GetChar would.
  int ReadToLineEnd(std::string* buffer);

  // Copies of token texts handed to the parser, in the arena (the argument the parser makes
  // of one keeps the copy).
  char* CopyToken(std::string_view text);

  // Appends a node the parser made; a page break gets the next page number.
  void AppendParsed(ScriptState* node) {
    if (node->type == kNodePageBreak) node->page = ++pages_;
    Append(node);
  }

  // The page break just before the first label of that name (case ignored), or null; a
  // label not directly after a page break raises TextScript::ScriptError2.
  ScriptState* FindLabel(std::string_view name);

  // The branch table ("iv.txt"): 20 default lines, then the numbered records. Returns 0; a
  // format error raises ExceptionHandle with name as its source.
  int32_t ReadBranchTable(std::string_view text, const char* name);
  // The page break to continue at for branch number n: the first record of n whose conditions
  // hold, else default n (a negative n counts from the end).
  ScriptState* SelectBranch(int32_t n);

  ScriptState* first_state() const { return static_cast<ScriptState*>(head()); }
  const char* script_name() const { return name ? name : ""; }

  char* name = nullptr;  // 80-byte block
  LexerState lex;
  OwnedList branch_defaults;
  OwnedList branch_records;
  ACT* pending_task = nullptr;
  ScriptArena arena;

 private:
  int GetCharSlow();
  // Appends to buffer (when given) the run of characters that keep() accepts, none of them a
  // line end or the NUL, and leaves the first other character unread.
  template <typename Keep>
  void ReadRun(std::string* buffer, Keep keep);

  int32_t pages_ = 0;  // page breaks in the list while compiling
};
