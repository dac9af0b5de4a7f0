// The sound settings dialog: the voice, music and effect switches and the four volumes of a
// copy of the settings, each volume heard at once while its slider moves, a voice and an
// effect to try, and the copy kept only on OK.
#include <algorithm>

#include "base/settings.h"
#include "game/presets.h"
#include "game/scene_records.h"
#include "game/settings_dialogs.h"
#include "game/sound_commands.h"
#include "platform/dialog.h"
#include "resources/resources.h"
#include "shell/app_state.h"
#include "sound/sound_device.h"
#include "sound/volume.h"

namespace {

constexpr int32_t kLoudest = 100;
constexpr int32_t kLinePage = 10;

struct SoundDialogState {
  GameSettings copy;
};

uint8_t* VolumeOf(GameSettings& settings, int32_t trackbar) {
  switch (trackbar) {
    case res::kSoundMainVolumeTrackbar: return &settings.MainVolume;
    case res::kSoundBgmVolumeTrackbar: return &settings.BgmVolume;
    case res::kSoundVoiceVolumeTrackbar: return &settings.VoiceVolume;
    case res::kSoundSeVolumeTrackbar: return &settings.SeVolume;
    default: return nullptr;
  }
}

int32_t Scrolled(uint32_t code, int32_t position, int32_t volume) {
  switch (code) {
    case plat::kTbLineUp: return std::max(volume - 1, 0);
    case plat::kTbLineDown: return std::min(volume + 1, kLoudest);
    case plat::kTbPageUp: return std::max(volume - kLinePage, 0);
    case plat::kTbPageDown: return std::min(volume + kLinePage, kLoudest);
    case plat::kTbThumbPosition:
    case plat::kTbThumbTrack: return std::clamp(position, 0, kLoudest);
    case plat::kTbTop: return 0;
    case plat::kTbBottom: return kLoudest;
    default: return volume;
  }
}

// The group's own rule, whatever its switch says, so the player hears what the slider sets.
void Preview(int32_t trackbar, int32_t volume) {
  switch (trackbar) {
    case res::kSoundMainVolumeTrackbar: SetMasterVolume(VolumeToAttenuation(MasterLevel(volume))); break;
    case res::kSoundBgmVolumeTrackbar:
      SetSoundChannelVolume(kMusicChannel, VolumeToAttenuation(MusicLevel(volume)));
      break;
    case res::kSoundVoiceVolumeTrackbar:
      SetSoundChannelVolume(kVoiceChannel, VolumeToAttenuation(VoiceLevel(volume)));
      break;
    case res::kSoundSeVolumeTrackbar: {
      const int32_t attenuation = VolumeToAttenuation(EffectLevel(volume));
      SetSoundChannelVolume(kEffectChannel1, attenuation);
      SetSoundChannelVolume(kEffectChannel2, attenuation);
      break;
    }
    default: break;
  }
}

// The voice plays even with voices switched off.
void TryVoice(const GameSettings& copy) {
  StopSoundChannel(kVoiceChannel);
  const uint8_t enabled = g_game_settings.EnableVoice;
  g_game_settings.EnableVoice = 1;
  PlayMusic(kVoiceChannel, "A017", 1);
  g_game_settings.EnableVoice = enabled;
  SetSoundChannelVolume(kVoiceChannel, VolumeToAttenuation(VoiceLevel(copy.VoiceVolume)));
}

// On the effect channel that no looping effect holds.
void TryEffect(const GameSettings& copy) {
  const int32_t channel = g_scene_records[kEffect1Record].mode == 2 ? kEffectChannel2 : kEffectChannel1;
  StopSoundChannel(channel);
  PlaySE(channel, "SE_A01", 0);
  SetSoundChannelVolume(channel, VolumeToAttenuation(EffectLevel(copy.SeVolume)));
}

void ShowSwitch(plat::Dialog* d, int32_t on_radio, int32_t off_radio, uint8_t on) {
  plat::CheckRadioButton(d, on_radio, off_radio, on ? on_radio : off_radio);
}

intptr_t SoundDialogProc(plat::Dialog* d, uint32_t message, plat::WParam wparam, plat::LParam lparam) {
  if (message == plat::kWmInitDialog) {
    plat::SetDialogUserData(d, reinterpret_cast<void*>(lparam));
    plat::CenterDialog(d);
    GameSettings& copy = static_cast<SoundDialogState*>(plat::DialogUserData(d))->copy;
    ShowSwitch(d, res::kSoundVoiceOnRadio, res::kSoundVoiceOffRadio, copy.EnableVoice);
    ShowSwitch(d, res::kSoundBgmOnRadio, res::kSoundBgmOffRadio, copy.EnableBgm);
    ShowSwitch(d, res::kSoundSeOnRadio, res::kSoundSeOffRadio, copy.EnableSe);
    for (int32_t trackbar : {res::kSoundMainVolumeTrackbar, res::kSoundBgmVolumeTrackbar,
                             res::kSoundVoiceVolumeTrackbar, res::kSoundSeVolumeTrackbar}) {
      plat::SetTrackbarRange(d, trackbar, 0, kLoudest);
      plat::SetTrackbarPage(d, trackbar, kLinePage);
      plat::SetTrackbarPos(d, trackbar, *VolumeOf(copy, trackbar));
    }
    return 1;
  }
  auto* state = static_cast<SoundDialogState*>(plat::DialogUserData(d));
  if (message == plat::kWmHScroll) {
    const int32_t trackbar = int32_t(lparam);
    uint8_t* volume = VolumeOf(state->copy, trackbar);
    if (!volume) return 0;
    *volume = uint8_t(Scrolled(plat::LowWord(wparam), int32_t(plat::HighWord(wparam)), *volume));
    Preview(trackbar, *volume);
    return 1;
  }
  if (message != plat::kWmCommand) return 0;
  switch (int32_t(plat::LowWord(wparam))) {
    case res::kSoundVoiceTestButton: TryVoice(state->copy); return 1;
    case res::kSoundSeTestButton: TryEffect(state->copy); return 1;
    case plat::kIdOkButton:
      state->copy.EnableVoice = plat::IsControlChecked(d, res::kSoundVoiceOnRadio) ? 1 : 0;
      state->copy.EnableBgm = plat::IsControlChecked(d, res::kSoundBgmOnRadio) ? 1 : 0;
      state->copy.EnableSe = plat::IsControlChecked(d, res::kSoundSeOnRadio) ? 1 : 0;
      plat::EndDialog(d, 1);
      return 1;
    case plat::kIdCancelButton: plat::EndDialog(d, -1); return 1;
    default: return 0;
  }
}

}  // namespace

void SoundSettingsDialog() {
  SoundDialogState state{g_game_settings};
  if (plat::RunDialog(*res::FindDialogTemplate(res::kSoundDialog), g_main_window, SoundDialogProc,
                      reinterpret_cast<plat::LParam>(&state)) == 1)
    g_game_settings = state.copy;
  // The previews ignored the switches: the master and every group are set again from the
  // settings now in force, so a group switched off is silent however its slider moved.
  ApplyMasterVolume();
  ApplyBgmEnable(g_game_settings.EnableBgm);
  ApplyVoiceEnable(g_game_settings.EnableVoice);
  ApplySeEnable(g_game_settings.EnableSe);
}
