// Settings dialogs of the modelling operations: each edits the values an
// operation reads, and stores every field as soon as OK has read it.
#pragma once

#include "platform/windows.h"

#ifdef __cplusplus
extern "C" {
#endif

// The layer-copy dialog's record.
typedef struct LayerCopyOptions {
    char szCaption[100];
    int bTranslate;
    float dX, dY, dZ;  // model units
    int bSelectAfter;
    int bCopyCotations;
} LayerCopyOptions;

// Dialog 316 "Copie dans un Calque", captioned with the record's text. 1 for
// OK, 2 for Cancel, 0 when the dialog is open already.
int Copie_EditOptions(LayerCopyOptions* options);

#ifdef __cplusplus
}
#endif
