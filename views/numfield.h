// Numeric fields of dialogs and the number formatter: every value typed into
// a field is read through the expression evaluator, every value shown goes
// through FloatToString in the model's unit and display settings.
#pragma once

#include "platform/windows.h"

VEXTERN_C_BEGIN

// Reads control `id` of `dialog` (-1: the window itself) as a whole number
// clamped to [minimum, maximum]. 1 done; 0 on a bad text, after giving the
// control the focus and beeping when `focusOnError` is 1.
int Edit_GetInt(HWND dialog, int id, int* value, int minimum, int maximum, int focusOnError);
void Edit_SetInt(HWND dialog, int id, int value);
// Reads a value; `isLength` reads plain numbers in the display unit of
// lengths (inches when the display is imperial). 1 done (also when the text
// created a variable); 0 on a bad text as Edit_GetInt.
int Edit_GetFloat(HWND dialog, int id, float* value, int isLength, int focusOnError);
void Edit_SetFloat(HWND dialog, int id, float value, int isLength, int precision);
// The value as shown: `isLength` 1 formats a length in model units with the
// display settings; `precision` is the number of decimals, -1 automatic.
// The text lives in a static buffer overwritten by the next call.
char* FloatToString(float value, int isLength, int precision);

VEXTERN_C_END
