// The local date and time, from the system clock and time zone (the same for every backend).
#include <time.h>

#include <mutex>

#include "platform/time.h"

namespace plat {
namespace {

std::mutex g_mutex;
std::optional<LocalTime> g_fixed;

}  // namespace

LocalTime LocalTimeNow() {
  {
    std::lock_guard lock(g_mutex);
    if (g_fixed) return *g_fixed;
  }
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  LocalTime t;
  t.year = uint16_t(local.tm_year + 1900);
  t.month = uint16_t(local.tm_mon + 1);
  t.day_of_week = uint16_t(local.tm_wday);
  t.day = uint16_t(local.tm_mday);
  t.hour = uint16_t(local.tm_hour);
  t.minute = uint16_t(local.tm_min);
  t.second = uint16_t(local.tm_sec);
  t.milliseconds = uint16_t(now.tv_nsec / 1000000);
  return t;
}

void FixLocalTime(std::optional<LocalTime> time) {
  std::lock_guard lock(g_mutex);
  g_fixed = time;
}

}  // namespace plat
