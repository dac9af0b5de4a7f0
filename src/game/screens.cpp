// The brand, title and ending screens: one full-screen picture each, adopted by the window
// object above everything else, faded in and out by its constant opacity once per frame.
// Each releases what it made on every way out, so a menu request raised in one of its frames
// reaches the interpreter with the screen tidied.
#include "game/screens.h"

#include <algorithm>
#include <memory>

#include "base/exception.h"
#include "base/input.h"
#include "base/rect.h"
#include "base/settings.h"
#include "draw/screen_objects.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/picture_loader.h"
#include "game/presets.h"
#include "game/sound_commands.h"
#include "pixel/dib_surface.h"
#include "shell/app_state.h"
#include "shell/frame_step.h"
#include "sound/sound_device.h"
#include "sound/volume.h"

namespace {

constexpr int32_t kMusicFadeSteps = 40;
constexpr uint32_t kMusicFadeStepMs = 100;

std::unique_ptr<DibSurface> LoadScreenPicture(const char* name) {
  return LoadImage(g_sources.script, name, 0, 0, nullptr);
}

// Shows the picture at opacity `from`, then one step nearer to `to` each frame, until a frame
// has shown `to`. With click_cuts, a newly pressed left button sets `to` at once and ends the
// fade; answers whether it did.
bool Fade(ImageObject* image, int32_t from, int32_t to, int32_t step, bool click_cuts) {
  for (int32_t opacity = from;;) {
    SetConstantOpacity(image, uint32_t(opacity));
    PumpFrame();
    if (click_cuts && (g_input.pressed & kInputMouseLeft)) {
      SetConstantOpacity(image, uint32_t(to));
      return true;
    }
    if (opacity == to) return false;
    opacity = to > from ? std::min(opacity + step, to) : std::max(opacity - step, to);
  }
}

// The title's result for a menu request: load gives 2 + the chosen slot, anything else the
// title again.
int32_t TitleResult(const ScriptException& request) { return request.code == 1 ? 2 + GetLoadSlot() : -1; }

// Stops the title music on every way out of the title screen.
struct TitleMusic {
  TitleMusic() { StartMusic(kMusicChannel, "BGM01", 0); }
  ~TitleMusic() { StopSoundChannel(kMusicChannel); }
  TitleMusic(const TitleMusic&) = delete;
  TitleMusic& operator=(const TitleMusic&) = delete;
};

// About four seconds: 40 steps 100 ms apart from the music volume down to silence, then the stop.
void FadeOutMusic() {
  if (GetSoundChannelState(kMusicChannel) != 1) return;
  const GameSettings& settings = g_game_settings;
  double volume = settings.EnableBgm ? MusicLevel(settings.BgmVolume) : 0;
  const double step = volume * 0.025;
  Timer timer;
  timer.Start();
  for (int32_t steps = 0; steps < kMusicFadeSteps;) {
    PumpFrame();
    if (!timer.Elapsed(kMusicFadeStepMs)) continue;
    timer.Start();
    volume = std::max(volume - step, 0.0);
    SetSoundChannelVolume(kMusicChannel, VolumeToAttenuation(int32_t(volume)));
    ++steps;
  }
  StopSoundChannel(kMusicChannel);
}

}  // namespace

void BrandScreen() {
  std::unique_ptr<DibSurface> picture = LoadScreenPicture("brand");
  ScopedObject<ImageObject> image(new ImageObject(picture.get(), nullptr));
  image->SetPosition(0.0f, 0.0f);
  g_window_root->Adopt(image.get());

  // The click that completes the fade-in only shows the logo: one frame passes before the
  // wait, so that the wait does not take that same click as its end.
  if (Fade(image.get(), 0, 255, 4, true)) PumpFrame();
  WaitInputTimeout(5000, kWaitClick);
  Fade(image.get(), 255, 0, 4, true);
}

int32_t TitleScreen() {
  TitleMusic music;
  std::unique_ptr<DibSurface> picture = LoadScreenPicture("title/title");
  const Rect screen{0, 0, GameScreen::kWidth, GameScreen::kHeight};
  ScopedObject<ImageObject> image(new ImageObject(picture.get(), &screen));
  SetConstantOpacity(image.get(), 0);
  g_window_root->Adopt(image.get());

  // A menu request in the fades counts as one in the wait does; the latest one decides.
  int32_t result = 1;
  try {
    Fade(image.get(), 0, 255, 17, false);
    image->SetDrawParams(nullptr, 1);  // fully shown: the plain copy
    try {
      WaitInput(0, kWaitClick);
    } catch (const ScriptException& request) {
      result = TitleResult(request);
    }
    Fade(image.get(), 255, 0, 17, false);
  } catch (const ScriptException& request) {
    result = TitleResult(request);
  }
  return result;
}

void EndingScreen() {
  std::unique_ptr<DibSurface> picture;
  ScopedObject<ImageObject> image(new ImageObject(nullptr, nullptr));
  g_window_root->Adopt(image.get());
  picture = LoadScreenPicture("title/end");
  image->SetSource(picture.get(), nullptr);

  Fade(image.get(), 0, 255, 16, false);
  WaitInputTimeout(0, kWaitClick);
  Fade(image.get(), 255, 0, 16, false);
  FadeOutMusic();
}
