// State of the drawing window shared by the projection and the painting.
#include "views/draw.h"

HWND hwndDraw = nullptr;
RECT rectDrawWin = {0, 0, 0, 0};
