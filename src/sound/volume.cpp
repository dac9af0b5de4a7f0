// The volume curve.
#include "sound/volume.h"

#include <cmath>

int32_t VolumeToAttenuation(int32_t volume) {
  if (volume < 1) return -10000;
  if (volume >= 255) return 0;
  // The factor is 1000, not 2000: the curve spans about -24 dB at volume 1.
  return int32_t(1000.0 * std::log10(double(volume) * (1.0 / 255.0)));
}
