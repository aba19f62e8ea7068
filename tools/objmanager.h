// The object manager: the "Objets" page of the object bar. It shows the
// objects of one layer as a tree that follows their hierarchy, selects them
// by click or by name, shows the counts, colour and type of the exactly
// selected ones and edits them. Refresh requests from the rest of the
// program are posted to it and merged.
#pragma once

#include <string>

#include "platform/windows.h"

#include "sdk/velmora_model.h"

enum {
    OBJMANAGER_DIALOG = 356,
    OBJMANAGER_MENU = 629,         // the tree's context menu
    WM_OBJMANAGER_REFRESH = 2025,  // wParam: the refresh flags
    OBJMANAGER_REBUILD = 0xFFFF,
    OBJMANAGER_COUNTS = 1,
    OBJMANAGER_NEWEST = 2,
    OBJMANAGER_SELECTION = 4,
    OBJECT_EXPANDED = 0x10,  // Object.uFlags: its tree item is expanded
};

// Controls and commands of the page.
enum {
    IDC_OBJ_TREE = 1023,
    IDC_OBJ_LAYER = 1024,
    IDC_OBJ_TYPE = 1025,
    IDC_OBJ_NODES = 1027,
    IDC_OBJ_FACETS = 1028,
    IDC_OBJ_EXPAND_ALL = 1034,
    IDC_OBJ_COLLAPSE_ALL = 1035,
    IDC_OBJ_CREATE = 1036,
    IDC_OBJ_COLOR = 1038,
    IDC_OBJ_NAME = 1039,
    IDC_OBJ_NAME_OK = 1049,
    IDC_OBJ_NAME_CANCEL = 1050,
    IDC_OBJ_DELETE = 1438,
    IDC_OBJ_DELETE_SELECTED = 1439,
    IDC_OBJ_DELETE_ALL = 1440,
    IDC_OBJ_LIST_TREE = 1441,
    IDC_OBJ_SELECT_BY_NAME = 1442,
    IDC_OBJ_RENAME = 1443,
    IDC_OBJ_OPAQUE = 1444,
    IDC_OBJ_TRANSPARENT = 1445,
    IDC_OBJ_INVERT_NORMALS = 1446,
    IDC_OBJ_REBUILD_HIERARCHY = 1456,
};

extern HWND hwndObjectManager;
extern HWND hwndObjectTree;
extern Layer* pObjectManagerLayer;
extern int bObjectTreeSelecting;
extern int bObjectTreeExpanding;
extern int bObjectManagerMuted;
extern int iObjectEditCommand;
extern int iObjectColorShown;  // palette index, -1 none, -2 differing colours

// A place in the pre-order walk of the tree: the item and its depth.
struct ObjectTreeWalk {
    HTREEITEM item;
    int depth;
};

INT_PTR CALLBACK ObjectManager_DlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// Posts a request to the panel when it exists and may refresh; 1 when posted.
int ObjectManager_Post(int flags);
void ObjectManager_Refresh(int flags);
void ObjectManager_ShowSelection(int makeCurrent);
void ObjectManager_ShowCounts(void);
// The next item of the pre-order walk (an empty walk starts at the first
// root); 0 at the end.
int ObjectManager_NextTreeItem(ObjectTreeWalk* walk);
// The tree as text: one line per item, as many tabs as its depth, the name, CR LF.
std::string ObjectManager_TreeText(void);
void ObjectManager_CopyTreeToClipboard(void);
void ObjectManager_BeginEdit(int command);
void ObjectManager_EndEdit(int ok);
void ObjectManager_DeleteObjects(int command);
