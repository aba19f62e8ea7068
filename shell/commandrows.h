// The command table as the key bindings, gestures and environments see it:
// rows in table order, their classes, and the stock button rows. Read from
// the tables the shell handed to the user-interface library at start-up.
#pragma once

#include <stdint.h>

#include "skarnel/skarnel.h"

// One command record, 184 bytes, the layout the library reads.
struct CommandRow {
    int32_t id;
    int32_t cls;  // 100: internal, never bound to a key
    char name[60];
    char label[60];
    int32_t modes[10];
    int32_t key, shift, ctrl, alt;
};
static_assert(sizeof(CommandRow) == kFuncRecordSize);

// One command class, 36 bytes.
struct CommandClass {
    int32_t id;
    char name[32];
};
static_assert(sizeof(CommandClass) == 36);

inline constexpr int kInternalCommandClass = 100;

namespace cmdrows {

inline int count() { return pCtrl && pCtrl->commands ? pCtrl->commandCount : 0; }
inline const CommandRow* row(int i) { return static_cast<const CommandRow*>(pCtrl->commands) + i; }
// First row with this command id, or -1.
inline int find(int id) {
    for (int i = 0, n = count(); i < n; ++i)
        if (row(i)->id == id) return i;
    return -1;
}
inline int classCount() { return pCtrl && pCtrl->classes ? pCtrl->classCount : 0; }
inline const CommandClass* commandClass(int i) { return static_cast<const CommandClass*>(pCtrl->classes) + i; }
// Name of the first class with this id, or "".
inline const char* className(int id) {
    for (int i = 0, n = classCount(); i < n; ++i)
        if (commandClass(i)->id == id) return commandClass(i)->name;
    return "";
}
inline int stockCount() { return pCtrl && pCtrl->buttonRows ? pCtrl->buttonRowCount : 0; }
inline const XButtonInfo* stock(int i) { return pCtrl->buttonRows + i; }
inline HBITMAP buttonBitmap() { return pCtrl ? pCtrl->buttonBitmap : nullptr; }

}  // namespace cmdrows
