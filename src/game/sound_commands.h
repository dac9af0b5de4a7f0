// The sound commands: music, voices and the two effect channels by name, with the settings'
// volumes, and the restoration of a saved scene from the scene records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class ScriptState;
class Source;

// The four sound channels.
constexpr int32_t kMusicChannel = 0, kEffectChannel1 = 1, kEffectChannel2 = 2, kVoiceChannel = 3;

// The name last started on each channel by PlayMusic (only music and voice are written).
extern std::string SoundRecord[4];

// Channel 0 (music, looping, "bgm/") or 3 (voice, once, "voice/").
void PlayMusic(int32_t channel, std::string_view name, int32_t restoring);
void StartMusic(int32_t channel, std::string_view name, int32_t restoring);
// Channel 1 or 2 ("se/").
void PlaySE(int32_t channel, std::string_view name, int32_t loop);
// Starts the stream of a sound name in the source; the channel, or -1.
int32_t OpenSound(Source* source, std::string_view name, int32_t channel, int32_t loop, int32_t pitch,
                  int32_t attenuation, int32_t pan);

// Music, looping effects, the picture record and the left character, in that order.
void RestoreSavedScene();
// Stops the four channels, 0 to 3.
void StopSoundChannels();
// Stops the four channels and empties their names.
void ResetSoundChannels();

// WAV, VOI, S1A, S1B, S1M, S2A, S2B, S2M; returns the next node.
ScriptState* ExecuteSoundCommand(ScriptState* node);
