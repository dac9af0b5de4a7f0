// Executable memory through mmap and mprotect.
#include "platform/exec_memory.h"

#include <sys/mman.h>

#include <atomic>

namespace plat {
namespace {
// Owns one anonymous private mapping per object, going from Allocate through writing to
// MakeExecutable, and back through MakeWritable for new code.
std::atomic<bool> g_refused{false};
}

void SetExecMemoryRefused(bool refused) { g_refused = refused; }

ExecMemory::~ExecMemory() { Free(); }

bool ExecMemory::Allocate(size_t size) {
  // Drops the old mapping first, so a failed Allocate leaves the object empty.
  Free();
  if (g_refused || size == 0) return false;
  void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return false;
  data_ = static_cast<uint8_t*>(p);
  size_ = size;
  executable_ = false;
  return true;
}

bool ExecMemory::MakeWritable() {
  if (!data_ || ::mprotect(data_, size_, PROT_READ | PROT_WRITE) != 0) return false;
  executable_ = false;
  return true;
}

bool ExecMemory::MakeExecutable() {
  if (!data_ || ::mprotect(data_, size_, PROT_READ | PROT_EXEC) != 0) return false;
  // Without this the processor could run stale instructions from its cache.
  __builtin___clear_cache(reinterpret_cast<char*>(data_), reinterpret_cast<char*>(data_ + size_));
  executable_ = true;
  return true;
}

// Resetting the fields makes a second call harmless, including the destructor's.
void ExecMemory::Free() {
  if (data_) ::munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
  executable_ = false;
}

}  // namespace plat
