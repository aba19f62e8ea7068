// Velmora's platform layer in one include: windows and messages, drawing,
// controls, dialogs, menus and resources, services and OpenGL contexts.
#pragma once

#include "platform/winctrl.h"
#include "platform/wingdi.h"
#include "platform/wingl.h"
#include "platform/winsvc.h"
#include "platform/wintypes.h"
#include "platform/winuser.h"
