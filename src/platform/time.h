// Time: a wrapping 32-bit millisecond clock, sleeping, and the pacing of presented frames.
#pragma once

#include <cstdint>

namespace plat {

// Milliseconds since an arbitrary start; wraps at 2^32. Compare with unsigned differences.
uint32_t NowMs();

// Sleeps at least ms milliseconds (headless: advances the virtual clock instead).
void SleepMs(uint32_t ms);

// Called once at the start of every frame, outside the part of the frame whose time is measured.
// SDL: waits until a 60th of a second has passed since the previous paced frame.
// Headless: advances the virtual clock by the frame step and counts the frame against the cap.
void PaceFrame();

}  // namespace plat
