// The plug-ins' headers declare what they call in the executable themselves,
// so that a plug-in sees only sdk/ and platform/: the model's functions and
// globals, and the interface's windows, dialogs, points of view, palettes,
// progress window and selection marks. Included here beside the owners'
// headers, a declaration that drifts from its owner's (another type, other
// parameters) is a conflicting declaration of a C name and fails the build.
// (The model's headers include sdk/velmora_model.h themselves, so each unit
// of the model checks its own module too.)
#include "skarnel/skarnel.h"

#include "model/bloc.h"
#include "model/camera.h"
#include "model/combinaison.h"
#include "model/extrema.h"
#include "model/facetmerge.h"
#include "model/facetselect.h"
#include "model/layerwin.h"
#include "model/metrics.h"
#include "model/object.h"
#include "model/safefile.h"
#include "model/selection.h"
#include "model/undo.h"
#include "model/utils.h"
#include "sdk/commandids.h"
#include "sdk/velmora.h"
#include "sdk/velmora_host.h"

#include "views/appwindow.h"
#include "views/cancel.h"
#include "views/commondialog.h"
#include "views/draw.h"
#include "views/numfield.h"
#include "views/pal.h"
#include "views/pov.h"
#include "views/selectiondraw.h"

static_assert(static_cast<UINT>(STATUS_SETTEXT) == XSB_SETTEXT, "plug-ins set status texts with the library's message");
static_assert(int(XCMD_HELP) == int(CMD_HELP) && int(XCMD_TOOLBARS_DIALOG) == int(CMD_TOOLBARS_DIALOG) &&
                  int(XCMD_CUSTOMIZE_DIALOG) == int(CMD_CUSTOMIZE_DIALOG),
              "the library posts the host's own command numbers");
