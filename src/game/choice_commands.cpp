// The choice panel of SEL, the turn card and route selection of SSL, and SFS.
#include "game/choice_commands.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include "base/input.h"
#include "base/settings.h"
#include "draw/screen_objects.h"
#include "game/game_host.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/message_window.h"
#include "game/picture_commands.h"
#include "game/picture_loader.h"
#include "game/text_cells.h"
#include "game/text_window.h"
#include "pixel/dib_surface.h"
#include "pixel/font.h"
#include "platform/menu.h"
#include "platform/sjis.h"
#include "resources/resource_ids.h"
#include "scene/hover_tracker.h"
#include "script/script_error.h"
#include "script/script_state.h"
#include "script/variables.h"
#include "shell/app_state.h"
#include "shell/frame_step.h"

namespace {

constexpr int32_t kScreenWidth = 800;
constexpr int32_t kTopLayer = kScreenLayerCount - 1;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kOpaqueBlack = 0xFF000000;
constexpr uint32_t kHalfOpacity = 128;
constexpr uint32_t kWaitFlags = kWaitClick | kWaitSkip;

// The SYSTEM picture holds a panel for one, two and three choices.
constexpr size_t kMaxChoices = 3;
constexpr Rect kPanelRects[kMaxChoices] = {{72, 240, 656, 280}, {72, 240, 656, 322}, {72, 240, 656, 364}};
constexpr float kPanelX = 108, kPanelY = 148;
constexpr int32_t kChoiceWindowX = 40, kChoiceWindowY = 152;
constexpr int32_t kChoiceWindowWidth = 720, kChoiceWindowHeight = 126;
constexpr int32_t kChoiceFontSize = 32;
constexpr int32_t kChoiceRowStep = 42;
constexpr int32_t kPixelsPerByte = 16;
// Any longer text only puts more beyond the panel's edges; the bound keeps the arithmetic in
// range for any length.
constexpr size_t kLongestChoiceBytes = INT32_MAX / 64;
// Texts narrower than this are picked over the fixed band.
constexpr int32_t kNarrowChoice = 416;
constexpr int32_t kBandLeft = 192, kBandRight = 608;
constexpr int32_t kHitTop = 148, kHitHeight = 40;

constexpr int32_t kFadeStep = 15;
constexpr uint32_t kTurnShownMs = 2000, kTurnGoneMs = 500;
constexpr int32_t kTurnLabelY = 284, kTurnLabelHeight = 32;

struct TurnButton {
  const char* normal;
  const char* hovered;
  float x, y;
  Rect hit;
  int32_t branch;
};

enum TurnButtonIndex : int8_t { kA, kB, kC, kD, kAB, kCD, kNone = -1 };
constexpr TurnButton kTurnButtons[] = {
    {"select/SEL_A_0", "select/SEL_A_1", 36, 197, {36, 197, 206, 497}, 1},
    {"select/SEL_B_0", "select/SEL_B_1", 222, 197, {222, 197, 392, 497}, 2},
    {"select/SEL_C_0", "select/SEL_C_1", 408, 197, {408, 197, 578, 497}, 3},
    {"select/SEL_D_0", "select/SEL_D_1", 594, 197, {594, 197, 764, 497}, 4},
    {"select/SEL_AB_0", "select/SEL_AB_1", 36, 197, {36, 197, 392, 497}, 5},
    {"select/SEL_CD_0", "select/SEL_CD_1", 408, 197, {408, 197, 764, 497}, 6},
};
constexpr size_t kMaxTurnButtons = 4;
// Left to right, by (A010 or B010 set) * 2 + (C010 or D010 set).
constexpr int8_t kTurnButtonSets[4][kMaxTurnButtons] = {
    {kA, kB, kC, kD},
    {kA, kB, kCD, kNone},
    {kAB, kC, kD, kNone},
    {kAB, kCD, kNone, kNone},
};

void EnableSaveItem(bool enable) {
  plat::EnableMenuItem(g_main_menu, res::kCommandSave, enable ? plat::kMfEnabled : plat::kMfGrayed);
}

void SetOpacity(ImageNode* node, uint32_t opacity) {
  DrawParams params = node->draw_params();
  params.opacity = opacity;
  node->SetDrawParams(&params, 1);
}

// Per-pixel alpha under a constant opacity.
void SetFadingParams(ImageNode* node, uint32_t opacity) {
  DrawParams params;
  params.flags = kDrawPerPixelWeight | kDrawOpacity;
  params.opacity = opacity;
  node->SetDrawParams(&params, 1);
}

// Under TextSkip2 a choice or the turn screen stops skipping, or else auto mode, and dims
// that button of the message window.
void EndSkipAndAuto() {
  if (!g_game_settings.TextSkip2) return;
  if (SkipMode != 0) {
    SkipMode = 0;
    SetOpacity(g_message_window->buttons[kSkipButton], kHalfOpacity);
  } else if (AutoMode != 0) {
    AutoMode = 0;
    SetOpacity(g_message_window->buttons[kAutoButton], kHalfOpacity);
  }
}

[[noreturn]] void LabelNotFound(int32_t line, const char* label) {
  ThrowScriptError2(line, "%s[%s]", SJIS(u8"ラベルが見つかりません。"), label);
}

// Clears the choice's text rectangle and writes the text again in the colour.
void DrawChoice(TextWindow* window, const ChoiceRow& row, const char* text, uint32_t color) {
  const Rect area{row.x, row.y, row.x + row.width, row.y + kChoiceFontSize};
  window->FillRect(&area, 0);
  window->SetCursor(row.x, row.y);
  std::vector<TextCell> cells(kTextCellCapacity);
  TextToCells(cells, text);
  window->Begin(color, 0, cells.data(), nullptr, 0);
  ReleaseCells(cells);
  window->Invalidate(&area);
}

// Runs frames until a left click lands on one of the rectangles, the one under the pointer lit
// (light(i, true)) and put back (light(i, false)) as the pointer moves. Returns its index.
template <class Light>
int32_t PickWithMouse(const Rect* hits, int32_t count, Light&& light) {
  HoverTracker tracker;
  int32_t hovered = -1;
  for (;;) {
    PumpFrame();
    const int32_t i = tracker.Update(hits, count, g_input.mouse_x, g_input.mouse_y, nullptr);
    if (i != hovered) {
      if (hovered != -1) light(hovered, false);
      if (i != -1) light(i, true);
      hovered = i;
    }
    if (hovered != -1 && (g_input.pressed & kInputMouseLeft)) return hovered;
  }
}

ScriptState* RunChoices(ScriptState* node) {
  std::vector<ScriptState*> choices;
  for (ScriptState* s = node; s && s->type == kNodeSel && choices.size() <= kMaxChoices; s = s->next_state())
    choices.push_back(s);
  if (choices.size() > kMaxChoices)
    ThrowScriptError2(node->line, "%s", SJIS(u8"SEL: 選択肢は３つまでにしてください。"));
  const int32_t count = int32_t(choices.size());

  EndSkipAndAuto();
  g_message_window->Show();
  CommitPicture();
  EnableSaveItem(true);

  ScopedObject<ImageObject> panel(new ImageObject(g_system_picture, &kPanelRects[count - 1]));
  SetFadingParams(panel.get(), kHalfOpacity);
  panel->SetPosition(kPanelX, kPanelY);
  ScreenLayers[kTopLayer]->Adopt(panel.get());

  ScopedObject<TextWindow> text(new TextWindow(kChoiceWindowWidth, kChoiceWindowHeight));
  text->SetPosition(float(kChoiceWindowX), float(kChoiceWindowY));
  text->SetFont(kChoiceFontSize, 0, SJIS(u8"ＭＳ 明朝"));
  // A choice keeps to its row: the layout never breaks the line, and the canvas cuts off
  // what a text wider than the panel puts beyond its edges.
  text->layout().box.right = INT32_MAX;
  ScreenLayers[kTopLayer]->Adopt(text.get());

  std::array<ChoiceRow, kMaxChoices> rows;
  std::array<Rect, kMaxChoices> hits;
  for (int32_t i = 0; i < count; ++i) {
    const char* choice = choices[i]->ArgText(1);
    rows[i] = LayoutChoice(std::string_view(choice).size(), i);
    hits[i] = rows[i].hit;
    DrawChoice(text.get(), rows[i], choice, kWhite);
  }

  const int32_t picked = PickWithMouse(hits.data(), count, [&](int32_t i, bool lit) {
    DrawChoice(text.get(), rows[i], choices[i]->ArgText(1), lit ? kRed : kWhite);
  });

  text.reset();
  panel.reset();
  EnableSaveItem(false);
  const char* label = choices[picked]->ArgText(0);
  ScriptState* target = node->group()->FindLabel(label);
  if (!target) LabelNotFound(node->line, label);
  return target;
}

// However the turn screen ends, the scene picture is back, black, for what follows.
struct BlackSceneOnExit {
  BlackSceneOnExit() = default;
  BlackSceneOnExit(const BlackSceneOnExit&) = delete;
  BlackSceneOnExit& operator=(const BlackSceneOnExit&) = delete;
  ~BlackSceneOnExit() {
    ScreenSurface->FillRect(nullptr, kOpaqueBlack);
    ScreenPicture->Invalidate(nullptr);
    ScreenPicture->Show();
  }
};

std::unique_ptr<DibSurface> LoadScenePicture(const char* name) {
  return LoadImage(g_sources.script, name, 0, 1, nullptr);
}

void ShowTurnCard(int32_t turn) {
  std::unique_ptr<DibSurface> picture = LoadScenePicture("turnbg");
  ScopedObject<ImageObject> background(new ImageObject(picture.get(), nullptr));
  SetFadingParams(background.get(), 0);
  g_window_root->Adopt(background.get());

  const std::string text = TurnLabel(turn);
  const int32_t width = int32_t(text.size()) * kPixelsPerByte;
  Font font;
  font.Init(SJIS(u8"ＭＳ 明朝"), -kTurnLabelHeight);
  ScopedObject<CanvasObject> label(new CanvasObject(width, kTurnLabelHeight));
  label->SetPosition(float((kScreenWidth - width) / 2), float(kTurnLabelY));
  label->FillRect(nullptr, 0);
  SetFadingParams(label.get(), 0);
  label->SetFont(&font);
  label->SetTextAntialias(1);
  g_window_root->Adopt(label.get());
  label->DrawTextColor(0, 0, nullptr, text.c_str(), kWhite);
  label->Invalidate(nullptr);

  auto show = [&](int32_t opacity) {
    SetOpacity(background.get(), uint32_t(opacity));
    SetOpacity(label.get(), uint32_t(opacity));
    PumpFrame();
  };
  for (int32_t opacity = 0; opacity <= 255; opacity += kFadeStep) show(opacity);
  WaitInputTimeout(kTurnShownMs, kWaitFlags);
  for (int32_t opacity = 255; opacity >= 0; opacity -= kFadeStep) show(opacity);
  WaitInputTimeout(kTurnGoneMs, kWaitFlags);
}

struct ShownButton {
  const TurnButton* button = nullptr;
  std::unique_ptr<DibSurface> normal, hovered;
  ScopedObject<ImageObject> object;  // destroyed before the pictures it shows
};

// The route buttons for the four variables; returns the branch number picked.
int32_t RunSelection() {
  std::unique_ptr<DibSurface> picture = LoadScenePicture("select/selbg");
  ScopedObject<ImageObject> background(new ImageObject(picture.get(), nullptr));
  g_window_root->Adopt(background.get());

  const bool ab = VariableValue("A010", 0) != 0 || VariableValue("B010", 0) != 0;
  const bool cd = VariableValue("C010", 0) != 0 || VariableValue("D010", 0) != 0;
  const int8_t* set = kTurnButtonSets[(ab ? 2 : 0) + (cd ? 1 : 0)];
  std::array<ShownButton, kMaxTurnButtons> shown;
  std::array<Rect, kMaxTurnButtons> hits;
  int32_t count = 0;
  for (; count < int32_t(kMaxTurnButtons) && set[count] != kNone; ++count) {
    const size_t i = size_t(count);
    ShownButton& b = shown[i];
    b.button = &kTurnButtons[set[i]];
    b.normal = LoadScenePicture(b.button->normal);
    b.hovered = LoadScenePicture(b.button->hovered);
    b.object.reset(new ImageObject(b.normal.get(), nullptr));
    b.object->SetPosition(b.button->x, b.button->y);
    g_window_root->Adopt(b.object.get());
    hits[i] = b.button->hit;
  }

  const int32_t picked = PickWithMouse(hits.data(), count, [&](int32_t i, bool lit) {
    shown[i].object->SetSource((lit ? shown[i].hovered : shown[i].normal).get(), nullptr);
  });
  return shown[picked].button->branch;
}

ScriptState* RunTurnScreen(ScriptState* node) {
  EnableSaveItem(true);
  EndSkipAndAuto();
  g_message_window->Hide();
  MessageShown = 0;
  FadeToBlack();
  ScreenPicture->Hide();
  int32_t branch = 0;
  {
    BlackSceneOnExit restore;
    ShowTurnCard(VariableValue("TURN", 0));
    branch = RunSelection();
  }
  EnableSaveItem(false);
  return node->group()->SelectBranch(branch);
}

}  // namespace

ChoiceRow LayoutChoice(size_t text_bytes, int32_t index) {
  const int64_t bytes = int64_t(std::min<size_t>(text_bytes, kLongestChoiceBytes));
  ChoiceRow row;
  row.width = int32_t(bytes * kPixelsPerByte);
  row.x = (kChoiceWindowWidth - row.width) / 2;
  row.y = kChoiceRowStep * index;
  if (row.width < kNarrowChoice) {
    row.hit.left = kBandLeft;
    row.hit.right = kBandRight;
  } else {
    row.hit.left = std::max(row.x + kChoiceWindowX, 0);
    row.hit.right = std::min(row.x + kChoiceWindowX + row.width, kScreenWidth);
  }
  row.hit.top = kHitTop + row.y;
  row.hit.bottom = kHitTop + kHitHeight + row.y;
  return row;
}

std::string TurnLabel(int32_t turn) {
  // The next turn's number in 64 bits, so that the largest turn value still counts on.
  char text[32];
  std::snprintf(text, sizeof text, "%s%2lld", SJIS(u8"ターン"), static_cast<long long>(turn) + 1);
  return text;
}

ScriptState* ExecuteChoiceCommand(ScriptState* node) {
  if (node->type == kNodeSel) return RunChoices(node);
  if (node->type == kNodeSsl) return RunTurnScreen(node);
  // SFS: the host's group keeps the names.
  static_cast<GameScriptStateGroup*>(node->group())->AddSfsName(node->ArgText(0));
  return node->next_state();
}
