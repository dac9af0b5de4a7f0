// Time: a wrapping 32-bit millisecond clock, sleeping, the pacing of presented frames, and the
// local date and time.
#pragma once

#include <cstdint>
#include <optional>

namespace plat {

// Milliseconds since an arbitrary start; wraps at 2^32. Compare with unsigned differences.
uint32_t NowMs();

// Sleeps at least ms milliseconds (headless: advances the virtual clock instead).
void SleepMs(uint32_t ms);

// Called once at the start of every frame, outside the part of the frame whose time is measured.
// SDL: waits until a 60th of a second has passed since the previous paced frame.
// Headless: advances the virtual clock by the frame step and counts the frame against the cap.
void PaceFrame();

// A local date and time as the engine stores it (day_of_week 0 = Sunday).
struct LocalTime {
  uint16_t year = 0, month = 0, day_of_week = 0, day = 0;
  uint16_t hour = 0, minute = 0, second = 0, milliseconds = 0;
};
LocalTime LocalTimeNow();
// Test seam: the clock LocalTimeNow reads stands still at this time; nullopt: the real clock.
void FixLocalTime(std::optional<LocalTime> time);

}  // namespace plat
