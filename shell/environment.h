// The user's environment: the toolbars with their buttons, the dialog bars
// hosting the program's panels, and the key bindings, stored in environment
// files ("ENV", magic "VMEN") or built into the program (resources 303 and
// 305), and the environment combo box of the toolbars.
#pragma once

#include "platform/windows.h"

#include "skarnel/dialogbar.h"
#include "skarnel/skarnel.h"

#include "sdk/commandids.h"

VEXTERN_C_BEGIN

enum {
    ENV_STANDARD = 303,  // resource of type 302: used when the user has no file
    ENV_NEW = 305,       // resource of type 304: CMD_ENVIRONMENT_NEW
    ENV_STANDARD_TYPE = 302,
    ENV_NEW_TYPE = 304,
    // Dialog-bar types: the panel each hosts.
    BAR_LAYER = 1001,
    BAR_AIDENUM = 1101,
    BAR_STAMP = 1201,
    BAR_COTATION = 1301,
    BAR_SNAP = 1401,
    BAR_LIGHT = 1501,
    BAR_OBJECT = 1601,
};

// Rebuilds the bars and bindings from a built-in environment (resource 303
// or 305, path ignored) or from the file at path (resource 0). The stream is
// checked whole before any bar is made; a damaged one is refused with a box
// and nothing is made. startup is 1 only for the first load. 1/0.
int EnvironmentManager_Load(int resource, const char* path, int startup);
// The same from bytes in memory.
int EnvironmentManager_LoadBytes(const unsigned char* bytes, int size, int startup);
// Writes the current bars and bindings; the previous file is replaced only
// once the new one is complete. 1/0.
int EnvironmentManager_Save(const char* path);
// The user's own file: "<login>.ENV" in the program's data folder.
void EnvironmentManager_UserPath(char* path, int size);
// Start-up: the user's file, or the standard environment when there is none
// or when it is damaged (after a warning). 1/0.
int EnvironmentManager_LoadUser(void);
// Quit: saves the user's file; always 1.
int EnvironmentManager_SaveUser(void);
// Command 600: the file at path (the combo box's choice, relative to the
// current folder) or, for null, the one chosen in the open dialog. The file
// is checked before the current bars are removed. 1/0.
int EnvironmentManager_Open(const char* path);
// Command 601: the save dialog, then the file. 1 when cancelled or saved.
int EnvironmentManager_SaveAs(void);
// CMD_ENVIRONMENT_NEW: every bar removed, then the built-in new environment. 1/0.
int EnvironmentManager_New(void);
// Command 593: the "Environnement" submenu of the Tools menu at the cursor.
void EnvironmentManager_PopupMenu(void);
// Toolbar notifications 104, 109 and 110 of the environment combo box.
void EnvironmentManager_OnComboNotify(XNotify* notify);

// Creation of the dialog bar of each panel: names the bar, gives it the
// panel's procedure and keeps its window. 1/0.
int EnvironmentManager_CreateLayerBar(XDialogInfo* record);
int EnvironmentManager_CreateAideNumBar(XDialogInfo* record);
int EnvironmentManager_CreateStampBar(XDialogInfo* record);
int EnvironmentManager_CreateSnapBar(XDialogInfo* record);
int EnvironmentManager_CreateLightBar(XDialogInfo* record);
int EnvironmentManager_CreateCotationBar(XDialogInfo* record);
int EnvironmentManager_CreateObjectBar(XDialogInfo* record);

VEXTERN_C_END
