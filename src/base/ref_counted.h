// The intrusive reference count that resource sources, byte streams and sound sources share: a
// new object holds one reference, Release deletes it when the count reaches 0, and a count that
// is already 0 stays 0.
#pragma once

#include <cstdint>

class RefCounted {
 public:
  virtual ~RefCounted() = default;
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;

  // The count after the call.
  int32_t AddRef() { return ++ref_count_; }
  int32_t Release() {
    if (ref_count_ == 0) return 0;
    if (--ref_count_ == 0) {
      delete this;
      return 0;
    }
    return ref_count_;
  }

 protected:
  RefCounted() = default;

 private:
  int32_t ref_count_ = 1;
};
