// The environment singleton, its lock and its teardown at exit.
#include "pixel/environment.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "pixel/dib_surface.h"
#include "pixel/ops/pixel_ops.h"
#include "platform/cpu.h"
#include "platform/thread.h"

namespace {

// Read without the lock once it is made: every drawing call asks for it.
constinit std::atomic<Environment*> g_environment{nullptr};

// Made on first use, so it exists whenever the environment is first asked for, and
// deliberately never destroyed, so the exit handler can still take it.
plat::RecursiveLock& EnvironmentLock() {
  static plat::RecursiveLock* lock = new plat::RecursiveLock;
  return *lock;
}

void DestroyEnvironment() {
  EnvironmentLock().Lock();
  delete g_environment.exchange(nullptr);
  EnvironmentLock().Unlock();
}

}  // namespace

int HasMmx() { return plat::GetCpuFeatures().mmx ? 1 : 0; }

int HasAmd3DNow() { return plat::GetCpuFeatures().amd3dnow ? 1 : 0; }

int HasAvx2() { return plat::GetCpuFeatures().avx2 ? 1 : 0; }

void Environment::ReadFeatures() {
  const int32_t mmx = HasMmx();
  mmx_.store(mmx, std::memory_order_relaxed);
  amd3dnow_.store(mmx ? HasAmd3DNow() : 0, std::memory_order_relaxed);
  avx2_.store(mmx ? HasAvx2() : 0, std::memory_order_relaxed);
}

Environment* Environment::Get() {
  SetUpPixelLibrary();  // every operation reads the environment before its tables
  Environment* env = g_environment.load(std::memory_order_acquire);
  if (!env) {
    EnvironmentLock().Lock();
    env = g_environment.load(std::memory_order_relaxed);
    if (!env) {
      env = new (std::nothrow) Environment;
      if (env) {
        std::atexit(DestroyEnvironment);
        g_environment.store(env, std::memory_order_release);
      }
    }
    EnvironmentLock().Unlock();
  }
  // The detected features never change during a run; re-reading them costs a lookup and lets
  // a test's override take effect at once.
  if (env) env->ReadFeatures();
  return env;
}

Environment::~Environment() { delete scratch_mask_; }

DibSurface* Environment::GetScratchMask(int32_t width, int32_t height) {
  if (scratch_mask_ && scratch_mask_->width() >= width && scratch_mask_->height() >= height) return scratch_mask_;
  delete scratch_mask_;
  scratch_mask_ = new (std::nothrow) DibSurface(8);
  if (scratch_mask_ && !scratch_mask_->Create(width, height)) {
    delete scratch_mask_;
    scratch_mask_ = nullptr;
  }
  return scratch_mask_;
}
