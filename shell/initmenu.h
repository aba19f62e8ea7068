// Menu refresh: recent documents, the recorder item's text, the key names
// after the item texts, and the grey and check marks asked of the dispatcher
// each time a pop-up of the main window opens; and the toolbar combo box
// that shows and chooses the render mode.
#pragma once

#include "platform/windows.h"

struct XNotify;

enum {
    MENU_MAIN = 300,
    MENU_MAIN_FILE = 0,    // "&Fichier"; its item 1 is the "&Ouvrir..." pop-up
    MENU_MAIN_LAYERS = 2,  // "&Calques"
    MENU_MAIN_VIEWS = 3,   // "&Vues"; its item 4 is the "&Rendu" pop-up
    MENU_MAIN_TOOLS = 4,   // "&Outils"
    MENU_FILE_OPEN = 1,
    MENU_VIEWS_RENDER = 4,
    RENDER_COMBO_POSITIONS = 5,
};

VEXTERN_C_BEGIN
void InitMenu_OnInitMenuPopup(HWND window, HMENU menu, int position, int systemMenu);
void InitMenu_RenderComboNotify(XNotify* notify);
// Replaces the recent-document items (10000 + i) of an "&Ouvrir..." pop-up by
// the entries of the list, stopping at the first empty entry.
void InitMenu_SetRecentItems(HMENU open, const char (*entries)[256], int count);
VEXTERN_C_END

// Combo position of a render mode, -1 for a mode the combo does not list.
int InitMenu_RenderComboPosition(int renderMode);
