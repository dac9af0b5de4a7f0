// The run state the game's commands share: the skip and auto modes, the message flag, the
// page a run starts after, the backlog, the event pictures seen, the system save data (last
// saved slot, the player's names, the read-page marks), the remembered load slot and the
// change bits the system settings dialog raises for the running game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// 0 off, 1 started by the message window's skip button, 2 held skip keys.
extern int32_t SkipMode;
// 1 while the page breaks advance by themselves.
extern int32_t AutoMode;
// 1 while a message line stands in the window and no page break has consumed it.
extern int32_t MessageShown;
// The page break a run starts after; -1 from the beginning.
extern int32_t StartPage;

// The message texts as shown (Shift-JIS, names expanded), oldest first.
constexpr size_t kBacklogCapacity = 60;
extern std::deque<std::string> BacklogList;
// Three-character event-picture codes, each once (compared without regard to case).
extern std::vector<std::string> SeenEventPictures;

// The fixed block of the system save file: read at the start and written at the end of every
// run, so it outlives the runs.
constexpr int32_t kPageCount = 16384;
struct GlobalSave {
  int32_t last_saved_slot = -1;  // 0-based, -1 none
  char family_name[64] = {};     // Shift-JIS, NUL-terminated
  char given_name[64] = {};
  uint8_t ReadPageBits[kPageCount / 8] = {};  // page p: bit 0x80 >> (p % 8) of byte p / 8
};
extern GlobalSave g_global_save;
// The defaults before the first system save file exists: no slot, the default names, no page read.
void ResetSystemData();

// Pages outside 0..16383 are neither marked nor read.
void SetPageRead(int32_t page);
int32_t IsPageRead(int32_t page);

// The 0-based slot a load request loads (file number slot + 1).
void SetLoadSlot(int32_t slot);
int32_t GetLoadSlot();

// What the system settings dialog changed, for the waits of the running game to pick up.
enum SettingsChangedBit : uint32_t {
  kChangedDisplaySpeed = 0x02,
  kChangedTextSkip1 = 0x04,
  kChangedTextSkip2 = 0x08,
  kChangedFont = 0x10,
};
extern uint32_t SettingsChanged;

// Transitions happen at once under the fast display speed or while skipping.
bool TransitionsInstant();

// The source file the game's script-facing errors name (the picture loader, the script loads).
constexpr char kGameErrorSource[] = "script\\scr_gui.cpp";
