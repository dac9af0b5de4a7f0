// The music performance player. This system never asks for it, and no music performance
// exists on this platform, so its initialisation fails the way a failed creation would and the
// rest behaves as it does in that case: no slot is ever filled.
#pragma once

#include <cstdint>

namespace plat {
class AudioDevice;
struct Window;
}  // namespace plat

class MidiPlayer {
 public:
  static constexpr int kSlotCount = 30;

  MidiPlayer() = default;
  ~MidiPlayer() { ReleaseAll(); }

  // 1 on success; here always 0 (the performance cannot be created). The device is kept.
  int32_t Init(plat::AudioDevice* device, plat::Window* window);
  int32_t StopAll();     // stops every slot in use; 1
  int32_t ReleaseAll();  // releases every slot and object; 1
  void ReleaseSlot(int slot);

  bool has_performance() const { return false; }

 private:
  struct Slot {
    uint32_t in_use = 0;
  };
  Slot slots_[kSlotCount];
  plat::AudioDevice* device_ = nullptr;
};
