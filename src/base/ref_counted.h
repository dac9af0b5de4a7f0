// The intrusive reference count that resource sources, byte streams and sound sources share: a
// new object holds one reference, Release deletes it when the count reaches 0, and a count that
// is already 0 stays 0. The count is atomic: the sound thread drops the last references of the
// streams and sources it plays, and through them of their archive, while the main thread holds
// others.
#pragma once

#include <atomic>
#include <cstdint>

class RefCounted {
 public:
  virtual ~RefCounted() = default;
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;

  // The count after the call.
  int32_t AddRef() { return ++ref_count_; }
  int32_t Release() {
    int32_t count = ref_count_.load();
    do {
      if (count == 0) return 0;
    } while (!ref_count_.compare_exchange_weak(count, count - 1));
    if (count == 1) delete this;
    return count - 1;
  }

 protected:
  RefCounted() = default;

 private:
  std::atomic<int32_t> ref_count_ = 1;
};
