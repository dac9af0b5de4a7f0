/* The script grammar: a list of statements, each a command line or a run of empty and
   comment lines (one page break). Generated into a table-driven LALR(1) parser with
   default reductions; a syntax error reads "parse error, unexpected X, expecting Y or Z". */
%code top {
// Generated from src/script/grammar.y; do not edit.
}

%code requires {
#include "script/script_state.h"
}

%code provides {
int yylex(YYSTYPE* value, ScriptStateGroup* group);
[[noreturn]] void yyerror(ScriptStateGroup* group, const char* message);
}

%code {
#include <string>

#include "script/parse_support.h"

// A fixed stack of 200 entries that never grows (the grammar's depth stays below 10).
#define YYINITDEPTH 200
#define YYMAXDEPTH 200
}

%define api.pure full
%define parse.error custom
%param {ScriptStateGroup* group}
/* Run-of-empty-lines against a new page break: shifting keeps the run in one page break. */
%expect 3

%union {
  char* text;
  ScriptState* node;
}

%token <text> IDENTIFIER 257 MESSAGE 258
%token NL 259 LEXERROR 260
%token SEL 261 RMS 262 CLM 263 GRP 264 CHR 265 CHL 266 LGR 267 WAV 268 VOI 269 JMP 270
%token RJP 271 PJP 272 PST 273 RSP 274 RST 275 RSX 276 SFS 277 DON 278 DOF 279 TOF 280
%token IVG 281 SSL 282 END 283 SED 284 DGR 285 LAB 286
%token <text> CMT1 287 CMT2 288
%token VOI2 289 FLS 290 S1A 291 S1B 292 S1M 293 S2A 294 S2B 295 S2M 296

%type <node> stmt command

%start s

%%

s : stmt.list ;

stmt.list
  : %empty
  | stmt.list stmt { if ($2) group->AppendParsed($2); }
  ;

stmt
  : command { $$ = $1; }
  | empty.collection { $$ = MakeCommand(group, kNodePageBreak, 0, {}); }
  ;

empty.collection
  : empty
  | empty.collection empty
  ;

empty
  : NL
  | CMT1 NL
  | CMT2 NL
  ;

command
  : MESSAGE NL { $$ = MakeCommand(group, kNodeMessage, 0, {$1}); }
  | SEL IDENTIFIER MESSAGE NL { $$ = MakeCommand(group, kNodeSel, 0, {$2, $3}); }
  | RMS MESSAGE NL { $$ = MakeCommand(group, kNodeRms, 0, {$2}); }
  | CLM MESSAGE NL { $$ = MakeCommand(group, kNodeClm, 0, {$2}); }
  | GRP IDENTIFIER NL { $$ = MakeCommand(group, kNodeGrp, 0, {$2}); }
  | GRP IDENTIFIER IDENTIFIER NL { $$ = MakeCommand(group, kNodeGrp, 0, {$2, $3}); }
  | CHR IDENTIFIER NL { $$ = MakeCommand(group, kNodeChr, 0, {$2}); }
  | CHL IDENTIFIER NL { $$ = MakeCommand(group, kNodeChl, 0, {$2}); }
  | LGR IDENTIFIER NL { $$ = MakeCommand(group, kNodeLgr, 0, {$2}); }
  | WAV IDENTIFIER NL { $$ = MakeCommand(group, kNodeWav, 0, {$2}); }
  | VOI IDENTIFIER NL { $$ = MakeCommand(group, kNodeVoi, 0, {$2}); }
  | VOI2 IDENTIFIER NL { $$ = MakeCommand(group, kNodeVoi, 0, {$2}); }
  | S1A IDENTIFIER NL { $$ = MakeCommand(group, kNodeS1a, 0, {$2}); }
  | S1B IDENTIFIER NL { $$ = MakeCommand(group, kNodeS1b, 0, {$2}); }
  | S1M NL { $$ = MakeCommand(group, kNodeS1m, 0, {}); }
  | S2A IDENTIFIER NL { $$ = MakeCommand(group, kNodeS2a, 0, {$2}); }
  | S2B IDENTIFIER NL { $$ = MakeCommand(group, kNodeS2b, 0, {$2}); }
  | S2M NL { $$ = MakeCommand(group, kNodeS2m, 0, {}); }
  | FLS IDENTIFIER NL { $$ = MakeCommand(group, kNodeFls, 0, {$2}); }
  | JMP IDENTIFIER NL { $$ = MakeCommand(group, kNodeJmp, 0, {$2}); }
  | RJP IDENTIFIER NL { $$ = MakeCommand(group, kNodeRjp, 0, {$2}); }
  | PJP IDENTIFIER '=' IDENTIFIER IDENTIFIER NL { $$ = MakeCommand(group, kNodePjp, '=', {$2, $4, $5}, 2); }
  | PJP IDENTIFIER '<' IDENTIFIER IDENTIFIER NL { $$ = MakeCommand(group, kNodePjp, '<', {$2, $4, $5}, 2); }
  | PJP IDENTIFIER '>' IDENTIFIER IDENTIFIER NL { $$ = MakeCommand(group, kNodePjp, '>', {$2, $4, $5}, 2); }
  | PST IDENTIFIER '=' IDENTIFIER NL { $$ = MakeCommand(group, kNodePst, '=', {$2, $4}, 1); }
  | PST IDENTIFIER '+' IDENTIFIER NL { $$ = MakeCommand(group, kNodePst, '+', {$2, $4}, 1); }
  | PST IDENTIFIER '-' IDENTIFIER NL { $$ = MakeCommand(group, kNodePst, '-', {$2, $4}, 1); }
  | RSP IDENTIFIER NL { $$ = MakeCommand(group, kNodeRsp, 0, {$2}, 1); }
  | RST IDENTIFIER NL { CheckOneLetter(group, $2); $$ = MakeCommand(group, kNodeRst, 0, {$2}); }
  | RSX IDENTIFIER NL { CheckOneLetter(group, $2); $$ = MakeCommand(group, kNodeRsx, 0, {$2}); }
  | SFS IDENTIFIER NL { $$ = MakeCommand(group, kNodeSfs, 0, {$2}); }
  | DGR IDENTIFIER NL { $$ = MakeCommand(group, kNodeDgr, 0, {$2}); }
  | DON IDENTIFIER NL { $$ = MakeCommand(group, kNodeDon, 0, {$2}, 1); }
  | DOF NL { $$ = MakeCommand(group, kNodeDof, 0, {}); }
  | TOF NL { $$ = MakeCommand(group, kNodeTof, 0, {}); }
  | IVG IDENTIFIER NL { $$ = MakeCommand(group, kNodeIvg, 0, {$2}); }
  | SSL IDENTIFIER NL { $$ = MakeCommand(group, kNodeSsl, 0, {$2}); }
  | END IDENTIFIER NL { $$ = MakeCommand(group, kNodeEnd, 0, {$2}); }
  | END NL { $$ = MakeCommand(group, kNodeEnd, 0, {}); }
  | SED NL { $$ = MakeCommand(group, kNodeSed, 0, {}); }
  | LAB IDENTIFIER NL { $$ = MakeCommand(group, kNodeLab, 0, {$2}); }
  ;

%%

// Symbol names as errors show them: "$" for the end of input, "$undefined." for a
// character the grammar does not know.
static const char* ShownSymbolName(yysymbol_kind_t symbol) {
  if (symbol == YYSYMBOL_YYEOF) return "$";
  if (symbol == YYSYMBOL_YYUNDEF) return "$undefined.";
  return yysymbol_name(symbol);
}

// The error report: "parse error, unexpected X", and the symbols the state acts on when
// there are fewer than 5 of them, in symbol order.
static int yyreport_syntax_error(const yypcontext_t* context, ScriptStateGroup* group) {
  yysymbol_kind_t expected[4];
  int all = yypcontext_expected_tokens(context, nullptr, 0);
  if (all == 0) yyerror(group, "parse error");
  int shown = yypcontext_expected_tokens(context, expected, 4);
  std::string message = "parse error, unexpected ";
  message += ShownSymbolName(yypcontext_token(context));
  for (int i = 0; i < shown; ++i) {
    message += i == 0 ? ", expecting " : " or ";
    message += ShownSymbolName(expected[i]);
  }
  yyerror(group, message.c_str());
}
