// Worker threads on std::thread.
#include "platform/thread.h"

#include <pthread.h>
#include <sched.h>

#include <thread>

namespace plat {

// Runs a callable on a std::thread hidden behind Impl; the destructor joins, so destroying a
// Thread blocks until its body returns.
struct Thread::Impl {
  std::thread thread;
};

Thread::Thread(std::function<void()> body, bool high_priority) : impl_(new Impl) {
  impl_->thread = std::thread(std::move(body));
  if (high_priority) {
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_RR);
    pthread_setschedparam(impl_->thread.native_handle(), SCHED_RR, &param);  // may be refused
  }
}

Thread::~Thread() { Join(); }

void Thread::Join() {
  // Joining twice would throw, and the destructor calls this again after an explicit Join.
  if (impl_->thread.joinable()) impl_->thread.join();
}

}  // namespace plat
