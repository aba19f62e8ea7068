// The hooks through which model operations reach the windows, the document
// and the progress window; see modelwiring.h.
#include "shell/modelwiring.h"

#include "model/hooks.h"
#include "views/cancel.h"
#include "views/appwindow.h"
#include "views/draw.h"
#include "views/opengl.h"
#include "views/stamp.h"

void Init_ConnectModel(void)
{
    ModelHooks& h = Model_Hooks();
    h.drawWindow = [] { return hwndDraw; };
    h.drawRect = []() -> const RECT* { return &rectDrawWin; };
    h.mainWindow = [] { return hwndMain; };
    h.statusBar = [] { return hwndStatus; };
    h.stampBar = [] { return hwndBarStamp; };
    h.dropDisplayList = OpenGL_DeleteList;
    h.progressOpen = CreateCancel;
    h.progressText = SetCancelText;
    h.progressPos = [](int percent) { SetCancelPos(percent); };
    h.progressCancelled = GetCancel;
    h.progressClose = [] { DestroyCancel(); };
}
