// The services the drawing window's mouse and feedback and the tool engine
// call in the modules above them; see toolwiring.h.
#include "shell/toolwiring.h"

#include "dimensions/cotation.h"
#include "shell/command.h"
#include "shell/stroke.h"
#include "tools/aidenum.h"
#include "tools/interactive.h"
#include "views/drawservices.h"

namespace {

// The gesture being drawn with Alt held in the drawing window.
Stroke strokeGesture = {0, nullptr, nullptr};

void GestureAddPoint(HWND window, int x, int y)
{
    Stroke_AddPoint(window, &strokeGesture, x, y);
}

void GestureErase(HWND window)
{
    Stroke_Draw(window, &strokeGesture, 0);
}

// The command the gesture stands for, 0 for none; the stroke is emptied.
int GestureRecognize(void)
{
    Stroke_CalculDirections(&strokeGesture);
    const int row = Stroke_Recognize(&strokeGesture);
    Stroke_Free(&strokeGesture);
    return row >= 0 && row < NB_FUNC ? aFunc[row].id : 0;
}

}  // namespace

void Init_ConnectTools(void)
{
    drawServices.numericVisible = AideNum_IsVisible;
    drawServices.numericUpdate = AideNum_UpdateFields;
    drawServices.cotationIsVisible = Cotation_IsVisible;
    drawServices.cotationScreenFrame = Cotation_GetScreenFrame;
    drawServices.cotationIsSelected = Cotation_IsSelected;
    drawServices.cotationAddToSelection = Cotation_AddToSelection;
    drawServices.commandIsAllowed = Command_IsAllowed;
    drawServices.strokeAddPoint = Stroke_GestureAddPoint;
    drawServices.strokeErase = Stroke_GestureErase;
    drawServices.strokeRecognize = Stroke_GestureRecognize;
    toolServices.commandName = Command_GetName;
}
