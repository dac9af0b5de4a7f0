// Stand-in for the backlog screen until it is built.
#include "game/backlog_screen.h"

void ShowBacklog() {}
