// The object bar "Gestionnaire d'Objets": a dialog bar holding a tab control
// whose pages are the object manager, the object library and the joints
// panel. Each page lives only while its tab is shown.
#pragma once

#include "platform/windows.h"

enum {
    OBJBAR_TAB_CONTROL = 1171,
    OBJBAR_TAB_OBJECTS = 0,
    OBJBAR_TAB_LIBRARY = 1,
    OBJBAR_TAB_JOINTS = 2,
};

extern HWND hwndObjectBar;      // the bar's own window
extern HWND hwndObjectBarPage;  // the page shown, or null
extern int bLinkOnLibrary;      // 1 when the library tab was shown after the objects tab

// The bar's procedure, given to the user-interface library by the shell.
LRESULT CALLBACK ObjectManager_BarHook(HWND bar, UINT msg, WPARAM wParam, LPARAM lParam);
// Replaces the page by that of `tab` (other values do nothing).
void ObjectBar_SelectTab(int tab);
// At quit: leaves the joints tab for the objects tab, so that the joints are written back.
void ObjectBar_LeaveJointTab(void);
// The tool engine locks the tabs while a tool runs.
void ObjectBar_EnableTabs(int enable);
// A page placed at (2, 22) in the tab control and sized to the bottom-right
// corner of its control `corner` plus 5 pixels; the tab control and the bar
// follow, 4 pixels wider and 24 taller.
void ObjectBar_FitPage(HWND page, int corner);
// Shows or hides the bar on tab `tab`; the shell's commands 629 and 630.
void ObjectBar_Toggle(int tab, int show);
// The page procedures of the library and joints tabs, set by their modules
// when they are part of the program; without one the tab shows nothing.
struct ObjectBarPage {
    int dialog;
    DLGPROC proc;
};
