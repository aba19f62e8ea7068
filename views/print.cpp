// Printing the view as shown on screen, re-scaled to the printer and spread
// over a grid of pages. While a page (or the layout preview) is drawn, the
// projected points of every shown layer are moved to target pixels; they are
// put back exactly afterwards, so the screen never notices.
#include "views/print.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "skarnel/skarnel.h"

#include "model/extrema.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/utils.h"
#include "sdk/commandids.h"
#include "sdk/velmora_model.h"

#include "views/appwindow.h"
#include "views/dialogbox.h"
#include "views/draw.h"
#include "views/paint.h"
#include "views/pov.h"
#include "views/render/bsp.h"

// Fits the projected view to a target, moves its points there and has Draw_PaintModel draw them,
// for the preview button in the page setup dialog as well as for real pages. Print_Place works out
// scale and centring from the current settings and leaves them in printLayout. PointMapping then
// reads printLayout to move the points, so placing has to come before mapping, and the page
// offsets before each Apply. The setup dialog changes the shared settings directly, and
// Print_PrintView reads them later. Printer handles are kept in printLayout between calls. A
// separate dialog edits a PaperFormat and touches none of this.
PrintLayout printLayout = {};
// The grid of sheets. Both counts are used as divisors by the preview, so they must stay at 1 or
// more; the dialog keeps them between 1 and 10.
int iPrintPagesX = 1, iPrintPagesY = 1;
int bPrintAutoScale = 1;
// Used only when automatic scaling is off. 1 keeps the size the drawing has on screen, according
// to the screen and printer resolutions.
float flPrintScale = 1.0f;
int bPrintCentre = 1;
int bPrintByGroup = 1;
// Printer pixels for one preview pixel, set when the preview is painted. Print_PrintView
// multiplies the dragged offset by it: a drag of 10 pixels at a ratio of 24 moves the print by 240
// printer pixels.
float flPrintPreviewRatio = 1.0f;

// Portrait sizes, with width and height at the same index. The index is also the distance of a
// radio button from IDC_PAPER_FIRST, so button 302 stands for entry 2, which is 366 by 564.
const int iPaperWidth[PAPER_NB_STANDARD] = {156, 267, 366, 564, 811, 162, 249, 377, 528, 809, 577, 711};
const int iPaperHeight[PAPER_NB_STANDARD] = {267, 366, 564, 785, 1135, 249, 377, 528, 809, 1073, 858, 1016};
// Starts as entry 0 of the tables, in portrait.
PaperFormat paperFormat = {156, 267, 0};

namespace {

// The two dialogs number their controls separately, so 300 is a page counter in one and the first
// paper button in the other. The paper buttons must stay consecutive, since code computes their
// index by subtraction.
enum {
    DLG_PAGE_SETUP = 344,
    DLG_PAPER = 312,
    IDC_PAGES_X = 300,
    IDC_PAGES_X_TEXT = 301,
    IDC_PAGES_Y = 302,
    IDC_PAGES_Y_TEXT = 303,
    IDC_CENTRE_YES = 304,
    IDC_CENTRE_NO = 305,
    IDC_BY_LAYER = 306,
    IDC_BY_GROUP = 307,
    IDC_SCALE_AUTO = 308,
    IDC_SCALE_MANUAL = 309,
    IDC_SCALE = 310,
    IDC_FRAME_H = 318,
    IDC_FRAME_V = 319,
    IDC_FRAME_RESET = 320,
    IDC_PRINT = 1226,
    IDC_PRINTER = 1227,
    IDC_PREVIEW = 1224,
    IDC_PAPER_FIRST = 300,
    IDC_PAPER_WIDTH = 312,
    IDC_PAPER_HEIGHT = 313,
    IDC_PAPER_CUSTOM = 314,
    IDC_PORTRAIT = 315,
    IDC_LANDSCAPE = 316,
    STR_NOTHING_TO_PRINT = 26560,
    STR_PRINTED_TO_FILE = 26570,
    STR_SENT_TO_PRINTER = 26580,
    STR_PRINT_ERROR = 26610,
    STR_WARNING = 25190,
    MAX_PAGES = 10
};

constexpr float kMmPerInch = 25.399168f;
constexpr int kNbPaper = PAPER_NB_STANDARD;

// The one test for what gets printed. Saving the points, refusing an empty print and choosing the
// layers to print one by one all use it, so they agree on which layers count.
bool TakesPart(const Layer* layer)
{
    return layer && Layer_Ok(layer) && layer->iNbNode > 0 && layer->pNode &&
           (layer->uFlags & LAYER_CLIP_MASK) != LAYER_CLIP_OUTSIDE;
}

// Set while the projected points stand at target positions.
int bMapping = 0;

// The projected points of the layers that take part, as they were on screen.
struct SavedLayer {
    Layer* layer;
    std::vector<float> nodes;  // sx, sy pairs
    std::vector<float> extra;
    int32_t box[4];
};

// Saves the screen state when built and restores it when destroyed, so a return or a failed page
// in between can't leave the points at printer positions. Layers must not be removed while one
// exists, since it keeps plain pointers to them.
class PointMapping {
  public:
    PointMapping()
    {
        // The last index is included. Testing pLayer in the condition makes the loop do nothing
        // when there is no layer table.
        for (int i = iFirstLayer; pLayer && i <= iLastLayer; ++i) {
            Layer* layer = pLayer[i];
            if (!TakesPart(layer))
                continue;
            SavedLayer s{layer, {}, {}, {}};
            s.nodes.reserve(static_cast<size_t>(layer->iNbNode) * 2);
            for (int k = 0; k < layer->iNbNode; ++k) {
                s.nodes.push_back(layer->pNode[k].sx);
                s.nodes.push_back(layer->pNode[k].sy);
            }
            // Extra points are bare pairs of floats, so the count is doubled to get the number of
            // values.
            if (layer->pExtraPoint && layer->iNbExtraPoint > 0)
                s.extra.assign(layer->pExtraPoint, layer->pExtraPoint + 2 * layer->iNbExtraPoint);
            std::memcpy(s.box, layer->iScreenBox, sizeof s.box);
            saved.push_back(std::move(s));
        }
    }
    ~PointMapping()
    {
        bMapping = 0;
        for (SavedLayer& s : saved) {
            Layer* layer = s.layer;
            // The second test stops at the number of pairs that were saved, so a node count that
            // has grown since then can't read past the copy.
            for (int k = 0; k < layer->iNbNode && 2 * static_cast<size_t>(k) + 1 < s.nodes.size(); ++k) {
                layer->pNode[k].sx = s.nodes[2 * static_cast<size_t>(k)];
                layer->pNode[k].sy = s.nodes[2 * static_cast<size_t>(k) + 1];
            }
            if (!s.extra.empty() && layer->pExtraPoint)
                std::copy(s.extra.begin(), s.extra.end(), layer->pExtraPoint);
            std::memcpy(layer->iScreenBox, s.box, sizeof s.box);
        }
    }
    PointMapping(const PointMapping&) = delete;
    PointMapping& operator=(const PointMapping&) = delete;

    // Every point from its screen position to the target, for the current
    // page offset; always from the saved positions, so nothing drifts.
    void Apply()
    {
        // From here until the destructor runs, Print_IsMapping tells other code that the projected
        // points are not screen positions.
        bMapping = 1;
        const PrintLayout& l = printLayout;
        // Centring, dragged frame and page offset are the same for all points, so they are summed
        // once. The formula must stay the same as in Print_ScreenToPrinter.
        const float addH = static_cast<float>(l.iPageOffsetH) + l.flCentreH + l.flFrameH;
        const float addV = static_cast<float>(l.iPageOffsetV) + l.flCentreV + l.flFrameV;
        for (SavedLayer& s : saved) {
            Layer* layer = s.layer;
            for (int k = 0; k < layer->iNbNode; ++k) {
                Node& n = layer->pNode[k];
                // Hidden nodes are left where they are on the screen.
                if (n.uFlags & NODE_HIDDEN)
                    continue;
                // On the second page across, 4800 pixels wide, iPageOffsetH is -4800. A point at
                // 500 with scale 10 and no other offset lands at 5000 - 4800 = 200, inside that
                // page.
                n.sx = l.flScaleX * s.nodes[2 * static_cast<size_t>(k)] + addH;
                n.sy = l.flScaleY * s.nodes[2 * static_cast<size_t>(k) + 1] + addV;
            }
            for (size_t k = 0; k + 1 < s.extra.size(); k += 2) {
                layer->pExtraPoint[k] = l.flScaleX * s.extra[k] + addH;
                layer->pExtraPoint[k + 1] = l.flScaleY * s.extra[k + 1] + addV;
            }
            // The layer's screen box has to follow its points, or it would still describe the
            // screen while the page is drawn. The destructor puts the saved box back.
            Model_CalculLayerScreenExtrema(layer);
        }
    }

  private:
    std::vector<SavedLayer> saved;
};

// The target's resolution for the line widths while drawing.
class MediaResolution {
  public:
    // Swaps in the new resolution and keeps the old one, which the destructor restores when the
    // scope ends.
    MediaResolution(float h, float v) : keepH(flCurMediaHRes), keepV(flCurMediaVRes)
    {
        flCurMediaHRes = h;
        flCurMediaVRes = v;
    }
    ~MediaResolution()
    {
        flCurMediaHRes = keepH;
        flCurMediaVRes = keepV;
    }

  private:
    float keepH, keepV;
};

// The hidden-surface renderers keep the pieces they cut, in the screen
// positions they were cut at. A page, or the preview, draws from pieces cut
// at its own positions, and the screen gets pieces of its own afterwards.
void DropRenderedPieces()
{
    // Wireframe and OpenGL modes are skipped because the cut pieces concern neither. Without a
    // current point of view the mode counts as wireframe.
    const int mode = pCurPov ? pCurPov->iRenderMode : RENDER_WIREFRAME;
    if (mode != RENDER_WIREFRAME && mode != RENDER_OPENGL)
        Bsp_ResetRenderCache();
}

bool AnyLayerTakesPart()
{
    for (int i = iFirstLayer; pLayer && i <= iLastLayer; ++i)
        if (TakesPart(pLayer[i]))
            return true;
    return false;
}

// The names of the chosen printer, or of the default one, which becomes the
// chosen one: false when there is none.
struct PrinterNames {
    std::string driver, device, output;
};
// Turns the printer handles into plain strings, so callers need not hold the global block locked.
// It can change printLayout, when no printer has been chosen yet.
bool ReadPrinterNames(PrinterNames* names)
{
    PrintLayout& l = printLayout;
    if (!l.hDevNames) {
        PAGESETUPDLG psd{};
        psd.lStructSize = sizeof psd;
        // With this flag no dialog is shown: the call just returns blocks for the default printer,
        // and fails when there is none.
        psd.Flags = PSD_RETURNDEFAULT;
        if (!PageSetupDlg(&psd))
            return false;
        // The mode block belongs with a printer name. Without names the old one is of no use, and
        // it would leak once the default printer's block replaces it.
        if (l.hDevMode)
            GlobalFree(l.hDevMode);
        l.hDevMode = psd.hDevMode;
        l.hDevNames = psd.hDevNames;
    }
    const SIZE_T size = GlobalSize(l.hDevNames);
    if (size < sizeof(DEVNAMES))
        return false;
    const char* base = static_cast<const char*>(GlobalLock(l.hDevNames));
    if (!base)
        return false;
    // The header is copied out, so the offsets are read from a properly typed local and not
    // through a cast of the locked bytes.
    DEVNAMES dn;
    std::memcpy(&dn, base, sizeof dn);
    // Offsets come from a block a dialog filled: each must point inside it.
    auto text = [&](WORD offset) -> std::string {
        // An offset inside the header can't be a string, and one at or beyond the end has nothing
        // to read. Such a name comes back empty. strnlen stops at the end of the block when the
        // terminator is missing.
        if (offset < sizeof(DEVNAMES) || offset >= size)
            return {};
        return std::string(base + offset, strnlen(base + offset, size - offset));
    };
    names->driver = text(dn.wDriverOffset);
    names->device = text(dn.wDeviceOffset);
    names->output = text(dn.wOutputOffset);
    GlobalUnlock(l.hDevNames);
    return true;
}

// A print refused because the view shows nothing: the refusal beep, and the
// reason in the status bar.
void NothingToPrint()
{
    ErrorBeep(0, __FILE__, __LINE__);
    Main_SetStatusText(LS(STR_NOTHING_TO_PRINT));
}

// The printing error and the system's reason for the last failure.
void PrintErrorBox()
{
    char error[512] = "", text[1024];
    // Reads the system's last error, so it must be called before anything that could replace it.
    // Print_PrintView sets the error again just before calling here for that reason.
    GetLastErrorText(error, sizeof error);
    std::snprintf(text, sizeof text, "%s\n\n%s", LS(STR_PRINT_ERROR), error);
    MessageBox(Utils_GetBoxOwner(), text, LS(STR_WARNING), MB_OK | MB_ICONEXCLAMATION);
}

// Where a print went, in the status bar: the file, which the PDF printer
// picks in the program's data folder when none was named, or the printer.
void ShowWherePrinted(HDC dc)
{
    // The first call passes no buffer and only asks for the size; the second one fills the string.
    // A size of zero leaves it empty and moves on to the printer's name.
    std::string file(Printer_GetOutputFile(dc, nullptr, 0), '\0');
    PrinterNames names;
    const char* format = LS(STR_PRINTED_TO_FILE);
    if (!file.empty() && Printer_GetOutputFile(dc, file.data(), static_cast<DWORD>(file.size())) > 0) {
        // The string was sized for the buffer. It is cut at the terminator, so that no trailing
        // zeros are counted as part of the name.
        file.resize(std::strlen(file.c_str()));
    } else if (ReadPrinterNames(&names) && !names.device.empty()) {
        format = LS(STR_SENT_TO_PRINTER);
        file = names.device;
    } else {
        return;
    }
    // The name replaces the conversion in the format, so the two lengths plus a terminator are
    // enough for a format with a single %s.
    std::vector<char> text(std::strlen(format) + file.size() + 1);
    std::snprintf(text.data(), text.size(), format, file.c_str());
    Main_SetStatusText(text.data());
}

void SelectPaletteInto(HDC dc)
{
    if (hPalette) {
        // The palette must be selected before it can be realized. Without a palette the context
        // keeps its own.
        SelectPalette(dc, hPalette, FALSE);
        RealizePalette(dc);
    }
}

// Asks for the module that contains this code's own address. The dialog templates are loaded from
// that module, which need not be the one that started the process.
HINSTANCE Module() { return Resources_ModuleOfAddress(reinterpret_cast<const void*>(&Print_PrintView)); }

// The system print dialogs run with the toolbars disabled and bFlag[XMODE_MODAL] set,
// so that no bar reacts while they are up.
template <typename F> BOOL WithBarsDisabled(int disable, F run)
{
    // The earlier value is put back afterwards instead of 0, so a caller that was already in a
    // modal state stays in it.
    const int32_t keep = bFlag[XMODE_MODAL];
    if (disable) {
        bFlag[XMODE_MODAL] = 1;
        XToolBar_AllEnable(0);
        XToolBar_AllRedraw();
    }
    const BOOL ok = run();
    if (disable) {
        bFlag[XMODE_MODAL] = keep;
        XToolBar_AllEnable(1);
        XToolBar_AllRedraw();
    }
    return ok;
}

void DocumentName(char* name, int size)
{
    name[0] = '\0';
    // Printing still needs a document name when there is no main window or its title is empty, so
    // a fixed text stands in.
    if (hwndMain)
        GetWindowText(hwndMain, name, size);
    if (!name[0])
        std::snprintf(name, static_cast<size_t>(size), "%s", "Velmora");
}

void ShowFrame(HWND dlg)
{
    // The offsets can be negative after a drag to the left or upward. The cast to int drops the
    // fraction, and the TRUE argument makes the control show the value as signed.
    SetDlgItemInt(dlg, IDC_FRAME_H, static_cast<UINT>(static_cast<int>(printLayout.flPreviewFrameH)), TRUE);
    SetDlgItemInt(dlg, IDC_FRAME_V, static_cast<UINT>(static_cast<int>(printLayout.flPreviewFrameV)), TRUE);
}

// The preview: the pages at a reduced scale inside the owner-drawn button.
void PaintPreview(HWND dlg, HDC dc, const RECT& button)
{
    // The printer context is needed only for the page size and resolution, and is deleted before
    // any drawing. Without a usable printer nothing is drawn.
    HDC printer = Print_GetPrinterDC();
    if (!printer)
        return;
    const int pageW = GetDeviceCaps(printer, HORZRES), pageH = GetDeviceCaps(printer, VERTRES);
    const int dpiX = GetDeviceCaps(printer, LOGPIXELSX), dpiY = GetDeviceCaps(printer, LOGPIXELSY);
    DeleteDC(printer);
    if (pageW <= 0 || pageH <= 0 || dpiX <= 0 || dpiY <= 0)
        return;
    char caption[256] = "";
    GetWindowText(dlg, caption, sizeof caption);
    // The caption is rewritten at each paint, so the size added last time is cut off first.
    // Otherwise the title would grow with each repaint.
    if (char* paren = std::strstr(caption, " ("))
        *paren = '\0';
    char full[400];
    // Pixels become millimetres through the resolution: 4800 pixels at 600 per inch give 203, with
    // the fraction dropped.
    std::snprintf(full, sizeof full, "%s (%imm X %imm)", caption, static_cast<int>(pageW * kMmPerInch / dpiX),
                  static_cast<int>(pageH * kMmPerInch / dpiY));
    SetWindowText(dlg, full);

    const int bw = button.right - button.left, bh = button.bottom - button.top;
    if (bw < 2 || bh < 2)
        return;
    const double totalW = double(pageW) * iPrintPagesX, totalH = double(pageH) * iPrintPagesY;
    // The tighter direction decides. For two pages across of 4800 by 6800 in a button of 400 by
    // 300, the ratios are 9600 / 400 = 24 and 6800 / 300 = 22.7, so 24 is used and both directions
    // fit.
    flPrintPreviewRatio = static_cast<float>(std::max(totalW / bw, totalH / bh));
    // One pixel is kept free at the right and bottom because the last page frame is drawn one
    // pixel beyond its cell. In the example this gives 399 by 283.
    int pw = std::min(static_cast<int>(totalW / flPrintPreviewRatio), bw - 1);
    int ph = std::min(static_cast<int>(totalH / flPrintPreviewRatio), bh - 1);
    // Rounds down to a multiple of the page count, so that the cells are equally wide: 399 for two
    // pages becomes 398, with 199 for each. A result of zero is refused below.
    pw -= pw % iPrintPagesX;
    ph -= ph % iPrintPagesY;
    if (pw <= 0 || ph <= 0)
        return;
    FillRect(dc, &button, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    const RECT area = {button.left, button.top, button.left + pw, button.top + ph};
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));

    if (AnyLayerTakesPart()) {
        // The frame offsets are borrowed for the preview and put back after it, since they are
        // shared with printing.
        const float keepFrameH = printLayout.flFrameH, keepFrameV = printLayout.flFrameV;
        // The button's corner is added to the dragged offset, so the points come out in the
        // coordinates of the context being drawn on, wherever the button's rectangle starts.
        printLayout.flFrameH = printLayout.flPreviewFrameH + static_cast<float>(area.left);
        printLayout.flFrameV = printLayout.flPreviewFrameV + static_cast<float>(area.top);
        // The target is the reduced sheet area, and the last two arguments are its reduction
        // against the real sheets. They let a manual scale shrink with the preview and keep the
        // effective scale independent of the button's size.
        if (Print_Place(pw, ph, static_cast<float>(dpiX), static_cast<float>(dpiY), static_cast<float>(pw / totalW),
                        static_cast<float>(ph / totalH))) {
            // Line widths are worked out from this resolution, so it is reduced like the drawing:
            // 600 dots per inch at a ratio of 24 become 25.
            MediaResolution media(dpiX / flPrintPreviewRatio, dpiY / flPrintPreviewRatio);
            {
                // The inner scope ends before the second DropRenderedPieces. By then the
                // destructor has put the points back, so pieces cut afterwards are cut at screen
                // positions.
                PointMapping mapping;
                mapping.Apply();
                DropRenderedPieces();
                HRGN clip = CreateRectRgnIndirect(&area);
                // A manual scale or a drag can push the drawing beyond the sheets. The clip region
                // keeps it off the grey part of the button.
                SelectClipRgn(dc, clip);
                SelectPaletteInto(dc);
                Draw_PaintModel(nullptr, dc, &area, PAINT_PRINTING, &rectDrawWin);
                SelectClipRgn(dc, nullptr);
                DeleteObject(clip);
            }
            DropRenderedPieces();
        }
        printLayout.flFrameH = keepFrameH;
        printLayout.flFrameV = keepFrameV;
    }

    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    const int cellW = pw / iPrintPagesX, cellH = ph / iPrintPagesY;
    const int oldMode = SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 255, 255));
    SetTextColor(dc, RGB(0, 0, 0));
    for (int row = 0; row < iPrintPagesY; ++row)
        for (int col = 0; col < iPrintPagesX; ++col) {
            const int x = area.left + col * cellW, y = area.top + row * cellH;
            // Neighbouring frames overlap by one pixel, so the line between two pages is drawn in
            // the same place twice instead of side by side.
            Rectangle(dc, x, y, x + cellW + 1, y + cellH + 1);
            if (iPrintPagesX * iPrintPagesY > 1) {
                char number[16];
                // Pages are numbered row by row from 1. With three across, the first page of the
                // second row is 1 * 3 + 0 + 1 = 4. Print_PrintView uses the same formula for the
                // page range.
                std::snprintf(number, sizeof number, "%i", row * iPrintPagesX + col + 1);
                TextOut(dc, x + 2, y + 2, number, static_cast<int>(std::strlen(number)));
            }
        }
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

// State of the one preview button: its original window procedure, needed to pass messages on and
// to restore it, and the point where the current drag began.
struct PreviewDrag {
    WNDPROC oldProc = nullptr;
    POINT start = {0, 0};
    bool dragging = false;
};
PreviewDrag previewDrag;

// Turns the owner-drawn button into a surface that can be dragged. The two mouse messages are
// handled here and not passed on; all others go to the original procedure.
LRESULT CALLBACK PreviewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_LBUTTONDOWN:
        // Coordinates are signed 16-bit values. With the mouse captured the pointer can leave the
        // button, and without the cast to short a position of -5 would be read as 65531.
        previewDrag.start = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        previewDrag.dragging = true;
        SetCapture(hwnd);
        printLayout.hcurPrevious = SetCursor(LoadCursor(nullptr, IDC_SIZEALL));
        return 0;
    case WM_LBUTTONUP:
        if (previewDrag.dragging) {
            previewDrag.dragging = false;
            ReleaseCapture();
            SetCursor(printLayout.hcurPrevious);
            // The distance is added to the offset so far, so several drags add up. It counts in
            // preview pixels and is converted only when printing.
            printLayout.flPreviewFrameH += static_cast<float>(static_cast<short>(LOWORD(lParam)) - previewDrag.start.x);
            printLayout.flPreviewFrameV += static_cast<float>(static_cast<short>(HIWORD(lParam)) - previewDrag.start.y);
            printLayout.flFrameH = printLayout.flPreviewFrameH;
            printLayout.flFrameV = printLayout.flPreviewFrameV;
            ShowFrame(GetParent(hwnd));
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    }
    return CallWindowProc(previewDrag.oldProc, hwnd, msg, wParam, lParam);
}

void RepaintPreview(HWND dlg) { InvalidateRect(GetDlgItem(dlg, IDC_PREVIEW), nullptr, FALSE); }

// The limits match the range given to the up-down controls, and the lower one keeps the divisions
// by the page counts valid.
int ClampPages(int n) { return std::clamp(n, 1, static_cast<int>(MAX_PAGES)); }

INT_PTR CALLBACK PageSetupProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG: {
        for (int id : {IDC_PAGES_X, IDC_PAGES_Y}) {
            // UDM_SETRANGE expects the upper limit in the low word and the lower limit in the high
            // word, which is why MAX_PAGES comes first.
            SendDlgItemMessage(dlg, id, UDM_SETRANGE, 0, MAKELONG(MAX_PAGES, 1));
            SendDlgItemMessage(dlg, id, UDM_SETPOS, 0, MAKELONG(id == IDC_PAGES_X ? iPrintPagesX : iPrintPagesY, 0));
        }
        SetDlgItemInt(dlg, IDC_PAGES_X_TEXT, static_cast<UINT>(iPrintPagesX), FALSE);
        SetDlgItemInt(dlg, IDC_PAGES_Y_TEXT, static_cast<UINT>(iPrintPagesY), FALSE);
        CheckRadioButton(dlg, IDC_CENTRE_YES, IDC_CENTRE_NO, bPrintCentre ? IDC_CENTRE_YES : IDC_CENTRE_NO);
        CheckRadioButton(dlg, IDC_BY_LAYER, IDC_BY_GROUP, bPrintByGroup ? IDC_BY_GROUP : IDC_BY_LAYER);
        CheckRadioButton(dlg, IDC_SCALE_AUTO, IDC_SCALE_MANUAL, bPrintAutoScale ? IDC_SCALE_AUTO : IDC_SCALE_MANUAL);
        char scale[32];
        std::snprintf(scale, sizeof scale, "%g", static_cast<double>(flPrintScale));
        SetDlgItemText(dlg, IDC_SCALE, scale);
        ShowFrame(dlg);
        // A print leaves these offsets in printer pixels. They are set back to preview pixels
        // here.
        printLayout.flFrameH = printLayout.flPreviewFrameH;
        printLayout.flFrameV = printLayout.flPreviewFrameV;
        HWND preview = GetDlgItem(dlg, IDC_PREVIEW);
        // The state is cleared before the new procedure is installed, so no unfinished drag or old
        // procedure from an earlier dialog remains.
        previewDrag = PreviewDrag{};
        if (preview)
            previewDrag.oldProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtr(preview, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PreviewProc)));
        return TRUE;
    }
    case WM_VSCROLL:
    case WM_HSCROLL: {
        HWND from = reinterpret_cast<HWND>(lParam);
        if (from == GetDlgItem(dlg, IDC_PAGES_X) || from == GetDlgItem(dlg, IDC_PAGES_Y)) {
            // The high word of the UDM_GETPOS answer reports an error, so only the low word is
            // used as the position.
            const int n = ClampPages(LOWORD(SendMessage(from, UDM_GETPOS, 0, 0)));
            const bool across = from == GetDlgItem(dlg, IDC_PAGES_X);
            (across ? iPrintPagesX : iPrintPagesY) = n;
            SetDlgItemInt(dlg, across ? IDC_PAGES_X_TEXT : IDC_PAGES_Y_TEXT, static_cast<UINT>(n), FALSE);
            RepaintPreview(dlg);
            return TRUE;
        }
        break;
    }
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (item && static_cast<int>(wParam) == IDC_PREVIEW) {
            PaintPreview(dlg, item->hDC, item->rcItem);
            return TRUE;
        }
        break;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        switch (id) {
        case IDC_CENTRE_YES:
        case IDC_CENTRE_NO:
            bPrintCentre = id == IDC_CENTRE_YES;
            RepaintPreview(dlg);
            return TRUE;
        case IDC_SCALE_AUTO:
        case IDC_SCALE_MANUAL:
            bPrintAutoScale = id == IDC_SCALE_AUTO;
            RepaintPreview(dlg);
            return TRUE;
        case IDC_BY_LAYER:
        case IDC_BY_GROUP: bPrintByGroup = id == IDC_BY_GROUP; return TRUE;
        case IDC_SCALE:
            if (HIWORD(wParam) == EN_CHANGE) {
                char text[64] = "";
                GetDlgItemText(dlg, IDC_SCALE, text, sizeof text);
                float v = 0.0f;
                // While the user types, the text may be empty or incomplete for a moment. Such
                // text is ignored and the last good scale stays in force. The preview is repainted
                // only if the manual scale is in use.
                if (MyAtof(text, &v) && std::isfinite(v) && v > 0.0f) {
                    flPrintScale = v;
                    if (!bPrintAutoScale)
                        RepaintPreview(dlg);
                }
            }
            return TRUE;
        case IDC_FRAME_RESET:
            printLayout.flFrameH = printLayout.flFrameV = 0.0f;
            printLayout.flPreviewFrameH = printLayout.flPreviewFrameV = 0.0f;
            ShowFrame(dlg);
            RepaintPreview(dlg);
            return TRUE;
        case IDC_PRINTER:
            if (Print_ChoosePrinter(0)) {
                // The dialog closes and asks the main window to open it again, so that it is set
                // up afresh for the new printer. The message is posted rather than sent, so it is
                // handled after this procedure has returned.
                EndDialog(dlg, IDC_PRINTER);
                if (hwndMain)
                    PostMessage(hwndMain, WM_COMMAND, CMD_PAGE_SETUP, 0);
            }
            return TRUE;
        case IDC_PRINT:
            EndDialog(dlg, IDC_PRINT);
            // Posted for the same reason: the print dialog should come up after this one has
            // closed.
            if (hwndMain)
                PostMessage(hwndMain, WM_COMMAND, CMD_PRINT_ASK, 0);
            return TRUE;
        case IDOK:
        // Settings take effect as they are changed, so there is nothing left to commit or undo and
        // both buttons end alike.
        case IDCANCEL: EndDialog(dlg, 1); return TRUE;
        case IDHELP: Utils_ShowHelp(); return TRUE;
        }
        break;
    }
    case WM_HELP: Utils_ShowHelp(); return TRUE;
    case WM_DESTROY:
        // The button gets its own procedure back before it is destroyed, so its last messages
        // don't pass through PreviewProc, whose saved procedure is cleared here.
        if (previewDrag.oldProc) {
            if (HWND preview = GetDlgItem(dlg, IDC_PREVIEW))
                SetWindowLongPtr(preview, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previewDrag.oldProc));
            previewDrag.oldProc = nullptr;
        }
        break;
    }
    return FALSE;
}

// ---- paper format ---------------------------------------------------------------

void FillPaperEdits(HWND dlg, int width, int height)
{
    SetDlgItemInt(dlg, IDC_PAPER_WIDTH, static_cast<UINT>(width), FALSE);
    SetDlgItemInt(dlg, IDC_PAPER_HEIGHT, static_cast<UINT>(height), FALSE);
}

// A standard format can be turned but its size not edited; a custom one can be edited but not
// turned. So one pair of controls is enabled at a time.
void EnablePaperCustom(HWND dlg, bool custom)
{
    EnableWindow(GetDlgItem(dlg, IDC_PAPER_WIDTH), custom);
    EnableWindow(GetDlgItem(dlg, IDC_PAPER_HEIGHT), custom);
    EnableWindow(GetDlgItem(dlg, IDC_PORTRAIT), !custom);
    EnableWindow(GetDlgItem(dlg, IDC_LANDSCAPE), !custom);
}

// Lives on the stack of Size_EditImageFormat for as long as the modal dialog runs, and reaches
// PaperProc through the window's user data.
struct PaperDialog {
    PaperFormat* format;
    bool filling;  // edits written by the dialog itself
};

void SetPaperEdits(HWND dlg, PaperDialog* p, int width, int height)
{
    // Writing the fields sends EN_CHANGE during the call. The flag keeps PaperProc from taking
    // that as typing and switching to a custom format.
    p->filling = true;
    FillPaperEdits(dlg, width, height);
    p->filling = false;
}

void MakeCustom(HWND dlg)
{
    // The standard buttons are cleared one by one because CheckRadioButton would have to leave one
    // of them checked.
    for (int i = 0; i < kNbPaper; ++i)
        CheckDlgButton(dlg, IDC_PAPER_FIRST + i, BST_UNCHECKED);
    CheckDlgButton(dlg, IDC_PAPER_CUSTOM, BST_CHECKED);
    EnablePaperCustom(dlg, true);
}

bool ReadMillimetres(HWND dlg, int id, int* out)
{
    char text[32] = "";
    GetDlgItemText(dlg, id, text, sizeof text);
    char* end = nullptr;
    // The whole text must be a number: an empty field, a trailing blank or letter and a negative
    // value are all refused, while 0 is accepted. strtoll stops at its largest value on overflow,
    // so a very long number also fails the upper limit.
    const long long v = std::strtoll(text, &end, 10);
    if (end == text || !end || *end || v < 0 || v > 2147483647LL)
        return false;
    *out = static_cast<int>(v);
    return true;
}

INT_PTR CALLBACK PaperProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Null for messages that arrive before WM_INITDIALOG has stored the pointer.
    auto* p = reinterpret_cast<PaperDialog*>(GetWindowLongPtr(dlg, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        SetWindowLongPtr(dlg, DWLP_USER, lParam);
        p = reinterpret_cast<PaperDialog*>(lParam);
        PaperFormat& f = *p->format;
        const bool landscape = (f.iFlags & PAPER_LANDSCAPE) != 0;
        SetPaperEdits(dlg, p, f.iWidth, f.iHeight);
        int standard = -1;
        if (!(f.iFlags & PAPER_CUSTOM)) {
            for (int i = 0; i < kNbPaper && standard < 0; ++i) {
                // A landscape format is stored already turned, so the table is read with width and
                // height exchanged: 267 by 156 in landscape matches entry 0. The loop stops at the
                // first match.
                const int w = landscape ? iPaperHeight[i] : iPaperWidth[i];
                const int h = landscape ? iPaperWidth[i] : iPaperHeight[i];
                if (w == f.iWidth && h == f.iHeight)
                    standard = i;
            }
        }
        CheckRadioButton(dlg, IDC_PORTRAIT, IDC_LANDSCAPE, landscape ? IDC_LANDSCAPE : IDC_PORTRAIT);
        if (standard >= 0) {
            CheckRadioButton(dlg, IDC_PAPER_FIRST, IDC_PAPER_FIRST + kNbPaper - 1, IDC_PAPER_FIRST + standard);
            CheckDlgButton(dlg, IDC_PAPER_CUSTOM, BST_UNCHECKED);
            EnablePaperCustom(dlg, false);
        } else {
            // Reached for a format marked custom and also for one without that mark whose size is
            // not in the tables.
            MakeCustom(dlg);
        }
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id >= IDC_PAPER_FIRST && id < IDC_PAPER_FIRST + kNbPaper && HIWORD(wParam) == BN_CLICKED) {
            const int i = id - IDC_PAPER_FIRST;
            CheckRadioButton(dlg, IDC_PAPER_FIRST, IDC_PAPER_FIRST + kNbPaper - 1, id);
            CheckDlgButton(dlg, IDC_PAPER_CUSTOM, BST_UNCHECKED);
            EnablePaperCustom(dlg, false);
            const bool landscape = IsDlgButtonChecked(dlg, IDC_LANDSCAPE) == BST_CHECKED;
            // The orientation button is read at the moment of the click, so choosing another
            // format keeps the orientation already set.
            SetPaperEdits(dlg, p, landscape ? iPaperHeight[i] : iPaperWidth[i],
                          landscape ? iPaperWidth[i] : iPaperHeight[i]);
            return TRUE;
        }
        if ((id == IDC_PAPER_WIDTH || id == IDC_PAPER_HEIGHT) && HIWORD(wParam) == EN_CHANGE) {
            if (p && !p->filling)
                MakeCustom(dlg);
            return TRUE;
        }
        if (id == IDC_PAPER_CUSTOM && HIWORD(wParam) == BN_CLICKED) {
            if (IsDlgButtonChecked(dlg, IDC_PAPER_CUSTOM) == BST_CHECKED)
                MakeCustom(dlg);
            return TRUE;
        }
        if ((id == IDC_PORTRAIT || id == IDC_LANDSCAPE) && HIWORD(wParam) == BN_CLICKED) {
            char w[32] = "", h[32] = "";
            GetDlgItemText(dlg, IDC_PAPER_WIDTH, w, sizeof w);
            GetDlgItemText(dlg, IDC_PAPER_HEIGHT, h, sizeof h);
            // The two writes would otherwise look like typing and make the format custom.
            p->filling = true;
            SetDlgItemText(dlg, IDC_PAPER_WIDTH, h);
            SetDlgItemText(dlg, IDC_PAPER_HEIGHT, w);
            p->filling = false;
            return TRUE;
        }
        if (id == IDOK) {
            int w = 0, h = 0;
            // Both fields are checked before either value is stored. A bad one beeps, gets the
            // focus and leaves the caller's format unchanged.
            for (int field : {IDC_PAPER_WIDTH, IDC_PAPER_HEIGHT})
                if (!ReadMillimetres(dlg, field, field == IDC_PAPER_WIDTH ? &w : &h)) {
                    ErrorBeep(0, __FILE__, __LINE__);
                    SetFocus(GetDlgItem(dlg, field));
                    return TRUE;
                }
            p->format->iWidth = w;
            p->format->iHeight = h;
            p->format->iFlags = (IsDlgButtonChecked(dlg, IDC_PAPER_CUSTOM) == BST_CHECKED ? PAPER_CUSTOM : 0) |
                                (IsDlgButtonChecked(dlg, IDC_LANDSCAPE) == BST_CHECKED ? PAPER_LANDSCAPE : 0);
            EndDialog(dlg, 1);
            return TRUE;
        }
        if (id == IDCANCEL) {
            EndDialog(dlg, 2);
            return TRUE;
        }
        if (id == IDHELP) {
            Utils_ShowHelp();
            return TRUE;
        }
        break;
    }
    case WM_HELP: Utils_ShowHelp(); return TRUE;
    }
    return FALSE;
}

}  // namespace

// Computes scale and centring for a target and stores them in printLayout; the frame and page
// offsets are left to the caller. Returns 0 for an unusable target, or when automatic scaling
// finds no drawing to fit. kx and ky are the reduction against the real sheets: 1 for printing,
// smaller in the preview.
int Print_Place(int targetWidth, int targetHeight, float dpiX, float dpiY, float kx, float ky)
{
    PrintLayout& l = printLayout;
    if (targetWidth <= 0 || targetHeight <= 0 || !(dpiX > 0.0f) || !(dpiY > 0.0f))
        return 0;
    // A screen resolution that is not set would cause a division by zero, so a fixed value takes
    // its place.
    const float screenH = flScreenHRes > 0.0f ? flScreenHRes : 65.0f;
    const float screenV = flScreenVRes > 0.0f ? flScreenVRes : 65.0f;
    RECT box = {0, 0, 0, 0};
    const bool haveBox = Model_CalculScreenExtrema(&box, &rectDrawWin) != 0;
    if (!bPrintAutoScale && flPrintScale > 0.0f) {
        // The ratio of the resolutions keeps the physical size: from 96 on screen to 600 on the
        // printer, a scale of 1 gives 6.25 printer pixels per screen pixel. The two axes are
        // computed separately, since their resolutions may differ.
        l.flScaleX = dpiX / screenH * flPrintScale * kx;
        l.flScaleY = dpiY / screenV * flPrintScale * ky;
    } else {
        if (!haveBox)
            return 0;
        // A flat drawing (a single line) is fitted along its other side.
        const float bw = static_cast<float>(box.right - box.left), bh = static_cast<float>(box.bottom - box.top);
        float s = 0.0f;
        // 5 percent is left free as a margin. A box of 1000 by 500 on a target of 2000 by 3000
        // gives 1.9 across and 5.7 down, and the smaller one is kept so that both sides fit.
        if (bw > 0.0f)
            s = 0.95f * static_cast<float>(targetWidth) / bw;
        if (bh > 0.0f) {
            const float v = 0.95f * static_cast<float>(targetHeight) / bh;
            s = s > 0.0f ? std::min(s, v) : v;
        }
        // The box has neither width nor height, as for a single point, so there is nothing to fit
        // and the screen size is kept.
        if (!(s > 0.0f))
            s = dpiX / screenH * kx;
        l.flScaleX = l.flScaleY = s;
        // What the automatic fit amounts to as a manual scale: 1.9 where 6.25 would keep the size
        // is about 0.3. Print_GetScaleRatio reports this value.
        l.flEffectiveScale = s / (dpiX / screenH * kx);
    }
    if (bPrintCentre && haveBox) {
        const float midH = static_cast<float>(box.left + box.right) / 2.0f;
        const float midV = static_cast<float>(box.top + box.bottom) / 2.0f;
        // Puts the middle of the scaled box on the middle of the target. In the example a box from
        // 0 to 1000 gives 1000 - 500 * 1.9 = 50, the margin on each side.
        l.flCentreH = static_cast<float>(targetWidth) / 2.0f - midH * l.flScaleX;
        l.flCentreV = static_cast<float>(targetHeight) / 2.0f - midV * l.flScaleY;
    } else {
        l.flCentreH = l.flCentreV = 0.0f;
    }
    return 1;
}

void Print_ScreenToPrinter(Node* point)
{
    if (!point)
        return;
    const PrintLayout& l = printLayout;
    point->sx = l.flScaleX * point->sx + static_cast<float>(l.iPageOffsetH) + l.flCentreH + l.flFrameH;
    point->sy = l.flScaleY * point->sy + static_cast<float>(l.iPageOffsetV) + l.flCentreV + l.flFrameV;
}

// The exact reverse of Print_ScreenToPrinter under the same layout: the offsets come off first,
// then the scale is divided out. An axis with a zero scale is left alone.
void Print_PrinterToScreen(Node* point)
{
    if (!point)
        return;
    const PrintLayout& l = printLayout;
    if (l.flScaleX != 0.0f)
        point->sx = (point->sx - static_cast<float>(l.iPageOffsetH) - l.flCentreH - l.flFrameH) / l.flScaleX;
    if (l.flScaleY != 0.0f)
        point->sy = (point->sy - static_cast<float>(l.iPageOffsetV) - l.flCentreV - l.flFrameV) / l.flScaleY;
}

int Print_IsMapping(void) { return bMapping; }

float Print_GetScaleRatio(void)
{
    return (!bPrintAutoScale && flPrintScale > 0.0f) ? flPrintScale : printLayout.flEffectiveScale;
}

int Print_ChoosePrinter(int disableBars)
{
    PRINTDLG pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = Utils_GetBoxOwner();
    pd.hDevMode = printLayout.hDevMode;
    pd.hDevNames = printLayout.hDevNames;
    pd.Flags = PD_PRINTSETUP;
    // Cancelling leaves the stored printer handles as they were.
    if (!WithBarsDisabled(disableBars, [&] { return PrintDlg(&pd); }))
        return 0;
    // The dialog frees the blocks it was given when it hands back new ones.
    printLayout.hDevMode = pd.hDevMode;
    printLayout.hDevNames = pd.hDevNames;
    return 1;
}

// Creates a context for the chosen or default printer, which the caller must delete. Gives null
// when there is no printer or it can't be opened.
HDC Print_GetPrinterDC(void)
{
    PrinterNames names;
    if (!ReadPrinterNames(&names))
        return nullptr;
    const PrintLayout& l = printLayout;
    const void* mode = nullptr;
    // A block smaller than the structure is not used. The context is then created without
    // settings, which gives the driver's defaults.
    if (l.hDevMode && GlobalSize(l.hDevMode) >= sizeof(DEVMODE))
        mode = GlobalLock(l.hDevMode);
    HDC dc = CreateDC(names.driver.c_str(), names.device.c_str(), names.output.empty() ? nullptr : names.output.c_str(),
                      mode);
    // The reason a printer was refused outlives the unlock, which clears it.
    const DWORD error = GetLastError();
    if (mode)
        GlobalUnlock(l.hDevMode);
    SetLastError(error);
    return dc;
}

int Print_PageSetup(void)
{
    const INT_PTR r = DialogBoxParam(Module(), MAKEINTRESOURCE(DLG_PAGE_SETUP), Utils_GetBoxOwner(), PageSetupProc, 0);
    // Any other result, including a dialog that could not be created, is reported as 1. The two
    // special values tell the caller which button closed the dialog.
    return r == IDC_PRINT || r == IDC_PRINTER ? static_cast<int>(r) : 1;
}

int Size_EditImageFormat(PaperFormat* format)
{
    if (!format)
        return 2;
    PaperDialog p{format, false};
    const INT_PTR r = DialogBoxParam(Module(), MAKEINTRESOURCE(DLG_PAPER), Utils_GetBoxOwner(), PaperProc,
                                     reinterpret_cast<LPARAM>(&p));
    return r == 1 ? 1 : 2;
}

int Print_PrintView(int ask)
{
    // Refused without a message, before any dialog is shown.
    if (pCurPov && pCurPov->iRenderMode == RENDER_OPENGL)
        return 0;
    if (!AnyLayerTakesPart()) {
        NothingToPrint();
        return 0;
    }
    const int pages = iPrintPagesX * iPrintPagesY;
    int fromPage = 1, toPage = pages;
    if (ask) {
        PRINTDLG pd{};
        pd.lStructSize = sizeof pd;
        pd.hwndOwner = Utils_GetBoxOwner();
        pd.hDevMode = printLayout.hDevMode;
        pd.hDevNames = printLayout.hDevNames;
        // With a single page there is no range to choose, so the page fields are disabled.
        pd.Flags = PD_NOSELECTION | (pages > 1 ? DWORD(0) : DWORD(PD_NOPAGENUMS));
        pd.nMinPage = pd.nFromPage = 1;
        pd.nMaxPage = pd.nToPage = static_cast<WORD>(pages);
        pd.nCopies = 1;
        if (!WithBarsDisabled(1, [&] { return PrintDlg(&pd); }))
            return 0;
        printLayout.hDevMode = pd.hDevMode;
        printLayout.hDevNames = pd.hDevNames;
        if (pd.Flags & PD_PAGENUMS) {
            // The dialog's range is limited again to the pages that exist, whatever it returned.
            fromPage = std::max<int>(pd.nFromPage, 1);
            toPage = std::min<int>(pd.nToPage, pages);
        }
    }
    HDC dc = Print_GetPrinterDC();
    if (!dc) {
        PrintErrorBox();
        return 0;
    }
    char name[256];
    DocumentName(name, sizeof name);
    DOCINFO doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = name;
    if (StartDoc(dc, &doc) <= 0) {
        PrintErrorBox();
        DeleteDC(dc);
        return 0;
    }
    const int pageW = GetDeviceCaps(dc, HORZRES), pageH = GetDeviceCaps(dc, VERTRES);
    const int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    const bool plotter = GetDeviceCaps(dc, TECHNOLOGY) == DT_PLOTTER;
    const int flags = plotter ? int(PAINT_PRINTING | PAINT_PLOTTER) : int(PAINT_PRINTING);
    PrintLayout& l = printLayout;
    // The offset was dragged in preview pixels and is turned into printer pixels with the ratio of
    // the last painted preview.
    l.flFrameH = flPrintPreviewRatio * l.flPreviewFrameH;
    l.flFrameV = flPrintPreviewRatio * l.flPreviewFrameV;
    l.iPageOffsetH = l.iPageOffsetV = 0;
    // The drawing is fitted to the whole grid as if it were one sheet: two pages of 4800 across
    // make a target 9600 wide. Each page then shows its own part through the page offset.
    const bool placed = Print_Place(pageW * iPrintPagesX, pageH * iPrintPagesY, static_cast<float>(dpiX),
                                    static_cast<float>(dpiY), 1.0f, 1.0f) != 0;
    bool ok = placed;
    DWORD failure = ERROR_SUCCESS;  // why a page failed
    if (ok) {
        // Declared before mapping, so on leaving the block the points are restored first and then
        // the resolution.
        MediaResolution media(static_cast<float>(dpiX), static_cast<float>(dpiY));
        PointMapping mapping;
        const RECT page = {0, 0, pageW, pageH};
        // One pass of all pages for the whole group, or for each layer alone.
        std::vector<int> passes;
        // Separate passes are made only in wireframe mode. Three layers on a grid of two pages
        // then give six sheets, all at the scale and position found for the whole drawing, so the
        // sheets match when laid over each other.
        const bool byLayer = !bPrintByGroup && pCurPov && pCurPov->iRenderMode == RENDER_WIREFRAME;
        if (byLayer) {
            for (int i = iFirstLayer; pLayer && i <= iLastLayer; ++i)
                if (TakesPart(pLayer[i]))
                    passes.push_back(i);
        } else {
            // -1 marks the pass that leaves the layer range as it is.
            passes.push_back(-1);
        }
        const int keepFirst = iFirstLayer, keepLast = iLastLayer;
        for (int slot : passes) {
            if (slot >= 0)
                iFirstLayer = iLastLayer = slot;
            for (int row = 0; ok && row < iPrintPagesY; ++row)
                for (int col = 0; ok && col < iPrintPagesX; ++col) {
                    const int number = row * iPrintPagesX + col + 1;
                    if (number < fromPage || number > toPage)
                        continue;
                    // Moves the drawing left and up by the pages already passed, so that this
                    // page's part starts at 0, 0. It has to be set before Apply, which reads it.
                    l.iPageOffsetH = -col * pageW;
                    l.iPageOffsetV = -row * pageH;
                    mapping.Apply();
                    if (StartPage(dc) <= 0) {
                        // Kept at once, because the restoring and cleaning up that follow could
                        // replace the system's last error.
                        failure = GetLastError();
                        ok = false;
                        break;
                    }
                    SelectPaletteInto(dc);
                    // Pieces cut for the previous page have that page's positions, so they are
                    // dropped before each page is drawn.
                    DropRenderedPieces();
                    Draw_PaintModel(nullptr, dc, &page, flags, &rectDrawWin);
                    if (EndPage(dc) <= 0) {
                        failure = GetLastError();
                        ok = false;
                    }
                }
            iFirstLayer = keepFirst;
            iLastLayer = keepLast;
        }
    }
    // The screen's own pieces are cut again at its next paint.
    DropRenderedPieces();
    l.iPageOffsetH = l.iPageOffsetV = 0;
    // A failure leaves no file behind and says why.
    int result = 0;
    if (!placed) {
        // The document has already been started, so it is aborted rather than ended, and no empty
        // job is sent.
        AbortDoc(dc);
        NothingToPrint();
    } else if (!ok) {
        AbortDoc(dc);
        SetLastError(failure);
        PrintErrorBox();
    } else if (EndDoc(dc) <= 0) {
        // Ending the document can fail too, even after all pages went through, so success is
        // reported only past this point.
        PrintErrorBox();
    } else {
        // Needs the context to ask for the output file, so it runs before DeleteDC.
        ShowWherePrinted(dc);
        result = 1;
    }
    DeleteDC(dc);
    return result;
}
