// The program entry. Until the shell's life cycle is built, it reports that plainly.
#include "app/base/runtime.h"
#include "platform/sjis.h"

int main() {
  MessageBoxF(nullptr, SJIS(u8"エラー"), "%s", "The game shell is not built yet.");
  return 1;
}
