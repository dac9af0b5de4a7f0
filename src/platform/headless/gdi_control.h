// Controls of the headless GDI stand-in, for tests: window contexts that fail on purpose.
#pragma once

namespace plat::headless {

// The next count calls of GetWindowDc answer null (0 ends it early).
void FailWindowDcs(int count);

}  // namespace plat::headless
