// The one-value dialog: asks for a text, a whole number, a float or a yes/no.
#pragma once

#include "platform/windows.h"

VEXTERN_C_BEGIN
enum {
    STDDLG_TEXT = 0,   // value: char buffer of limit + 1 bytes
    STDDLG_INT = 1,    // value: int, whole, within [min, max]
    STDDLG_FLOAT = 2,  // value: float, within [min, max]
    STDDLG_BOOL = 3,   // value: int 0 or 1
};

// `control` is put under the cursor unless -1; caption and label may be null.
// IDOK (value stored) or IDCANCEL (value untouched).
int StdDlg_EditValue(int control, const char* caption, const char* label, int type, void* value, int limit, float min,
                     float max);
VEXTERN_C_END
