// The picture commands and the screen transitions: event pictures and characters composed
// into the work picture, the dissolve that shows a composition, the fades to black and white,
// the white flash and the ending fade. Every step of a transition is one frame.
#include "game/picture_commands.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "base/exception.h"
#include "draw/screen_objects.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/message_window.h"
#include "game/picture_loader.h"
#include "game/scene_records.h"
#include "game/screens.h"
#include "pixel/dib_surface.h"
#include "script/script_state.h"
#include "script/variables.h"
#include "shell/app_state.h"
#include "shell/frame_step.h"

namespace {

// PlainScene picks its fade by comparing with this exact value; any other colour fades to white.
constexpr uint32_t kOpaqueBlack = 0xFF000000;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;

// The character of a code at a position, or 0 past its end: a selector the code is too short
// to hold counts as none.
char At(std::string_view code, size_t index) { return index < code.size() ? code[index] : '\0'; }

// A selector of the code at [index, index + width): present and not all "0".
bool Selected(std::string_view code, size_t index, size_t width) {
  // A selector cut short counts as none: with "A01", index 3 and width 2 the code would need 5
  // characters. Width must not exceed 2, the length of the literal compared below.
  if (code.size() < index + width) return false;
  return code.substr(index, width) != std::string_view("00", width);
}

// Draws over what the work picture already holds, so callers must go from the back layer to the
// front. A missing picture is fatal here (allowMissing is 0), so DrawAt is not reached without
// one; each picture found is marked as seen.
void DrawPicture(const std::string& name, int32_t x, int32_t y) {
  std::unique_ptr<DibSurface> picture = LoadImage(g_sources.script, name, 0, 1, nullptr);
  DrawParams params;
  params.flags = kDrawPerPixelWeight;
  WorkPicture->DrawAt(x, y, picture.get(), nullptr, &params);
}

// The horizontal place of a character by its letter, on the right (CHR) or the left (CHL).
int32_t CharacterX(char letter, bool right) {
  struct Place {
    char letter;
    int32_t right, left;
  };
  static constexpr Place kPlaces[] = {{'A', 414, 17}, {'B', 409, 13}, {'C', 413, 16}, {'D', 462, 63},
                                      {'E', 432, 33}, {'J', 414, 0},  {'K', 417, 29}, {'L', 401, 11}};
  // The cast keeps bytes above 127 from reaching toupper as negative numbers, for which its
  // behaviour is undefined.
  const char upper = char(std::toupper(static_cast<unsigned char>(letter)));
  for (const Place& p : kPlaces)
    if (p.letter == upper) return right ? p.right : p.left;
  return 0;
}

void CopyWorkToScreen() {
  ScreenSurface->DrawAt(0, 0, WorkPicture, nullptr, nullptr);
  ScreenPicture->Invalidate(nullptr);
}

// Raises the object's opacity from 0 by step up to 255, one frame per value.
void RiseToOpaque(ImageObject* object, uint32_t step) {
  // The step must not be 0, or the loop would not end. Step 16 gives 0, 16 ... 240, 255, which is
  // 17 frames; step 2 gives 129. The clamp makes the last value exactly 255, which the exit test
  // relies on.
  for (uint32_t opacity = 0;; opacity = std::min<uint32_t>(opacity + step, 255)) {
    SetConstantOpacity(object, opacity);
    PumpFrame();
    if (opacity == 255) return;
  }
}

// A temporary picture of the work picture above the scene, not shown yet.
ImageObject* NewWorkPictureVeil() {
  // The opacity is set to 0 before the layer adopts the veil, so it cannot flash up opaque.
  // Callers hold the result in a ScopedObject, which ends it even when a frame throws.
  auto* veil = new ImageObject(WorkPicture, nullptr);
  SetConstantOpacity(veil, 0);
  ScreenLayers[0]->Adopt(veil);
  return veil;
}

CanvasObject* NewScreenCanvas(uint32_t color) {
  auto* canvas = new CanvasObject(GameScreen::kWidth, GameScreen::kHeight);
  canvas->FillRect(nullptr, color);
  return canvas;
}

// A missing argument becomes "", since strcasecmp and string_view must not be given null.
const char* Arg(const ScriptState* node, int index) {
  const char* text = node->ArgText(index);
  return text ? text : "";
}

// GRP BLACK and GRP WHITE.
void PlainScene(uint32_t color) {
  if (!TransitionsInstant()) {
    color == kOpaqueBlack ? FadeToBlack() : FadeToWhite();
    return;
  }
  FillScene(color);
  PumpFrame();
}

// BLACK and WHITE change the screen before returning. A picture name is only composed and marked
// pending, and CommitPicture shows it later. The picture record's mode tells the cases apart: 0
// black, 1 white, 2 an event picture and 3 a character.
void ExecuteGrp(const ScriptState* node) {
  const std::string_view name = Arg(node, 0);
  if (strcasecmp(Arg(node, 0), "BLACK") == 0) {
    PlainScene(kOpaqueBlack);
    g_scene_records[kPictureRecord].mode = 0;
    g_scene_records[kLeftCharacterRecord].mode = 0;
    return;
  }
  if (strcasecmp(Arg(node, 0), "WHITE") == 0) {
    PlainScene(kOpaqueWhite);
    g_scene_records[kPictureRecord].mode = 1;
    g_scene_records[kLeftCharacterRecord].mode = 0;
    return;
  }
  SetSceneRecord(g_scene_records[kPictureRecord], 2, name);
  g_scene_records[kLeftCharacterRecord].mode = 0;
  // Variants of one picture share their first three characters, so "G012000" and "g010030" enter
  // the seen list once, as whichever came first.
  const std::string_view family = name.substr(0, 3);
  const bool seen = std::any_of(SeenEventPictures.begin(), SeenEventPictures.end(), [&](const std::string& code) {
    return code.size() == family.size() && strncasecmp(code.data(), family.data(), family.size()) == 0;
  });
  if (!seen) SeenEventPictures.emplace_back(family);
  ComposeEventCG(name);
  PictureFlags |= kPicturePending;
}

void ExecuteFls(const ScriptState* node) {
  const int32_t count = VariableValue(Arg(node, 0), 0);
  ScopedObject<CanvasObject> flash(NewScreenCanvas(kOpaqueWhite));
  flash->Hide();
  g_window_root->Adopt(flash.get());
  // The last flash leaves the loop with the canvas still showing, so the scene turns white beneath
  // it. A count of 0 or less skips the flashes, but the scene still ends white.
  for (int32_t i = 0; i < count; ++i) {
    flash->Show();
    WaitInputTimeout(100, 0);
    if (i == count - 1) break;
    flash->Hide();
    WaitInputTimeout(100, 0);
  }
  PictureFlags |= kPlainScreen;
  FillScene(kOpaqueWhite);
  flash.reset();
  PumpFrame();
}

[[noreturn]] void ExecuteEnd() {
  ScopedObject<CanvasObject> curtain(NewScreenCanvas(kOpaqueBlack));
  SetConstantOpacity(curtain.get(), 0);
  ScreenLayers[kScreenLayerCount - 1]->Adopt(curtain.get());
  // 255 is a multiple of 5, so the 52nd and last step is fully opaque. The message window is
  // hidden only after that.
  for (uint32_t opacity = 0; opacity < 256; opacity += 5) {
    SetConstantOpacity(curtain.get(), opacity);
    PumpFrame();
  }
  g_message_window->Hide();
  MessageShown = 0;
  PumpFrame();
  WaitInputTimeout(3000, 0);
  EndingScreen();
  // Leaving by exception is what lets the function be noreturn; the curtain stays in place through
  // EndingScreen and goes as the stack unwinds.
  throw ScriptException{0};
}

}  // namespace

void ComposeEventCG(std::string_view code) {
  const std::string family(code.substr(0, 3));
  DrawPicture(family + "0000", 0, 0);
  // Each of the four digits after the family picks one overlay, named with the other digits at 0.
  // "G012030" draws "G010000", then "G012000" and "G010030".
  for (size_t i = 0; i < 4; ++i) {
    const char selector = At(code, 3 + i);
    if (selector == '\0' || selector == '0') continue;
    std::string overlay = family + "0000";
    overlay[family.size() + i] = selector;
    DrawPicture(overlay, 0, 0);
  }
}

// "A010203" draws "H010000" at 0, then "A000200" and "A000003" at the place of A. With "00" as the
// background the work picture is kept, which lets a CHL character join the one CHR drew.
void ComposeCharacter(std::string_view code, int32_t kind) {
  if (Selected(code, 1, 2)) DrawPicture("H" + std::string(code.substr(1, 2)) + "0000", 0, 0);
  const std::string letter(code.substr(0, 1));
  const int32_t x = CharacterX(At(code, 0), kind == 3);
  if (Selected(code, 3, 2)) DrawPicture(letter + "00" + std::string(code.substr(3, 2)) + "00", x, 0);
  if (Selected(code, 5, 2)) DrawPicture(letter + "0000" + std::string(code.substr(5, 2)), x, 0);
}

void FillScene(uint32_t color) {
  WorkPicture->FillRect(nullptr, color);
  // Clears the opacity that FadeToBlack has brought down to 0; without this the filled scene would
  // stay invisible.
  ScreenPicture->SetDrawParams(nullptr, 0);
  CopyWorkToScreen();
}

void FadeToBlack() {
  PictureFlags |= kPlainScreen;
  // Runs 255, 253 ... 1, 0 in 129 frames; the clamp turns the step below 1 into 0, so the exit
  // test is met.
  for (int32_t opacity = 255;; opacity = std::max(opacity - 2, 0)) {
    SetConstantOpacity(ScreenPicture, uint32_t(opacity));
    PumpFrame();
    if (opacity == 0) break;
  }
  FillScene(kOpaqueBlack);
  PumpFrame();
}

void FadeToWhite() {
  PictureFlags |= kPlainScreen;
  WorkPicture->FillRect(nullptr, kOpaqueWhite);
  {
    ScopedObject<ImageObject> veil(NewWorkPictureVeil());
    RiseToOpaque(veil.get(), 2);
  }
  // The veil is already gone, but no frame runs before this fill, so the old scene does not show
  // again.
  FillScene(kOpaqueWhite);
  PumpFrame();
}

void CommitPicture() {
  if (!(PictureFlags & kPicturePending)) return;
  if (TransitionsInstant()) {
    CopyWorkToScreen();
  } else {
    ScopedObject<ImageObject> veil(NewWorkPictureVeil());
    try {
      // After a plain screen the dissolve takes 129 frames, otherwise 17.
      RiseToOpaque(veil.get(), (PictureFlags & kPlainScreen) ? 2 : 16);
    } catch (const ScriptException&) {
      // A script exception during the dissolve still puts the finished composition on the screen
      // before it travels on.
      CopyWorkToScreen();
      throw;
    }
    CopyWorkToScreen();
    // The veil goes after the copy and before the next frame, so the change from veil to scene
    // cannot be seen.
    veil.reset();
  }
  PictureFlags = 0;
  PumpFrame();
}

ScriptState* ExecutePictureCommand(ScriptState* node) {
  switch (node->type) {
    case kNodeGrp: ExecuteGrp(node); break;
    case kNodeChr:
      SetSceneRecord(g_scene_records[kPictureRecord], 3, Arg(node, 0));
      g_scene_records[kLeftCharacterRecord].mode = 0;
      ComposeCharacter(Arg(node, 0), 3);
      PictureFlags |= kPicturePending;
      break;
    case kNodeChl:
      SetSceneRecord(g_scene_records[kLeftCharacterRecord], 1, Arg(node, 0));
      ComposeCharacter(Arg(node, 0), 4);
      PictureFlags |= kPicturePending;
      break;
    case kNodeFls: ExecuteFls(node); break;
    // Needs no break, as ExecuteEnd does not return.
    case kNodeEnd: ExecuteEnd();
    default: break;  // SED has no effect
  }
  return node->next_state();
}
