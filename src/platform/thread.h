// Threads and the recursive lock.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

namespace plat {

// A lock its holder may take again; every Lock needs its Unlock.
class RecursiveLock {
 public:
  void Lock() { mutex_.lock(); }
  void Unlock() { mutex_.unlock(); }
  bool TryLock() { return mutex_.try_lock(); }

 private:
  std::recursive_mutex mutex_;
};

// A joinable worker thread. High priority asks the system for a higher scheduling priority
// and silently keeps the normal one when it is refused.
class Thread {
 public:
  Thread(std::function<void()> body, bool high_priority);
  ~Thread();  // joins
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  void Join();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat
