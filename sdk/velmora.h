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
#include "model/imperial.h"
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
#include "model/variable.h"
#include "views/pov.h"
