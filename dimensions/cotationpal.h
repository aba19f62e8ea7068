// The dimension palette "Paramétrage des Cotes": a dialog bar holding the
// kind and scale row (dialog 361) and the style panels below it, the
// transfer of its controls to and from a style record, the merged style of
// the selected dimensions, its tooltips and its preview.
#pragma once

#include "platform/windows.h"

#include "dimensions/cds.h"

// Dialogs of the palette.
enum {
    DLG_COTATION_PALETTE = 361,
    DLG_COTATION_TEXT = 362,
    DLG_COTATION_EXTLINE = 364,
    DLG_COTATION_PREVIEW = 365,
    DLG_COTATION_LINE = 366,
    DLG_COTATION_FILL = 367,
    DLG_COTATION_HATCH = 371,
    DLG_COTATION_DESIGNATOR = 372
};

// Controls of dialog 361 and the few others that outside code names.
enum {
    IDC_COT_KIND = 1027,
    IDC_COT_SCALE = 1028,
    IDC_COT_STANDARD = 1376,
    IDC_COT_SHOW_PREVIEW = 1316,
    IDC_COT_SHOW_FRAMES = 1317,
    IDC_COT_TEXT = 1306,
    IDC_COT_INDEX = 1323,
    IDC_COT_PREVIEW = 1314
};

enum { COTATION_BAR_TYPE = 1301 };

#ifdef __cplusplus
extern "C" {
#endif

extern HWND hwndBarCotation;
// Scale at which dimension sizes are drawn: FLT_MAX follows the view,
// else 1/N for 1:N.
extern float flCotationViewScale;
extern int bCotationShowFrames;
// Scale denominators of the palette's scale list (shared with the numeric palette).
extern const int iCotationScaleTable[15];

LRESULT CALLBACK Cotation_OnPaletteBarMessage(HWND bar, UINT msg, WPARAM wParam, LPARAM lParam);
int Cotation_CreatePalette(HWND bar);
// The palette's dialog 361, null while the palette does not exist.
HWND Cotation_GetPaletteWindow(void);
// One of its panels by dialog id, null when absent.
HWND Cotation_GetPanel(int dialogId);
int Cotation_Main_SetViewScaleComboBoxText(void);
void Cotation_LayoutPalette(int create);
void Cotation_RedrawPreview(void);
void Cotation_DrawPreview(const DRAWITEMSTRUCT* item);
void Cotation_CreateTooltips(void);
void Cotation_AddTooltip(HWND control, const char* text);
void Cotation_UnhookTooltips(void);

// Controls to record: the first control (in reading order) whose value is
// undefined although the kind needs it, null when the style is complete.
// Without a palette the record holds the defaults and no kind (-1).
HWND Cotation_DialogToCDS(CDS* cds);
int Cotation_CDSToDialog(const CDS* cds);
void Cotation_SelectionToDialog(void);
int Cotation_GetPaletteKind(void);
void Cotation_SetPaletteKind(int kind);
int Cotation_IsPaletteTextEmpty(void);

#ifdef __cplusplus
}
#endif
