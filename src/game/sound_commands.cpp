// The sound commands: music and voices by name with the settings' volumes, the two effect
// channels, the scene records they keep, and the restoration of a saved scene.
#include "game/sound_commands.h"

#include <strings.h>

#include <optional>

#include "archive/source.h"
#include "base/input.h"
#include "base/settings.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/picture_commands.h"
#include "game/presets.h"
#include "game/scene_records.h"
#include "platform/files.h"
#include "script/script_state.h"
#include "shell/app_state.h"
#include "shell/frame_step.h"
#include "sound/ogg_source.h"
#include "sound/sound_device.h"
#include "sound/volume.h"

// Script nodes enter through ExecuteSoundCommand, which turns each into a stop or start on a fixed
// channel and updates the matching scene record; voices leave no record. PlayMusic and PlaySE
// choose folder, loop flag and volume, and both end in OpenSound, which plays from the source or,
// when that has no directory, from a loose folder. RestoreSavedScene goes the other way, from the
// records back into the same play functions and the picture composers. SoundRecord lets PlayMusic
// recognise a repeated name and leave its stream running.
std::string SoundRecord[4];

namespace {

constexpr int32_t kNormalPitch = 0x1000;

// The sizes are compared first because strncasecmp stops after b.size() bytes: without that,
// "BGM012" would pass for "BGM01". Case does not matter, so "bgm01" does match.
bool SameName(const std::string& a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), b.size()) == 0;
}

// The scene record of effect channel 1 or 2.
SceneRecord& EffectRecord(int32_t channel) {
  return g_scene_records[channel == kEffectChannel1 ? kEffect1Record : kEffect2Record];
}

// A string_view must not be built from a null pointer, so a missing argument becomes an empty
// name.
const char* Arg(const ScriptState* node) {
  const char* text = node->ArgText(0);
  return text ? text : "";
}

}  // namespace

void PlayMusic(int32_t channel, std::string_view name, int32_t restoring) {
  const bool voice = channel == kVoiceChannel;
  // Tested before restoring is looked at, which is why the sound dialog switches EnableVoice on
  // around its trial voice.
  if (voice && !g_game_settings.EnableVoice) {
    StopSoundChannel(kVoiceChannel);
    return;
  }
  // A script voice cuts off the previous one even if skipping then keeps it silent itself. With
  // restoring set, neither the early stop nor the skip test applies.
  if (voice && !restoring) {
    StopSoundChannel(kVoiceChannel);
    if (SkipMode != 0 || (g_input.held & kSkipGroup)) return;  // no voices while skipping
  }
  // The same music goes on without starting again.
  if (GetSoundChannelState(channel) == 1 && SameName(SoundRecord[channel], name)) return;
  StopSoundChannel(channel);
  // A disabled voice never got here; disabled music still plays, silently.
  int32_t level = VoiceLevel(g_game_settings.VoiceVolume);
  if (!voice) level = g_game_settings.EnableBgm ? MusicLevel(g_game_settings.BgmVolume) : 0;
  // Kept whether or not the opening succeeds; the test above also wants a playing channel, so a
  // name alone cannot suppress a start.
  SoundRecord[channel] = name;
  const std::string path = (voice ? "voice/" : "bgm/") + std::string(name);
  OpenSound(g_sources.sound, path, channel, voice ? 0 : 1, kNormalPitch, VolumeToAttenuation(level), 0);
}

void StartMusic(int32_t channel, std::string_view name, int32_t restoring) { PlayMusic(channel, name, restoring); }

// Unlike PlayMusic, there is no same-name test: a repeated effect starts from its beginning. A
// switched-off effect still opens, at level 0.
void PlaySE(int32_t channel, std::string_view name, int32_t loop) {
  StopSoundChannel(channel);
  const int32_t level = g_game_settings.EnableSe ? EffectLevel(g_game_settings.SeVolume) : 0;
  OpenSound(g_sources.sound, "se/" + std::string(name), channel, loop, kNormalPitch, VolumeToAttenuation(level), 0);
}

int32_t OpenSound(Source* source, std::string_view name, int32_t channel, int32_t loop, int32_t pitch,
                  int32_t attenuation, int32_t pan) {
  // Music "BGM01" arrives as "bgm/BGM01" and becomes "bgm/BGM01.ogg".
  const std::string file = std::string(name) + ".ogg";
  int32_t count = 0;
  if (SourceGetDirectory(source, &count)) return PlayStream(source, file, channel, loop, pitch, attenuation, pan);
  // A loose sound folder: the file below the data folder chosen at start, never outside it.
  std::optional<std::string> path = plat::JoinGamePath(g_sources.data_base + "script/sound", file);
  if (!path) return -1;
  return PlayStream(nullptr, *path, channel, loop, pitch, attenuation, pan);
}

void RestoreSavedScene() {
  // Must come first, since the names go into sound and picture lookups below.
  CheckRestoredSceneRecords();
  const SceneRecord& music = g_scene_records[kMusicRecord];
  if (music.mode != 0) PlayMusic(kMusicChannel, music.name, 1);
  for (int32_t channel : {kEffectChannel1, kEffectChannel2}) {
    const SceneRecord& effect = EffectRecord(channel);
    // Mode 1 was a single playing, already over for the saved scene, so only loops start again.
    if (effect.mode == 2) PlaySE(channel, effect.name, 1);
  }
  const SceneRecord& picture = g_scene_records[kPictureRecord];
  switch (picture.mode) {
    case 0:
    case 1:
      PictureFlags |= kPlainScreen;
      FillScene(picture.mode == 0 ? 0xFF000000 : 0xFFFFFFFF);
      break;
    case 2:
      PictureFlags |= kPicturePending;
      ComposeEventCG(picture.name);
      break;
    case 3:
      PictureFlags |= kPicturePending;
      ComposeCharacter(picture.name, 3);
      break;
    // A mode above 3 composes no picture, but the left character is still handled below.
    default: break;
  }
  const SceneRecord& left = g_scene_records[kLeftCharacterRecord];
  if (left.mode != 0) {
    PictureFlags |= kPicturePending;
    ComposeCharacter(left.name, 4);
  }
}

void StopSoundChannels() {
  for (int32_t channel = 0; channel < kSoundChannelCount; ++channel) StopSoundChannel(channel);
}

// Only the names PlayMusic compares are emptied; the scene records stay untouched.
void ResetSoundChannels() {
  StopSoundChannels();
  for (std::string& name : SoundRecord) name.clear();
}

ScriptState* ExecuteSoundCommand(ScriptState* node) {
  ScriptState* next = node->next_state();
  const std::string_view name = Arg(node);
  switch (node->type) {
    case kNodeWav:
      // "00" is the name for silence, here and for voices. Clearing the mode keeps a later load
      // from starting the music again.
      if (name == "00") {
        StopSoundChannel(kMusicChannel);
        g_scene_records[kMusicRecord].mode = 0;
      } else {
        PlayMusic(kMusicChannel, name, 0);
        SetSceneRecord(g_scene_records[kMusicRecord], 1, name);
      }
      break;
    case kNodeVoi:
      // A voice written just above a message line starts with its text.
      if (next && next->type == kNodeMessage) break;
      if (name == "00")
        StopSoundChannel(kVoiceChannel);
      else
        PlayMusic(kVoiceChannel, name, 0);
      break;
    case kNodeS1a:
    case kNodeS1b:
    case kNodeS2a:
    case kNodeS2b: {
      const int32_t channel = (node->type == kNodeS1a || node->type == kNodeS1b) ? kEffectChannel1 : kEffectChannel2;
      const int32_t loop = (node->type == kNodeS1b || node->type == kNodeS2b) ? 1 : 0;
      // The sum gives the record's mode: S2b has loop 1 and stores 2, which RestoreSavedScene
      // restarts; S2a stores 1, which it passes over.
      SetSceneRecord(EffectRecord(channel), uint8_t(1 + loop), name);
      PlaySE(channel, name, loop);
      break;
    }
    case kNodeS1m:
    case kNodeS2m: {
      const int32_t channel = node->type == kNodeS1m ? kEffectChannel1 : kEffectChannel2;
      StopSoundChannel(channel);
      EffectRecord(channel).mode = 0;
      break;
    }
    default: break;
  }
  return next;
}
