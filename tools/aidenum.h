// The numeric-entry palette: a panel of nine fields in a dialog bar that
// shows the cursor's coordinates against the last picked point and lets the
// user type a point (absolute, relative or polar), three scale factors or an
// angle for the waiting tool; also the toolbar's view-scale combo box and
// the unit name in the status bar.
#pragma once

#include "platform/windows.h"

#include "model/toolstate.h"
#include "sdk/commandids.h"

struct XNotify;

extern "C" {
extern HWND hwndAideNum;     // the palette window
extern HWND hwndBarAideNum;  // its dialog bar
}

// Field ids of the palette (the control ids of its nine child windows).
enum {
    AIDENUM_X = 0,
    AIDENUM_Y,
    AIDENUM_Z,
    AIDENUM_DX,
    AIDENUM_DY,
    AIDENUM_DZ,
    AIDENUM_LENGTH,
    AIDENUM_ANGLE,
    AIDENUM_MEASURE,
    AIDENUM_FIELDS
};

enum { AIDENUM_BAR_ITEM = 1100, AIDENUM_EDIT_ID = 300 };

int AideNum_RegisterClass(void);
LRESULT CALLBACK AideNum_WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK AideNum_BarHook(HWND bar, UINT msg, WPARAM wParam, LPARAM lParam);
void AideNum_Show(void);
void AideNum_Hide(void);
int AideNum_IsVisible(void);
void AideNum_UpdateFields(const ClickPoint* point, const float* reference, const float* centre);
void AideNum_StartEntry(int command);
void AideNum_ShowUnit(void);
void AideNum_ScaleComboNotify(XNotify* notify);
// Repaints the fields, whose background shows whether a tool runs; called
// when a tool starts and when it ends.
void AideNum_RepaintFields(void);

// The field being typed in (-1 none) and the last field used in each group.
int AideNum_CurrentField(void);
// What Tab (forward) or Shift+Tab (back) moves to from a field.
int AideNum_TabTarget(int field, int back);
// The index of the scale last chosen in the combo (-1 none).
int AideNum_ScaleIndex(void);
