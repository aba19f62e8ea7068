// Inside the dimension palette: its panels and the state of the controls
// that hold no text (colour and brush swatches, picture buttons), shared by
// the palette's windows and the transfer of a style to and from them.
#pragma once

#include "platform/windows.h"

namespace cotpal {

// The style panels in their order of reading and layout.
enum Panel { TEXT, LINE, EXTLINE, FILL, HATCH, DESIGNATOR, PREVIEW, PANEL_COUNT };

// State of a three-state button, and of a one-of button (checked or not).
enum { UNCHECKED = 0, CHECKED = 1, THIRD = 2 };

HWND PanelWindow(Panel panel);
int DialogOf(Panel panel);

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
