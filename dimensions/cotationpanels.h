// Inside the dimension palette: its panels and the state of the controls
// that hold no text (colour and brush swatches, picture buttons), shared by
// the palette's windows and the transfer of a style to and from them.
#pragma once

#include "platform/windows.h"

namespace cotpal {

// The style panels in their order of reading and layout.
enum Panel { TEXT, LINE, EXTLINE, FILL, HATCH, DESIGNATOR, PREVIEW, PANEL_COUNT };

// Controls of the style panels. A spin sits beside the field it steps.
// Text and tolerance (dialog 362).
enum {
    IDC_TXT_FACE = 1312,
    IDC_TXT_HEIGHT = 1313,
    IDC_TXT_COLOUR = 1318,
    IDC_TXT_SLANT = 1322,
    IDC_TXT_MORE = 1320,
    IDC_TXT_BOLD = 1291,
    IDC_TXT_ITALIC = 1292,
    IDC_TXT_UNDERLINE = 1293,
    IDC_TXT_TRANSPARENT = 1300,
    IDC_TXT_ALIGN_LEFT = 1294,
    IDC_TXT_ALIGN_CENTRE = 1295,
    IDC_TXT_ALIGN_RIGHT = 1296,
    IDC_TXT_HORIZONTAL = 1301,
    IDC_TXT_VERTICAL = 1302,
    IDC_TXT_ALONG = 1303,
    IDC_TXT_ABOVE = 1297,
    IDC_TXT_ON = 1298,
    IDC_TXT_BELOW = 1299,
    IDC_TXT_POS_LEFT = 1309,
    IDC_TXT_POS_MIDDLE = 1310,
    IDC_TXT_POS_RIGHT = 1314,
    IDC_TXT_UNIT = 1029,
    IDC_TXT_UNIT_2 = 1032,
    IDC_TXT_DECIMALS = 1307,
    IDC_TXT_ROUND_NO_POINT = 1304,
    IDC_TXT_ROUND_POINT = 1305,
    IDC_TXT_ROUND_DECIMALS = 1308,
    IDC_TXT_TOL_KIND = 1030,
    IDC_TXT_TOL_UPPER = 1311,
    IDC_TXT_TOL_HEIGHT = 1315,
    IDC_TXT_TOL_LOWER = 1319,
    IDC_TXT_TOL_TOP = 1316,
    IDC_TXT_TOL_MIDDLE = 1317,
    IDC_TXT_TOL_BOTTOM = 1321,
};
// Dimension line and its ends (dialog 366).
enum {
    IDC_LIN_TYPE = 1290,
    IDC_LIN_WIDTH = 1304,
    IDC_LIN_COLOUR = 1305,
    IDC_LIN_LEFT_END = 1289,
    IDC_LIN_RIGHT_END = 1288,
    IDC_LIN_MORE = 1368,
    IDC_LIN_ARROW_LENGTH = 1371,
    IDC_LIN_ARROW_LENGTH_SPIN = 1370,
    IDC_LIN_CIRCLE_RADIUS = 1366,
    IDC_LIN_CIRCLE_RADIUS_SPIN = 1365,
    IDC_LIN_OVERSHOOT = 1358,
    IDC_LIN_OVERSHOOT_SPIN = 1369,
    IDC_LIN_ARROW_ANGLE = 1362,
    IDC_LIN_ARROW_ANGLE_SPIN = 1361,
    IDC_LIN_FLAG = 1364,
    IDC_LIN_FLAG_SPIN = 1363,
    IDC_LIN_STANDARD = 1367,
};
// Extension lines (dialog 364).
enum {
    IDC_EXT_TYPE = 1313,
    IDC_EXT_WIDTH = 1314,
    IDC_EXT_COLOUR = 1317,
    IDC_EXT_LENGTH = 1315,
    IDC_EXT_FIXED = 1348,
    IDC_EXT_DISTANCE = 1349,
    IDC_EXT_MORE = 1396,
    IDC_EXT_LEFT = 1350,
    IDC_EXT_RIGHT = 1351,
    IDC_EXT_OVERSHOOT = 1316,
    IDC_EXT_OVERSHOOT_SPIN = 1395,
};
// Fill: background, contour and pattern (dialog 367).
enum {
    IDC_FIL_BACKGROUND = 1335,
    IDC_FIL_BY_COLOUR = 1324,
    IDC_FIL_BY_BRUSH = 1326,
    IDC_FIL_COLOUR = 1319,
    IDC_FIL_TRANSPARENT = 1340,
    IDC_FIL_BRUSH = 1325,
    IDC_FIL_CONTOUR = 1330,
    IDC_FIL_CONTOUR_TYPE = 1408,
    IDC_FIL_CONTOUR_COLOUR = 1321,
    IDC_FIL_CONTOUR_WIDTH = 1331,
    IDC_FIL_FORCED_CONTOUR = 1341,
    IDC_FIL_PATTERN = 1328,
    IDC_FIL_PATTERN_LIST = 1333,
    IDC_FIL_PATTERN_COLOUR = 1320,
    IDC_FIL_PATTERN_WIDTH = 1332,
    IDC_FIL_ANGLE_CLICKS = 1372,
    IDC_FIL_PATTERN_ANGLE = 1329,
    IDC_FIL_PATTERN_SCALE = 1334,
    IDC_FIL_PATTERN_ORIGIN = 1342,
};
// Hatch: its pen, and per family of lines (ids + family 0 to 2) step, slant, origin and shift (dialog 371).
enum {
    IDC_HAT_TYPE = 300,
    IDC_HAT_WIDTH = 301,
    IDC_HAT_COLOUR = 302,
    IDC_HAT_ORIGIN = 1373,
    IDC_HAT_ANGLE_CLICKS = 1374,
    IDC_HAT_ANGLE = 1375,
    IDC_HAT_STEP = 400,
    IDC_HAT_SLANT = 500,
    IDC_HAT_X0 = 503,
    IDC_HAT_Y0 = 600,
    IDC_HAT_SHIFT = 700,
};
// Designator, the leader of fills, angles and texts (dialog 372).
enum {
    IDC_DSG_TYPE = 1377,
    IDC_DSG_WIDTH = 1378,
    IDC_DSG_COLOUR = 1379,
    IDC_DSG_END = 1380,
    IDC_DSG_POLYLINE = 1393,
    IDC_DSG_SPLINE = 1394,
    IDC_DSG_HOOK = 1395,
    IDC_DSG_MORE = 1381,
    IDC_DSG_ARROW_LENGTH = 1382,
    IDC_DSG_ARROW_LENGTH_SPIN = 1383,
    IDC_DSG_CIRCLE_RADIUS = 1384,
    IDC_DSG_CIRCLE_RADIUS_SPIN = 1385,
    IDC_DSG_ARROW_ANGLE = 1389,
    IDC_DSG_ARROW_ANGLE_SPIN = 1390,
    IDC_DSG_FLAG = 1391,
    IDC_DSG_FLAG_SPIN = 1392,
    IDC_DSG_STANDARD = 1388,
};

// State of a three-state button, and of a one-of button (checked or not).
enum { UNCHECKED = 0, CHECKED = 1, THIRD = 2 };

HWND PanelWindow(Panel panel);

// Picture buttons keep their state themselves; labelled ones are buttons.
int GetState(HWND panel, int id);
void SetState(HWND panel, int id, int state);
// Colour swatches and the brush swatch: -1 is undefined.
int GetSwatch(HWND panel, int id);
void SetSwatch(HWND panel, int id, int value);

// The text format is undefined while a style without one is shown and the
// user has not touched the field.
extern bool bTextUndefined;
// Set while controls are filled from a style, so that their notifications
// are not taken for the user's edits.
extern bool bFilling;

void EnableTolerance(int toleranceKind);
void EnablePositions(int kind);
void FillPatternList(void);
// Selects the line type (or none) in an owner-drawn line-type list.
void SelectLineType(HWND panel, int id, int type);
int GetLineType(HWND panel, int id);

}  // namespace cotpal
