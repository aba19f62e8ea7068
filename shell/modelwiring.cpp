// The hooks through which model operations reach the windows, the document
// and the progress window; see modelwiring.h.
#include "shell/modelwiring.h"

#include "skarnel/dialogbar.h"
#include "skarnel/skarnel.h"

#include "model/hooks.h"

#include "views/appwindow.h"
#include "views/cancel.h"
#include "views/draw.h"
#include "views/linestyle.h"
#include "views/mouse.h"
#include "views/nodemarks.h"
#include "views/render/cull.h"
#include "views/render/opengl.h"
#include "views/selectiondraw.h"
#include "views/stamp.h"
#include "views/stddlg.h"

#include "shell/accelerator.h"
#include "shell/command.h"
#include "shell/layerbar.h"

// Fills the table of callbacks that model operations use to reach windows, the status bar, drawing
// helpers and the progress window, so the model calls through the table instead of naming shell or
// view functions. Some entries are the target functions themselves; the others are small lambdas
// that fix an argument, add a check or read a global. Those lambdas read the globals when called,
// not here, so a window created or replaced after this runs is still found.
void Init_ConnectModel(void)
{
    // A reference, so the assignments below land in the shared table; a copy would be lost on
    // return.
    ModelHooks& h = Model_Hooks();
    h.drawWindow = [] { return hwndDraw; };
    // Hands out the address of the live rectangle, so a kept pointer sees later changes.
    h.drawRect = []() -> const RECT* { return &rectDrawWin; };
    h.mainWindow = [] { return hwndMain; };
    h.stampBar = [] { return hwndBarStamp; };
    h.statusText = [](int pane, const char* text) {
        // Without a status bar the text is dropped.
        if (hwndStatus)
            SendMessage(hwndStatus, XSB_SETTEXT, pane, reinterpret_cast<LPARAM>(text));
    };
    h.refreshOverview = [](BOOL erase) -> int {
        // A hidden overview is not invalidated, and 0 tells the caller so.
        if (!XDialog_IsVisible(hwndBarStamp))
            return 0;
        HWND stamp = GetDlgItem(hwndBarStamp, STAMP_CONTROL_ID);  // the overview inside its bar
        // Falls back to the whole bar, because InvalidateRect with a null window would repaint
        // every window on the screen.
        InvalidateRect(stamp ? stamp : hwndBarStamp, nullptr, erase);
        return 1;
    };
    h.redrawToolbars = XToolBar_AllRedraw;
    h.darkBackground = Cursor_BackgroundIsDark;
    h.dropDisplayList = OpenGL_DeleteList;
    h.commandName = Command_GetName;
    h.translateKeys = [](MSG* msg) { Accelerator_TranslateMessage(hwndMain, msg); };
    h.productName = []() -> const char* { return szProductName; };
    h.drawSegment = Vector_DrawOne;
    h.drawSegmentBetween = Vector_DrawBetweenNodes;
    h.repostCursor = Draw_RepostCursor;
    h.removeHiddenFacets = OptimizeView_RemoveHiddenFacets;
    // 0 realigns the tiles without packing them in number order.
    h.layersRenumbered = [] { Layer_Realign(0); };
    h.editValue = StdDlg_EditValue;
    h.progressOpen = CreateCancel;
    h.progressText = SetCancelText;
    h.progressPos = [](int percent) { SetCancelPos(percent); };
    h.progressCancelled = GetCancel;
    h.progressClose = [] { DestroyCancel(); };

    h.drawSelection = [] { Selection_Draw(nullptr); };
    h.drawNodeMark = Node_DrawMark;
    h.invertNodeMarks = Selection_InvertNodeMarks;
    h.chooseRingDirection = Selection_ChooseRingDirection;
    h.messageBox = MessageBox;
}
