// The services the drawing window's mouse and feedback and the tool engine
// call in the modules above them; see toolwiring.h.
#include "shell/toolwiring.h"

#include "model/seltransform.h"

#include "views/drawservices.h"

#include "dimensions/cotation.h"
#include "tools/aidenum.h"
#include "tools/curve.h"
#include "tools/interactive.h"
#include "tools/objtools.h"
#include "tools/opdialogs.h"
#include "tools/scripts.h"

#include "shell/command.h"
#include "shell/plugin.h"
#include "shell/stroke.h"

namespace {

// Searches the plug-in records afresh at each call and keeps no pointer between calls; null means
// no record answers to PLUGIN_OP_ORIENT, so a caller has to test the result.
OrientMatProc FindOrientMat(void)
{
    const PluginRecord* r = PlugIn_FindOperation(PLUGIN_OP_ORIENT);
    // The casts convert without checking: the entry found must really have the signature of
    // OrientMatProc.
    return r ? reinterpret_cast<OrientMatProc>(reinterpret_cast<void*>(r->pEntry)) : nullptr;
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
    drawServices.startTool = Tool_StartDrawTool;
    // These three share one stroke and depend on order: erasing redraws the inverted pieces from
    // the stored points, so it must come before recognition, which frees them.
    drawServices.strokeAddPoint = Stroke_GestureAddPoint;
    drawServices.strokeErase = Stroke_GestureErase;
    drawServices.strokeRecognize = Stroke_GestureRecognize;
    toolServices.commandName = Command_GetName;
    Curve_Connect();
    // The finder itself is handed over, not its result, so the lookup need not happen here.
    Selection_SetOrientMatFinder(FindOrientMat);
    ObjectTools_SetOperationFinder(PlugIn_FindOperation);
    OpDialogs_Connect();
}
