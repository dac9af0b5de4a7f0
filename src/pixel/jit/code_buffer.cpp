// The code buffer's lock and its memory, made writable on first use.
#include "pixel/jit/code_buffer.h"

plat::ExecMemory* CodeBuffer::Lock() {
  lock_.Lock();
  if (!memory_.data() && !memory_.Allocate(kCodeBytes)) return nullptr;
  return &memory_;
}
