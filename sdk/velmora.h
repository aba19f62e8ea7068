// Everything a plug-in may call in the executable: the model records and the
// exported functions and globals, by the headers of the modules that own them.
#pragma once

#include "sdk/velmora_model.h"

#include "model/bloc.h"
#include "model/combinaison.h"
#include "model/extrema.h"
#include "model/facetdivide.h"
#include "model/facetedge.h"
#include "model/facetmerge.h"
#include "model/facetselect.h"
#include "model/imperial.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/modelview.h"
#include "model/numfield.h"
#include "model/object.h"
#include "model/objectdb.h"
#include "model/objselect.h"
#include "model/optimize.h"
#include "model/selection.h"
#include "model/sweep.h"
#include "model/undo.h"
#include "model/utils.h"
#include "model/variable.h"
#include "shell/commondialog.h"
#include "shell/main.h"
#include "views/draw.h"
#include "views/pov.h"

// The status bar of the main window (WM_USER + 1 with the part number in
// wParam and the text in lParam sets a part's text); the shell creates it.
extern "C" HWND hwndStatus;
