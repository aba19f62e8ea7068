// The command table as the key bindings, gestures and environments walk it:
// rows in table order, their classes, and the stock button rows.
#pragma once

#include "shell/command.h"
#include "shell/init.h"

namespace cmdrows {

inline int count() { return NB_FUNC; }
inline const Func* row(int i) { return &aFunc[i]; }
// First row with this command id, or -1.
inline int find(int id)
{
    int row = -1;
    return Command_FindRecord(id, &row) ? row : -1;
}
inline int classCount() { return NB_FUNC_CLASS; }
inline const FuncClass* commandClass(int i) { return &aFuncClass[i]; }
// Name of the first class with this id, or "".
inline const char* className(int id)
{
    for (const FuncClass& c : aFuncClass)
        if (c.id == id)
            return c.szName;
    return "";
}
inline int stockCount() { return NB_TOOL_BUTTON; }
inline const XButtonInfo* stock(int i) { return &aToolButton[i]; }
inline HBITMAP buttonBitmap() { return hbmpToolButtons; }

}  // namespace cmdrows
