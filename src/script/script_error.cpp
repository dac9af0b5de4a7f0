// Script error records and their message table.
#include "script/script_error.h"

#include <cstdarg>

#include "base/runtime.h"
#include "platform/sjis.h"

// Fills error records and looks up message texts for script failures. A record is either formatted
// into storage the caller owns or built and thrown in one go, and both ways bound the text by the
// size of the message array.
TextScript::ScriptError2& FormatScriptError2(TextScript::ScriptError2& record, int32_t line, const char* format, ...) {
  record.line = line;
  va_list args;
  va_start(args, format);
  FormatBoundedV(record.message, sizeof record.message, format, args);
  va_end(args);
  return record;
}

void ThrowScriptError2(int32_t line, const char* format, ...) {
  TextScript::ScriptError2 record;
  record.line = line;
  va_list args;
  va_start(args, format);
  FormatBoundedV(record.message, sizeof record.message, format, args);
  // The argument list has to be closed before the throw leaves the function.
  va_end(args);
  throw record;  // the record is large: built in place rather than through FormatScriptError2's copy
}

const char* ScriptErrorText(int32_t code) {
  static const char* const kTexts[16] = {
      SJIS(u8"0000: None"),
      SJIS(u8"0001: 不明なコマンドです"),
      SJIS(u8"0002: 文字列の書き方に間違いがあります"),
      SJIS(u8"0003: ラベルはすでに定義されています"),
      SJIS(u8"0004: ラベルが定義されていません"),
      SJIS(u8"0005: 使われている変数は存在しません"),
      SJIS(u8"0006: パラメータの指定に間違いがあります"),
      SJIS(u8"0007: 対応する IF コマンドがありません"),
      SJIS(u8"0008: 対応する WHILE / SWITCH コマンドがありません"),
      SJIS(u8"0009: 計算式に間違いがあります"),
      SJIS(u8"0010: 音楽番号が範囲を超えています"),
      SJIS(u8"0011: CG番号が範囲を超えています"),
      SJIS(u8"0012: CGデータがロードされていません"),
      SJIS(u8"0013: スプライトが作成されていません"),
      SJIS(u8"0014: メニューが見つかりません"),
      SJIS(u8"0015: 文字列以外で全角文字が使われています"),
  };
  // The code is the index, so the order of the texts matters. Code 15 gives the last one, while 16
  // and -1 fall back to the text of 0.
  return code >= 0 && code < 16 ? kTexts[code] : kTexts[0];
}
