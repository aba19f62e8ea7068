// The plug-ins' headers declare the interface's windows, dialogs, points of
// view, palettes, progress window and selection marks themselves, so that a
// plug-in sees no folder above the model. Included here beside the owners'
// headers, a declaration that drifts from its owner's (another type, other
// parameters) is a conflicting declaration of a C name and fails the build.
#include "sdk/velmora.h"
#include "sdk/velmora_host.h"
#include "views/appwindow.h"
#include "views/cancel.h"
#include "views/commondialog.h"
#include "views/draw.h"
#include "model/layerwin.h"
#include "views/numfield.h"
#include "views/pal.h"
#include "views/pov.h"
#include "views/selectiondraw.h"
