// The object library panel: the "Biblio." page of the object bar. It lists
// the current library's entries, switches, creates and opens libraries,
// makes, renames, deletes and searches entries, and inserts the selected
// one by button, double click or by dragging its preview into the drawing
// window.
#pragma once

#include <string>
#include <vector>

#include "platform/windows.h"

enum {
    OBJLIB_DIALOG = 354,
    OBJLIB_MENU = 630,
    IDC_LIB_NAME_FIELD = 1039,
    IDC_LIB_LIBRARY = 1026,
    IDC_LIB_ENTRY_FROM_SELECTION = 1079,
    IDC_LIB_LIST = 1080,
    IDC_LIB_CREATE_LIBRARY = 1081,
    IDC_LIB_EXTRACT = 1082,
    IDC_LIB_OPEN_LIBRARY = 1083,
    IDC_LIB_DELETE = 1084,
    IDC_LIB_CANCEL = 1085,
    IDC_LIB_OK = 1086,
    IDC_LIB_PREVIEW = 1078,
    IDC_LIB_CONVERT = 1173,
    IDC_LIB_ON_SELECTION = 1174,
    IDC_LIB_SCALE_X = 1176,
    IDC_LIB_ROTATION_X = 1179,
    IDC_LIB_CORNER = 1200,
    IDC_LIB_CORNER_FIELD = 1201,
    IDC_LIB_RENAME = 1449,
    IDC_LIB_SEARCH = 1450,
    IDC_LIB_DELETE_IMAGES = 1451,
    IDC_LIB_CREATE_IMAGES = 1452,
    IDC_LIB_SEARCH_ALL = 1453,
    IDC_LIB_CHANGE_VIEW = 1454,
    IDC_LIB_ENTRIES_FROM_OBJECTS = 1455,
};

extern HWND hwndObjectLibrary;
extern int iLibEditCommand;

INT_PTR CALLBACK ObjectBib_DlgProc(HWND panel, UINT msg, WPARAM wParam, LPARAM lParam);
// 1 after the user chose a file (or cancelled); 0 when a new one could not be written.
int ObjectBib_CreateOrOpenLibrary(HWND panel, int create);
int ObjectBib_ReadFields(HWND panel);
void ObjectBib_FillList(HWND panel);
void ObjectBib_ShowLibraryName(HWND panel);
void ObjectBib_BeginEdit(HWND panel, int command);
void ObjectBib_EndEdit(HWND panel, int ok);
// Deletes the item's entry from the file and lowers the later items' offsets.
void ObjectBib_RemoveListedEntry(HWND panel, int item, int entrySize);
// Makes an entry of the selection under `name`, appends, lists and selects it.
int ObjectBib_CreateEntry(HWND panel, const char* name);
void ObjectBib_CreateEntriesFromObjects(HWND panel);
void ObjectBib_DeleteAllImages(HWND panel);
// Shows every entry in turn, so that the slow ones store their picture, then
// the one selected before again.
void ObjectBib_CreateAllImages(HWND panel);
// The next entry whose name begins with `text` (any case): after the
// selection, then in the other libraries of the folder, then before it.
void ObjectBib_SearchEverywhere(HWND panel, const char* text);
// The chosen parts of the current point of view into the selected entry's.
void ObjectBib_ChangePointOfView(HWND panel);
// The names the list shows.
std::vector<std::string> ObjectBib_ListedNames(HWND panel);
