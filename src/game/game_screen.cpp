// The game screen's program-wide objects.
#include "game/game_screen.h"

WindowObject* g_window_root = nullptr;
DibSurface* g_system_picture = nullptr;

NodeObject* LayerRoot = nullptr;
NodeObject* ScreenLayers[kScreenLayerCount] = {};
ImageObject* ScreenPicture = nullptr;
DibSurface* ScreenSurface = nullptr;
DibSurface* WorkPicture = nullptr;
uint32_t PictureFlags = 0;
GameMessageWindow* g_message_window = nullptr;
