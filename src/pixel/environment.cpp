// The environment singleton, its lock and its teardown at exit.
#include "pixel/environment.h"

#include <cstdlib>
#include <new>

#include "pixel/dib_surface.h"
#include "pixel/ops/pixel_ops.h"
#include "platform/cpu.h"
#include "platform/thread.h"

namespace {

constinit Environment* g_environment = nullptr;

// Made on first use, so it exists whenever the environment is first asked for, and
// deliberately never destroyed, so the exit handler can still take it.
plat::RecursiveLock& EnvironmentLock() {
  static plat::RecursiveLock* lock = new plat::RecursiveLock;
  return *lock;
}

void DestroyEnvironment() {
  EnvironmentLock().Lock();
  delete g_environment;
  g_environment = nullptr;
  EnvironmentLock().Unlock();
}

}  // namespace

int HasMmx() { return plat::GetCpuFeatures().mmx ? 1 : 0; }

int HasAmd3DNow() { return plat::GetCpuFeatures().amd3dnow ? 1 : 0; }

int HasAvx2() { return plat::GetCpuFeatures().avx2 ? 1 : 0; }

void Environment::ReadFeatures() {
  mmx_ = HasMmx();
  amd3dnow_ = mmx_ ? HasAmd3DNow() : 0;
  avx2_ = mmx_ ? HasAvx2() : 0;
}

Environment* Environment::Get() {
  SetUpPixelLibrary();  // every operation reads the environment before its tables
  EnvironmentLock().Lock();
  if (!g_environment) {
    g_environment = new (std::nothrow) Environment;
    if (g_environment) std::atexit(DestroyEnvironment);
  }
  // The detected features never change during a run; re-reading them costs a lookup and lets
  // a test's override take effect at once.
  if (g_environment) g_environment->ReadFeatures();
  Environment* env = g_environment;
  EnvironmentLock().Unlock();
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
