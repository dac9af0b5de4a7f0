// Memory for generated machine code: mapped writable, filled, then switched to executable.
// It is never writable and executable at once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

class ExecMemory {
 public:
  ExecMemory() = default;
  ~ExecMemory();
  ExecMemory(const ExecMemory&) = delete;
  ExecMemory& operator=(const ExecMemory&) = delete;

  // Maps size bytes, writable; false when the system refuses.
  bool Allocate(size_t size);
  // Switches to writable (not executable) for new code, or to executable (not writable).
  bool MakeWritable();
  bool MakeExecutable();
  void Free();

  uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  bool executable() const { return executable_; }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  bool executable_ = false;
};

// Test seam: while set, every Allocate is refused.
void SetExecMemoryRefused(bool refused);

}  // namespace plat
