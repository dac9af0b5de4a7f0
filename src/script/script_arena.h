// The memory of one compiled script: a bump allocator over blocks of growing size, all
// released together when the group that owns it goes. Compiling makes one node, argument,
// expression and text after another and frees none of them before the group, so one pointer
// bump replaces a heap call for each. Records are taken from the bottom of a block and texts
// from its top, so that texts of odd lengths leave no padding between the records.
#pragma once

#include <cstddef>
#include <cstdint>

class ScriptArena {
 public:
  ScriptArena() = default;
  ~ScriptArena();
  ScriptArena(const ScriptArena&) = delete;
  ScriptArena& operator=(const ScriptArena&) = delete;

  // size bytes at a multiple of align (a power of two, at most alignof(max_align_t)); null
  // when no memory is left.
  void* Take(size_t size, size_t align) {
    const uintptr_t at = (low_ + (align - 1)) & ~uintptr_t(align - 1);
    if (low_ == 0 || at > high_ || size > high_ - at) return Grow(size, align, false);
    low_ = at + size;
    return reinterpret_cast<void*>(at);
  }

  // A copy of the size bytes at text with a NUL after them; null when no memory is left.
  char* CopyText(const char* text, size_t size);

  // Whether p lies in one of the blocks (the newest is looked at first).
  bool Holds(const void* p) const;

 private:
  struct Block {
    Block* next;
    size_t size;  // bytes after the header
  };
  // A new block for a request that did not fit: from its bottom (a record) or its top (text).
  void* Grow(size_t size, size_t align, bool from_top);

  Block* blocks_ = nullptr;  // newest first
  uintptr_t low_ = 0;        // the free space of the newest block
  uintptr_t high_ = 0;
  size_t next_size_ = 4096;
};
