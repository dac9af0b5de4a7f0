// The music performance player without a performance.
#include "sound/midi_player.h"

int32_t MidiPlayer::Init(plat::AudioDevice* device, plat::Window*) {
  device_ = device;
  return 0;  // creating the performance fails: there is none to create
}

int32_t MidiPlayer::StopAll() { return 1; }  // without a performance nothing plays

int32_t MidiPlayer::ReleaseAll() {
  for (int i = 0; i < kSlotCount; ++i) ReleaseSlot(i);
  device_ = nullptr;
  return 1;
}

void MidiPlayer::ReleaseSlot(int slot) {
  if (slot >= 0 && slot < kSlotCount) slots_[slot] = Slot{};
}
