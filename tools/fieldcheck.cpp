// Positive numeric fields of the settings dialogs; see fieldcheck.h.
#include "tools/fieldcheck.h"

#include <cmath>

#include "model/utils.h"

#include "views/numfield.h"

// Reads a dialog number and accepts it only inside the range, refocusing the field otherwise.
int Field_GetPositiveFloat(HWND dialog, int id, float* value, int isLength, float maximum)
{
    float v;
    if (!Edit_GetFloat(dialog, id, &v, isLength, 1))
        return 0;
    // Written as a negated comparison so that a NaN fails it too.
    if (!(v > 0.0f) || !std::isfinite(v) || v > maximum) {
        ErrorBeep(0, __FILE__, __LINE__);
        SetFocus(GetDlgItem(dialog, id));
        return 0;
    }
    *value = v;
    return 1;
}
