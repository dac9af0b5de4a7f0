// Shared helpers of the script tests.
#include "script_test_util.h"

#include <cstdio>

#include "platform/sjis.h"
#include "script/lexer.h"

namespace script_test {

std::string Sjis(std::string_view utf8) { return plat::Utf8ToCp932(utf8); }
std::string Sjis(std::u8string_view utf8) { return plat::Utf8ToCp932(utf8); }

namespace {

// The conversion comes first, so the search for line ends runs over UTF-8. Escaping them keeps a
// message of several lines on one line of the dump.
std::string Shown(const char* cp932) {
  std::string text;
  for (char c : plat::Cp932ToUtf8(cp932)) {
    if (c == '\n')
      text += "\\n";
    else
      text += c;
  }
  return text;
}

// Named tokens go first, then keywords, then visible ASCII in quotes. The bounds leave out the
// blank and 127, so 32 gives #32 and 177 gives #177.
std::string TokenName(int token) {
  switch (token) {
    case IDENTIFIER: return "IDENTIFIER";
    case MESSAGE: return "MESSAGE";
    case NL: return "NL";
    case CMT1: return "CMT1";
    case CMT2: return "CMT2";
    case VOI2: return "VOI2";
    default: break;
  }
  for (const Keyword* k = KeywordTable; k->name; ++k) {
    if (k->token == token) return k->name;
  }
  if (token > 32 && token < 127) return std::string("'") + char(token) + "'";
  return "#" + std::to_string(token);
}

}  // namespace

std::string LexDump(std::string_view cp932) {
  ScriptStateGroup group;
  group.BeginText(cp932);
  std::string out;
  // At most 1000 tokens: a lexer that never returned 0 would give a wrong dump instead of hanging
  // the test. An error raised by yylex passes through to the caller.
  for (int guard = 0; guard < 1000; ++guard) {
    YYSTYPE value{};
    int token = yylex(&value, &group);
    if (token == 0) break;
    if (!out.empty()) out += ' ';
    out += TokenName(token);
    if (token == IDENTIFIER || token == MESSAGE || token == CMT1 || token == CMT2) {
      out += "(" + Shown(value.text) + ")";
    }
    out += "@" + std::to_string(group.lex.line);
  }
  return out;
}

std::string NodeDump(const ScriptStateGroup& group) {
  std::string out;
  for (const ScriptState* node = group.first_state(); node; node = node->next_state()) {
    char head[64];
    // An op of 0 is shown as '-', since printing it with %c would put a 0 byte in head and cut the
    // line short.
    std::snprintf(head, sizeof head, "%d %c %d %d [", node->type, node->op ? node->op : '-', node->line, node->page);
    out += head;
    for (int i = 0; i < node->ArgCount(); ++i) {
      if (i) out += '|';
      out += Shown(node->ArgText(i));
    }
    out += "]\n";
  }
  return out;
}

}  // namespace script_test
