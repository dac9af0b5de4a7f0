// The volume curve: the game's 0..255 volumes as attenuations in hundredths of a decibel.
#pragma once

#include <cstdint>

int32_t VolumeToAttenuation(int32_t volume);
