// Preferences kept between runs in the user's registry key: each value is the
// stored form of one setting, read once at start-up over the built-in
// default and written once at quit; also the recent files, the user's
// variables, the camera lenses, and the preferences dialog.
#pragma once

#include <stdint.h>

#include "platform/windows.h"

#include "model/modelprefs.h"

#include "views/viewprefs.h"

constexpr const char* PREFS_KEY = "Software\\Quillon\\Velmora";
constexpr int PREFS_BROWSER_SIZE = 100;
constexpr int PREFS_MAX_RECENT = 99;  // entries of the recent-file list at most

#ifdef __cplusplus
extern "C" {
#endif

// Settings that no other module of the program owns.
extern int bStartMaximised;                        // the main window starts maximised
extern int bJoystick;                              // kept and saved unchanged
extern int bToolTips;                              // handed to the user-interface library at start-up
extern char szBrowserCommand[PREFS_BROWSER_SIZE];  // starts the browser for the help, empty: the built-in way

// Every preference back to its built-in default, the value the process
// started with: a program started again in the same process begins where a
// first start does, not with the settings of the run before. The end of a
// run calls it, once the settings are stored.
void Prefs_SetDefaults(void);
// Reads every preference over its default; always 1.
int Prefs_Read(void);
// Writes every preference; `main` tells whether the main window is maximised.
void Prefs_Write(HWND main);

#ifdef __cplusplus
}

// What the preferences dialog edits, in its order.
struct PrefsSettings {
    int iPrecision;
    float flMoveStepSlow, flMoveStepFast;
    float flAngleStepSlow, flAngleStepFast;
    int bAutoSave;
    int iAutoSaveMinutes;
    int bShowNodesAllLayers;
    int bShowFacetSplit;
    int bAutoFacet;
    int bAutoObject;
    int bShadeByColour;  // bit 0x80 of the current point of view's flags
    int bTriangulatedFacets;
    int iNbUndoMax;
    int iUndoMemoryPercent;
    int bInteractiveShot;
};

// Dialog 308 on a copy of the settings: 1 OK (the copy holds the new
// values), 2 "Annuler" (the copy as it was).
int Prefs_EditDialog(PrefsSettings* settings);
INT_PTR CALLBACK Prefs_DlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// The example "1 / 1000 ème" beside the precision.
void Prefs_ShowPrecision(HWND dialog, int precision);
// Command 391: the dialog on the current settings, then what changed applied.
void Prefs_Command(void);
#endif
