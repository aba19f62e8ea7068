// Device contexts: memory and display contexts, their attributes, the state
// stack of SaveDC/RestoreDC, coordinate origins and device capabilities.
#include <utility>

#include "platform/gdi/gdi_private.h"
#include "platform/services/printing.h"

namespace vplat::gdi {

// Creates and deletes device contexts, keeps their drawing attributes and answers questions about
// the device. Each call turns its handle into a DcObj through DC_OR or findDc, and the attributes
// sit together in its DcState, so SaveDC and RestoreDC can copy them as one value. Printer
// contexts come from the printing service, which is asked first in GetDeviceCaps and told of each
// deletion made here. Screen measures come from screenSize.
static ScreenSizeFn gScreenSize = nullptr;
// Passing null brings back the fixed size in screenSize.
void setScreenSize(ScreenSizeFn fn) { gScreenSize = fn; }
void screenSize(int* w, int* h)
{
    *w = 1280;
    *h = 1024;
    if (gScreenSize)
        gScreenSize(w, h);
}

}  // namespace vplat::gdi

using namespace vplat::gdi;

// Declares dc and leaves the calling function with `fail` when the handle is unknown. It needs a
// parameter named hdc and must stand as a statement of its own at the top of the body.
#define DC_OR(fail)                                                                                                    \
    DcObj* dc = findDc(hdc);                                                                                           \
    if (!dc)                                                                                                           \
    return fail

VEXTERN_C_BEGIN

VAPI HDC CreateCompatibleDC(HDC hdc)
{
    // hdc is only checked; the new DC takes nothing from it, and null is accepted.
    if (hdc && !findDc(hdc))
        return nullptr;
    return newDc(DcKind::Memory);
}

VAPI HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData)
{
    // The display is the drawing module's own device; printers belong to the
    // printing service, which draws their pages through memory surfaces.
    if (driver && (driver[0] == 'D' || driver[0] == 'd'))
        return newDc(DcKind::Screen);
    return vplat::printerCreateDC(driver, device, output, static_cast<const DEVMODE*>(initData));
}

VAPI BOOL DeleteDC(HDC hdc)
{
    DC_OR(FALSE);
    if (dc->kind == DcKind::Window)
        return FALSE;  // ReleaseDC owns window DCs
    // The printing service is told while the handle still exists.
    vplat::printerDeleted(hdc);
    removeObject(hdc);
    return TRUE;
}

VAPI int SaveDC(HDC hdc)
{
    DC_OR(0);
    dc->saved.push_back(dc->s);
    // The new depth is also the level that brings this state back.
    return static_cast<int>(dc->saved.size());
}

VAPI BOOL RestoreDC(HDC hdc, int level)
{
    DC_OR(FALSE);
    int n = static_cast<int>(dc->saved.size());
    // Negative levels count from the newest: with 3 saved, -1 becomes 3 and -3 becomes 1. Zero is
    // refused by the next test.
    if (level < 0)
        level = n + 1 + level;
    if (level < 1 || level > n)
        return FALSE;
    DcState s = dc->saved[static_cast<size_t>(level - 1)];
    // The restored level and all newer ones are dropped, so a level can be restored once.
    dc->saved.resize(static_cast<size_t>(level - 1));
    auto bm = s.bitmap;
    // A bitmap may be selected in one DC at a time, so a saved one now in use elsewhere can't be
    // put back.
    if (bm && bm->selectedIn && bm->selectedIn != dc)
        return FALSE;
    auto old = dc->s.bitmap;
    dc->s = std::move(s);
    // The current bitmap stays in place for the moment, so that selectBitmap makes the change from
    // the one really selected.
    dc->s.bitmap = old;
    selectBitmap(*dc, bm);
    return TRUE;
}

VAPI int GetDeviceCaps(HDC hdc, int index)
{
    DC_OR(0);
    if (int v; vplat::printerDeviceCaps(hdc, index, &v))
        return v;
    int w, h;
    screenSize(&w, &h);
    switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZRES: return w;
    case VERTRES: return h;
    // Millimetres at 96 dpi, since 254 / 960 is 25.4 / 96: 1280 pixels give 339 after rounding.
    case HORZSIZE: return MulDiv(w, 254, 960);
    case VERTSIZE: return MulDiv(h, 254, 960);
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case NUMBRUSHES:
    case NUMPENS: return -1;
    case ASPECTX:
    case ASPECTY: return 36;
    // The diagonal of a 36 by 36 pixel, 50.9 rounded up.
    case ASPECTXY: return 51;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return 0;
    case NUMRESERVED: return 20;
    case COLORRES: return 24;
    case RASTERCAPS: return RC_BITBLT | RC_DIBTODEV | RC_STRETCHBLT;
    case PHYSICALWIDTH: return w;
    case PHYSICALHEIGHT: return h;
    default: return 0;
    }
}

VAPI int SetROP2(HDC hdc, int rop2)
{
    DC_OR(0);
    // Valid modes start at 1, so a result of 0 can only mean failure.
    if (rop2 < R2_BLACK || rop2 > R2_WHITE)
        return 0;
    return std::exchange(dc->s.rop2, rop2);
}
VAPI int GetROP2(HDC hdc)
{
    DC_OR(0);
    return dc->s.rop2;
}
VAPI COLORREF SetTextColor(HDC hdc, COLORREF c)
{
    DC_OR(CLR_INVALID);
    // Stores the new value and returns the old in one step, so callers can put it back later; the
    // other setters do the same.
    return std::exchange(dc->s.text, c);
}
VAPI COLORREF GetTextColor(HDC hdc)
{
    DC_OR(CLR_INVALID);
    return dc->s.text;
}
VAPI COLORREF SetBkColor(HDC hdc, COLORREF c)
{
    DC_OR(CLR_INVALID);
    return std::exchange(dc->s.bk, c);
}
VAPI int SetBkMode(HDC hdc, int mode)
{
    DC_OR(0);
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    return std::exchange(dc->s.bkMode, mode);
}
VAPI int SetPolyFillMode(HDC hdc, int mode)
{
    DC_OR(0);
    if (mode != ALTERNATE && mode != WINDING)
        return 0;
    return std::exchange(dc->s.fillMode, mode);
}
VAPI int GetPolyFillMode(HDC hdc)
{
    DC_OR(0);
    return dc->s.fillMode;
}
VAPI UINT SetTextAlign(HDC hdc, UINT align)
{
    // Zero is a real alignment, left and top, so failure needs GDI_ERROR.
    DC_OR(GDI_ERROR);
    return std::exchange(dc->s.align, align);
}

VEXTERN_C_END
