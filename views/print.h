// Printing the view: the chosen printer, the page layout (pages across and
// down, scale, centring, framing) with its preview dialog, the mapping of
// projected points to printer pixels while pages are drawn, and the paper
// format the image can be enlarged to.
#pragma once

#include <stdint.h>

#include "platform/windows.h"

#include "sdk/velmora_model.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PrintLayout {
    float flEffectiveScale;  // automatic fit in the terms of the manual scale
    float flCentreH, flCentreV;
    float flScaleY, flScaleX;  // target pixels per screen pixel
    HCURSOR hcurPrevious;      // put back when a drag of the preview ends
    float flFrameH, flFrameV;  // framing offset, target pixels
    HGLOBAL hDevMode, hDevNames;
    float flPreviewFrameH, flPreviewFrameV;  // framing offset, preview pixels
    int32_t iPageOffsetH, iPageOffsetV;      // shift of the page being printed
} PrintLayout;

extern PrintLayout printLayout;
extern int iPrintPagesX, iPrintPagesY;  // 1..10 each
extern int bPrintAutoScale;
extern float flPrintScale;
extern int bPrintCentre;
extern int bPrintByGroup;  // 0: one layer after another (wireframe only)
extern float flPrintPreviewRatio;

enum { PAPER_CUSTOM = 0x1, PAPER_LANDSCAPE = 0x2, PAPER_NB_STANDARD = 12 };

typedef struct PaperFormat {
    int32_t iWidth, iHeight;  // millimetres
    int32_t iFlags;           // PAPER_*
} PaperFormat;

// Portrait sizes of the standard formats, in the order of their radios.
extern const int iPaperWidth[PAPER_NB_STANDARD];
extern const int iPaperHeight[PAPER_NB_STANDARD];
extern PaperFormat paperFormat;

int Print_ChoosePrinter(int disableBars);
HDC Print_GetPrinterDC(void);
int Print_PageSetup(void);
int Print_PrintView(int ask);
// In place on a projected point's screen position (sx, sy).
void Print_ScreenToPrinter(Node* point);
void Print_PrinterToScreen(Node* point);
float Print_GetScaleRatio(void);
// 1 while a page or the preview is drawn: the projected points then stand at
// target positions, and points projected anew go through Print_ScreenToPrinter.
int Print_IsMapping(void);
int Size_EditImageFormat(PaperFormat* format);

// Scale and centring for a target of targetWidth x targetHeight pixels at
// dpiX x dpiY; k is 1 for printing, the preview's share of the printed
// size for the preview. 0 when nothing is shown to place.
int Print_Place(int targetWidth, int targetHeight, float dpiX, float dpiY, float kx, float ky);

#ifdef __cplusplus
}
#endif
