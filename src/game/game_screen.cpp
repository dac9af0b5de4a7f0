// The game screen: the program-wide objects everything visible hangs below, and one run's
// screen, built from nothing when a run starts and taken down with everything the run left in
// it on every way out of the run.
#include "game/game_screen.h"

#include "base/settings.h"
#include "draw/screen_objects.h"
#include "game/game_host.h"
#include "game/message_window.h"
#include "game/text_window.h"
#include "pixel/dib_surface.h"
#include "pixel/draw_params.h"

WindowObject* g_window_root = nullptr;
DibSurface* g_system_picture = nullptr;

NodeObject* LayerRoot = nullptr;
NodeObject* ScreenLayers[kScreenLayerCount] = {};
ImageObject* ScreenPicture = nullptr;
DibSurface* ScreenSurface = nullptr;
DibSurface* WorkPicture = nullptr;
uint32_t PictureFlags = 0;
GameMessageWindow* g_message_window = nullptr;

namespace {

DibSurface* NewBlackScreenSurface() {
  auto* surface = new DibSurface(32);
  surface->Create(GameScreen::kWidth, GameScreen::kHeight);
  surface->FillRect(nullptr, 0xFF000000);
  return surface;
}

}  // namespace

GameScreen::GameScreen() {
  LayerRoot = new NodeObject;
  g_window_root->Adopt(LayerRoot);
  for (NodeObject*& layer : ScreenLayers) {
    layer = new NodeObject;
    LayerRoot->Adopt(layer);
  }
  ScreenPicture = new ImageObject(nullptr, nullptr);
  ScreenLayers[0]->Adopt(ScreenPicture);
  ScreenSurface = NewBlackScreenSurface();
  ScreenPicture->SetSource(ScreenSurface, nullptr);
  WorkPicture = NewBlackScreenSurface();
  PictureFlags = kPlainScreen;

  g_message_window = new GameMessageWindow(800, 200, 24, 40, 44, 16);
  g_message_window->SetPosition(0.0f, 400.0f);
  g_message_window->text->SetFont(32, 3, g_game_settings.FontName);
  g_message_window->Hide();
  g_message_window->base_delay = 10;
  ScreenLayers[kScreenLayerCount - 1]->Adopt(g_message_window);
  ApplyMessageWindowColor(g_game_settings);
}

GameScreen::~GameScreen() {
  if (g_message_window) g_message_window->Destroy();
  g_message_window = nullptr;
  delete WorkPicture;
  WorkPicture = nullptr;
  if (ScreenPicture) {
    ScreenPicture->SetSource(nullptr, nullptr);
    ScreenPicture->Destroy();
  }
  ScreenPicture = nullptr;
  delete ScreenSurface;
  ScreenSurface = nullptr;
  // Whatever the commands left in the layers goes with them.
  if (LayerRoot) LayerRoot->Destroy();
  LayerRoot = nullptr;
  for (NodeObject*& layer : ScreenLayers) layer = nullptr;
}

void SetConstantOpacity(ImageNode* node, uint32_t opacity) {
  DrawParams params;
  params.flags = kDrawOpacity;
  params.opacity = opacity;
  node->SetDrawParams(&params, 1);
}
