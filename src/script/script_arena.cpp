// The compiled script's bump allocator.
#include "script/script_arena.h"

#include <cstdlib>
#include <cstring>

namespace {

// Blocks double up to this size, which the C heap still serves from its own pool (larger
// ones would be mapped and unmapped for every script); a larger request gets a block of its
// own size.
constexpr size_t kLargestStep = size_t(64) << 10;
// The block header, padded so that the data starts at the strictest alignment.
constexpr size_t kHeader = (2 * sizeof(void*) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);

}  // namespace

ScriptArena::~ScriptArena() {
  while (blocks_) {
    Block* next = blocks_->next;
    std::free(blocks_);
    blocks_ = next;
  }
}

void* ScriptArena::Grow(size_t size, size_t align, bool from_top) {
  static_assert(sizeof(Block) <= kHeader);
  if (size > SIZE_MAX / 2 - kHeader - align) return nullptr;
  size_t data = next_size_;
  if (data < size + align) data = size + align;
  auto* block = static_cast<Block*>(std::malloc(kHeader + data));
  if (!block) return nullptr;
  block->next = blocks_;
  block->size = data;
  blocks_ = block;
  if (next_size_ < kLargestStep) next_size_ *= 2;
  low_ = reinterpret_cast<uintptr_t>(block) + kHeader;
  high_ = low_ + data;
  if (!from_top) return Take(size, align);
  high_ -= size;
  return reinterpret_cast<void*>(high_);
}

char* ScriptArena::CopyText(const char* text, size_t size) {
  if (size == SIZE_MAX) return nullptr;
  char* copy;
  if (low_ != 0 && size + 1 <= high_ - low_) {
    high_ -= size + 1;
    copy = reinterpret_cast<char*>(high_);
  } else {
    copy = static_cast<char*>(Grow(size + 1, 1, true));
    if (!copy) return nullptr;
  }
  if (size) std::memcpy(copy, text, size);
  copy[size] = '\0';
  return copy;
}

bool ScriptArena::Holds(const void* p) const {
  const auto at = reinterpret_cast<uintptr_t>(p);
  for (const Block* b = blocks_; b; b = b->next) {
    const uintptr_t begin = reinterpret_cast<uintptr_t>(b) + kHeader;
    if (at >= begin && at - begin < b->size) return true;
  }
  return false;
}
