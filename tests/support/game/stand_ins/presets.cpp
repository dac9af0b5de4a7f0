// Stand-in for the speed presets and volume rules until they are built: the two speed tables
// (the setters clamp their index), fixed volume rules that do nothing.
#include "game/presets.h"

#include <algorithm>

namespace {

constexpr int32_t kSpeeds[] = {0, 50, 200, 400};
constexpr int32_t kSkipTimes[] = {0, 1, 100, 600, 1000};
int32_t g_speed = 100;
int32_t g_skip_time = 1;

}  // namespace

void SetMessageWait(int32_t index) { g_speed = kSpeeds[std::clamp(index, 0, 3)]; }
int32_t GetMessageWaitIndex() { return g_speed == 0 ? 0 : g_speed == 50 ? 1 : g_speed == 400 ? 3 : 2; }
int32_t MessageSpeed() { return g_speed; }
void SetMessageSkip(int32_t index) { g_skip_time = kSkipTimes[std::clamp(index, 0, 4)]; }
int32_t GetMessageSkipIndex() {
  for (int32_t i = 0; i < 5; ++i)
    if (g_skip_time == kSkipTimes[i]) return i;
  return 3;
}
int32_t SkipTime() { return g_skip_time; }
int32_t MusicLevel(int32_t volume) { return volume * 255 / 100 / 10; }
int32_t VoiceLevel(int32_t volume) { return volume * 255 / 100; }
int32_t EffectLevel(int32_t volume) { return volume * 255 / 100 / 10; }
int32_t MasterLevel(int32_t volume) { return volume * 255 / 100; }
void ApplyBgmEnable(int32_t) {}
void ApplyVoiceEnable(int32_t) {}
void ApplySeEnable(int32_t) {}
void ApplyMasterVolume() {}
