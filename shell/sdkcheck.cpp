// The plug-ins' headers declare the interface's windows, dialogs, points of
// view, palettes, progress window and selection marks themselves, so that a
// plug-in sees no folder above the model. Included here beside the owners'
// headers, a declaration that drifts from its owner's (another type, other
// parameters) is a conflicting declaration of a C name and fails the build.
#include "sdk/commandids.h"
#include "sdk/velmora.h"
#include "sdk/velmora_host.h"
#include "skarnel/skarnel.h"
#include "views/appwindow.h"
#include "views/cancel.h"
#include "views/commondialog.h"
#include "views/draw.h"
#include "model/layerwin.h"
#include "views/numfield.h"
#include "views/pal.h"
#include "views/pov.h"
#include "views/selectiondraw.h"

static_assert(static_cast<UINT>(STATUS_SETTEXT) == XSB_SETTEXT, "plug-ins set status texts with the library's message");
static_assert(int(XCMD_HELP) == int(CMD_HELP) && int(XCMD_TOOLBARS_DIALOG) == int(CMD_TOOLBARS_DIALOG) &&
                  int(XCMD_CUSTOMIZE_DIALOG) == int(CMD_CUSTOMIZE_DIALOG),
              "the library posts the host's own command numbers");
