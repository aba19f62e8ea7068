// The snap options bar ("Choix des Magnétisations"): dialog 347 in a dialog
// bar, editing the snap settings the picker reads (sMatchSystem).
#pragma once

#include "platform/windows.h"

#include "views/appwindow.h"

extern "C" {
extern HWND hwndMatchDialog;
}

enum {
    MATCH_ID_APERTURE_SPIN = 300,
    MATCH_ID_NODE = 301,
    MATCH_ID_DIVISION = 302,
    MATCH_ID_END = 303,
    MATCH_ID_INTERSECTION = 304,
    MATCH_ID_PROJECTION = 305,
    MATCH_ID_FORCE = 306,
    MATCH_ID_SEGMENT = 307,
    MATCH_ID_PARALLEL = 311,
    MATCH_ID_EPURE_PROJECTION = 312,
    MATCH_ID_STANDARD = 313,
    MATCH_ID_EPURE = 314,
    MATCH_ID_DIVISIONS = 315,
    MATCH_ID_APERTURE_PICTURE = 1203,
    MATCH_ID_JOINT = 1217,
    MATCH_DIALOG = 347
};

// The bar's callback: WM_INITDIALOG creates the dialog inside the bar.
LRESULT CALLBACK MatchBox_DlgBarProc(HWND bar, UINT msg, WPARAM wParam, LPARAM lParam);
HWND MatchBox_CreateDialog(HWND bar);
INT_PTR CALLBACK MatchBox_DlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
