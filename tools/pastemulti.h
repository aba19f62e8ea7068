// Multi-layer paste: when the clipboard's Bloc holds several layers, the user
// chooses where each of them goes (itself, the current layer, one new layer,
// a new layer each, or any unlocked layer) in dialog 324.
#pragma once

#include <stdint.h>

#include "platform/windows.h"

#include "model/bloc.h"

constexpr int PASTEMULTI_TAB_STOP = 70;  // dialog units of the list's destination column

// The map of the Bloc whose head (int32 count, then the layer numbers) is
// `blocHead`, one entry per source layer in increasing source order,
// allocated with AllocPtr2_ for the caller to free. The destination layers
// that did not exist are created, and every destination is registered for
// undo as one group. Null when the user cancelled or refused the undo.
BlocLayerMap* PasteMulti_AskLayerMap(const void* blocHead);
// A line of the list: source and destination, each " %03i name", cut to the
// column of the dialog's list, joined by a tab.
void PasteMulti_ItemText(HWND dialog, BlocLayerMap entry, char* text, int size);
