// The base of the generated blitter: 2048 bytes of code memory, made on first use, and the
// lock that keeps building and running the code in it from overlapping. Running a draw is
// left to the kind of blitter that derives from it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixel/blit_extension.h"
#include "platform/exec_memory.h"
#include "platform/thread.h"

class CodeBuffer : public BlitExtension {
 public:
  static constexpr size_t kCodeBytes = 2048;

  CodeBuffer() = default;
  ~CodeBuffer() override = default;
  CodeBuffer(const CodeBuffer&) = delete;
  CodeBuffer& operator=(const CodeBuffer&) = delete;

  // Enters the lock and makes the memory on first use. Null when the system refuses the
  // memory; either way the caller calls Unlock when done with the code.
  plat::ExecMemory* Lock();
  void Unlock() { lock_.Unlock(); }

 private:
  plat::ExecMemory memory_;
  plat::RecursiveLock lock_;
};
