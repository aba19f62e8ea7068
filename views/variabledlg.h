// Dialog "Edition des Variables" over the variable table (model/variable.h).
#pragma once

#include "platform/windows.h"

enum : int { DLG_VARIABLES = 313 };
enum : int {
    IDC_VAR_LIST = 300,
    IDC_VAR_NAME = 301,
    IDC_VAR_VALUE = 302,
    IDC_VAR_SYSTEM = 303,
    IDC_VAR_MODEL = 304,
    IDC_VAR_ADD = 305,
    IDC_VAR_REPLACE = 306,
    IDC_VAR_DELETE = 307
};

// 1 OK, 2 Cancel (the table as it was).
int Variable_EditDialog(void);

// Fills a variables popup menu (ids from VAR_MENU_FIRST_ID): the names, or
// with Ctrl alone held the distinct values.
void Variable_FillMenu(HMENU menu);
