// The lights dialog with its two direction wheels, and the light panel: a small docked window with one trackbar per
// light of the current point of view, an ambient trackbar, the lighting and "apply at once" switches, and buttons to
// re-shade and to open the lights dialog.
#pragma once

#include "platform/windows.h"

#include "sdk/commandids.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    LIGHTPANEL_BAR_ID = 1501,
    LIGHTPANEL_CONTROL_ID = 1500,
    LIGHTPANEL_LIGHT1 = 300,  // 300..303 the four lights
    LIGHTPANEL_AMBIENT = 304,
    LIGHTPANEL_ON = 305,
    LIGHTPANEL_IMMEDIATE = 306,
    LIGHTPANEL_SHADE = 307,
    LIGHTPANEL_SOURCES = 308
};

extern HWND hwndLightPanel;    // the panel, control 1500 of its bar
extern HWND hwndBarLight;      // the bar holding it
extern int bReopenLightPanel;  // the lights dialog was opened from the panel

int Sources2_RegisterClass(void);
void Sources2_ShowPanel(void);
void Sources2_HidePanel(void);
void Sources2_RefreshPanel(void);
// Called when the point of view changed under the panel.
void LightPanel_Refresh(void);
INT_PTR CALLBACK Sources2_BarHook(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK Sources2_WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The lights dialog: edits the lighting of the current point of view live;
// Cancel puts every field back. IDOK or IDCANCEL.
INT_PTR Sources_EditLights(void);
// Angle (degrees, 0..359) of the direction from a wheel's centre to the
// pointer at (dx, dy), screen y downwards.
int Sources_WheelAngle(int dx, int dy);
// Colour of a light marker for an intensity 0..15.
COLORREF Sources_MarkerColor(int intensity);

// Re-shades the view and redraws the drawing window in the render modes
// that show shaded facets.
void Sources_ApplyLighting(void);

#ifdef __cplusplus
}
#endif
