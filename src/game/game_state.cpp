// The game's shared run state and its small services.
#include "game/game_state.h"

#include <cstring>

#include "base/settings.h"
#include "platform/sjis.h"

// Keeps the state that the message commands, the run loop and the save code share as plain
// globals; they outlive a run, so RunGame and the group's Run reset them.
int32_t SkipMode = 0;
int32_t AutoMode = 0;
int32_t MessageShown = 0;
int32_t StartPage = -1;
std::deque<std::string> BacklogList;
std::vector<std::string> SeenEventPictures;
GlobalSave g_global_save;
uint32_t SettingsChanged = 0;

namespace {

int32_t g_load_slot = 0;

// Keeps -1 out of the bit arithmetic, where -1 % 8 would give a negative shift count.
bool PageInRange(int32_t page) { return page >= 0 && page < kPageCount; }

}  // namespace

void ResetSystemData() {
  g_global_save = GlobalSave{};
  std::strcpy(g_global_save.family_name, SJIS(u8"小野寺"));
  std::strcpy(g_global_save.given_name, SJIS(u8"直樹"));
}

void SetPageRead(int32_t page) {
  // Page 10 sets 0x20 in byte 1.
  if (PageInRange(page)) g_global_save.ReadPageBits[page / 8] |= uint8_t(0x80 >> (page % 8));
}

int32_t IsPageRead(int32_t page) {
  if (!PageInRange(page)) return 0;
  return (g_global_save.ReadPageBits[page / 8] & (0x80 >> (page % 8))) != 0 ? 1 : 0;
}

// Set before the load request is raised, since RequestResult reads it once the run has unwound.
void SetLoadSlot(int32_t slot) { g_load_slot = slot; }
int32_t GetLoadSlot() { return g_load_slot; }

bool TransitionsInstant() { return g_game_settings.DisplaySpeed == 1 || SkipMode != 0; }
