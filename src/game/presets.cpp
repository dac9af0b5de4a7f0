// The speed presets as live values chosen by index, and the volume rules that turn the
// settings' switches and 0..100 volumes into channel and master volumes.
#include "game/presets.h"

#include <algorithm>
#include <iterator>

#include "base/settings.h"
#include "game/sound_commands.h"
#include "sound/sound_device.h"
#include "sound/volume.h"

namespace {

constexpr int32_t kMessageWaits[] = {0, 50, 200, 400};
constexpr int32_t kMessageSkips[] = {0, 1, 100, 600, 1000};

int32_t g_message_speed = 100;
int32_t g_skip_time = 1;

// The settings file may hold any number: an index outside the table takes its nearest end.
template <size_t N>
int32_t Lookup(const int32_t (&table)[N], int32_t index) {
  return table[std::clamp<int32_t>(index, 0, int32_t(N) - 1)];
}

}  // namespace

void SetMessageWait(int32_t index) { g_message_speed = Lookup(kMessageWaits, index); }

int32_t GetMessageWaitIndex() {
  if (g_message_speed == 0) return 0;
  if (g_message_speed == 50) return 1;
  if (g_message_speed == 400) return 3;
  return 2;
}

int32_t MessageSpeed() { return g_message_speed; }

void SetMessageSkip(int32_t index) { g_skip_time = Lookup(kMessageSkips, index); }

int32_t GetMessageSkipIndex() {
  const auto* found = std::find(std::begin(kMessageSkips), std::end(kMessageSkips), g_skip_time);
  return found == std::end(kMessageSkips) ? 3 : int32_t(found - std::begin(kMessageSkips));
}

int32_t SkipTime() { return g_skip_time; }

// Each division truncates, one after the other.
int32_t MusicLevel(int32_t volume) { return volume * 255 / 100 / 10; }
int32_t VoiceLevel(int32_t volume) { return volume * 255 / 100; }
int32_t EffectLevel(int32_t volume) { return volume * 255 / 100 / 10; }
int32_t MasterLevel(int32_t volume) { return volume * 255 / 100; }

void ApplyBgmEnable(int32_t on) {
  SetSoundChannelVolume(kMusicChannel, VolumeToAttenuation(on ? MusicLevel(g_game_settings.BgmVolume) : 0));
}

void ApplyVoiceEnable(int32_t on) {
  SetSoundChannelVolume(kVoiceChannel, VolumeToAttenuation(on ? VoiceLevel(g_game_settings.VoiceVolume) : 0));
}

void ApplySeEnable(int32_t on) {
  const int32_t attenuation = VolumeToAttenuation(on ? EffectLevel(g_game_settings.SeVolume) : 0);
  SetSoundChannelVolume(kEffectChannel1, attenuation);
  SetSoundChannelVolume(kEffectChannel2, attenuation);
}

void ApplyMasterVolume() { SetMasterVolume(VolumeToAttenuation(MasterLevel(g_game_settings.MainVolume))); }
