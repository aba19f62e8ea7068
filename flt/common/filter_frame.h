// What both file filters share: the record table handed to the host through
// MainEntryPoint (after the library has attached), the per-read choice of the
// "Chargement des objets" dialog, and progress polling.
#pragma once

#include <stdint.h>

#include "platform/windows.h"

#include "sdk/plugin.h"
#include "sdk/plugin_entry.h"

// Choice of dialog 113 for the read in progress.
enum {
    FILTER_LOAD_NOT_ASKED = 0,
    FILTER_LOAD_SKIP = 1000,       // objects are checked but not added
    FILTER_LOAD_FLAT = 1001,       // added without the hierarchy
    FILTER_LOAD_HIERARCHY = 1002,  // added with the hierarchy
    FILTER_DLG_OBJECT_LOAD = 113
};

// One row of a filter's record table.
struct FilterRecord {
    const char* entry;
    const char* description;
    const char* extension;
    int32_t kind;
};

// Each filter defines its table, readers and recognisers in matching order.
extern const FilterRecord kFilterRecords[];
extern const int kFilterRecordCount;

extern "C" {
// The read's choice; every reader sets it to FILTER_LOAD_NOT_ASKED when it starts.
extern int iObjectLoadMode;

INT_PTR Filter_ObjectLoadDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
}

// Shows dialog 113 when the read has not asked yet; returns the choice
// (FILTER_LOAD_FLAT when the dialog cannot be shown).
int Filter_AskObjectLoadMode();
