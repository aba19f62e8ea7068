// A dialog field that must hold a number above zero (a length, a step, a
// tension): anything else would make the operation loop without end or
// divide by nothing, so it is refused like a text that does not read.
#pragma once

#include "platform/windows.h"

// Reads control `id` of `dialog` through Edit_GetFloat; 1 with *value set
// when the number is finite, above 0 and at most `maximum`; else 0 after a
// beep with the focus on the field, *value unchanged.
int Field_GetPositiveFloat(HWND dialog, int id, float* value, int isLength, float maximum);
