// The script lexer: tokens for the parser from the group's character reader.
#pragma once

#include "script/grammar.h"
#include "script/script_state.h"

struct Keyword {
  const char* name;
  int token;
};

// The 33 command keywords in search order, ended by an empty row.
extern const Keyword KeywordTable[34];

// The token number of keyword (compared without regard to case), or 0.
int FindKeyword(const char* word);
