// Library entries: an entry made of the selection (or one per selected
// object), the object it stores renamed, names made unique among those
// listed, and the loaded entry inserted into the current layer with unit
// conversion, scale, rotation and optionally on every selected node. The
// work is done in the working layer (table slot 2) under a saved model
// context, so the user's layers are not touched.
#pragma once

#include <string>
#include <vector>

#include "tools/objlibfile.h"

extern int iLibSelectedOffset;  // the selected entry, kept while the panel is closed (0 none)
extern int bLibConvertUnits;    // an inserted entry is converted from its own unit
extern int bLibOnSelection;     // insert one copy on every selected node
extern float flLibScale[3];
extern float flLibRotation[3];  // degrees about X, Y, Z
extern int iLibPreviewDelay;    // ms: a live preview slower than this is stored as a picture

// The name `name` made unique among `names` (see the panel's list): when
// taken, the part before '#' gets '#' and one more than the largest number
// used after it, cut to 39 characters.
std::string ObjectBib_MakeUniqueName(const std::vector<std::string>& names, const std::string& name);
// Fills `entry` (freed first) with the selected geometry of the layer range
// under `name`: header, point of view, unit and the Bloc of one layer whose
// covering object bears the name. 1, or 0 when nothing is selected.
int ObjectBib_BuildEntry(LibraryEntry* entry, const char* name);
// Renames the covering object inside the entry's Bloc; the caller sets the
// header's name and writes the entry.
int ObjectBib_RenameEntry(LibraryEntry* entry, const char* name);
// Draws sLibEntry live into `rect` of `dc`: its own point of view, the
// working layer alone, fitted to the rectangle less 10 pixels. 1 drawn.
int ObjectBib_RenderPreview(HDC dc, const RECT* rect);
// The picture of the preview window's client area into the entry: flag,
// 16-bit header and bits. 1 taken.
int ObjectBib_CapturePreview(HWND preview, LibraryEntry* entry);
// Inserts sLibEntry into the current layer with the panel's settings; the
// insertion point is the last clicked point, or each selected node. 1 done.
int ObjectBib_InsertEntry(void);
