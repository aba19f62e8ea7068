// Services of the executable and of the user-interface library that a plug-in
// uses beside the model: the progress window, the palettes and the drawing
// window's rectangle, the layer window, and the library's palettes.
#pragma once

#include "model/layerwin.h"
#include "views/cancel.h"
#include "skarnel/skarnel.h"
#include "views/draw.h"
#include "views/pal.h"
