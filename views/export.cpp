// The view as a BMP picture. The picture is painted again off screen at the
// size the user asked, by the same pipeline as the drawing window (or by
// OpenGL into the memory bitmap in that render mode), and written
// with its own file and information headers.
#include "views/export.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "skarnel/skarnel.h"

#include "model/extrema.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/modelview.h"
#include "model/utils.h"
#include "sdk/velmora_model.h"

#include "views/dialogbox.h"
#include "views/draw.h"
#include "views/paint.h"
#include "views/pov.h"
#include "views/render/opengl.h"

// Asks for a picture size, paints the model again into a memory bitmap of that size and writes it
// as an uncompressed BMP. Bitmap_AskSize leaves an accepted size in the two globals here and
// Bitmap_SaveView reads them, so a save uses the last accepted size, or 640 x 480 before there is
// one. The save checks the size first, lets PaintInto borrow and restore the global view state,
// then reads the rows back. Headers, colour table and rows are gathered in one buffer before the
// output file is created.
int iBitmapWidth = 640;
int iBitmapHeight = 480;

namespace {

enum {
    DLG_BITMAP_SIZE = 416,
    IDC_BITMAP_WIDTH = 1435,
    IDC_BITMAP_HEIGHT = 1436,
    STR_BITMAP_TOO_BIG = 26690,
    STR_WARNING = 25190,
};

// Sizes in the file, written as numbers because the compiler may pad a structure that mirrors the
// 14-byte header.
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr DWORD kWriteChunk = 1024;

// The header and the largest colour table, as GetDIBits fills them.
struct InfoWithTable {
    BITMAPINFOHEADER header;
    // Has to follow the header directly: the structure is passed as a BITMAPINFO, whose bmiColors
    // then falls on this array.
    RGBQUAD colours[256];
};

// Above 8 bits a pixel holds its colour itself, so 16, 24 and 32 give 0 and the file has no table.
int ColourCount(int bitsPerPixel)
{
    return bitsPerPixel == 1 ? 2 : bitsPerPixel == 4 ? 16 : bitsPerPixel == 8 ? 256 : 0;
}

// Rounds up to the next depth in the list, so 15 becomes 16; anything above 32 becomes 32.
int StoredDepth(int bitsPerPixel)
{
    for (int b : {1, 4, 8, 16, 24, 32})
        if (bitsPerPixel <= b)
            return b;
    return 32;
}

// The dialog writes one edit from the other; the flag keeps that write from
// echoing back.
struct SizeDialog {
    bool writing = false;
    // Start at 1 so that WriteProportional can divide by them even when the drawing window has no
    // extent.
    int windowWidth = 1, windowHeight = 1;
};

// Takes a whole number from 1 to the largest int, with blanks allowed after it: "640 " passes,
// while "640x", "0" and an empty edit fail. On failure *out is left alone.
bool ReadSize(HWND dlg, int id, int* out)
{
    char text[32] = "";
    GetDlgItemText(dlg, id, text, sizeof text);
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    while (end && *end == ' ')
        ++end;
    // end == text means no digits were found. Too many digits make strtoll return its largest
    // value, which the upper limit refuses.
    if (end == text || !end || *end || v < 1 || v > 2147483647LL)
        return false;
    *out = static_cast<int>(v);
    return true;
}

// Keeps the window's proportions: for an 800 x 600 window, typing the width 400 writes the height
// 600 * 400 / 800 = 300. The division rounds down, so an empty edit, counted as 1, gives the
// height 0, which ReadSize refuses on OK.
void WriteProportional(HWND dlg, SizeDialog* s, int changed)
{
    char text[32] = "";
    GetDlgItemText(dlg, changed, text, sizeof text);
    long long v = std::atoll(text);
    if (v < 1)
        v = 1;
    const long long other =
        changed == IDC_BITMAP_WIDTH ? s->windowHeight * v / s->windowWidth : s->windowWidth * v / s->windowHeight;
    s->writing = true;
    SetDlgItemInt(dlg, changed == IDC_BITMAP_WIDTH ? IDC_BITMAP_HEIGHT : IDC_BITMAP_WIDTH,
                  static_cast<UINT>(other > 2147483647LL ? 2147483647LL : other), FALSE);
    s->writing = false;
}

INT_PTR CALLBACK SizeProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* s = reinterpret_cast<SizeDialog*>(GetWindowLongPtr(dlg, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowLongPtr(dlg, DWLP_USER, lParam);
        s = reinterpret_cast<SizeDialog*>(lParam);
        // Filling the first edit sends EN_CHANGE at once; without the flag that would already
        // compute the second edit from it.
        s->writing = true;
        SetDlgItemInt(dlg, IDC_BITMAP_WIDTH, static_cast<UINT>(s->windowWidth), FALSE);
        SetDlgItemInt(dlg, IDC_BITMAP_HEIGHT, static_cast<UINT>(s->windowHeight), FALSE);
        s->writing = false;
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (HIWORD(wParam) == EN_CHANGE && (id == IDC_BITMAP_WIDTH || id == IDC_BITMAP_HEIGHT)) {
            // s is null for a message that comes before WM_INITDIALOG has stored the pointer.
            if (s && !s->writing)
                WriteProportional(dlg, s, id);
            return TRUE;
        }
        if (id == IDOK) {
            int w = 0, h = 0;
            // Both edits are read into locals before the globals change, so a bad height cannot
            // leave a new width beside the old height. The dialog stays open with the focus on the
            // first edit that failed.
            for (int field : {IDC_BITMAP_WIDTH, IDC_BITMAP_HEIGHT}) {
                if (!ReadSize(dlg, field, field == IDC_BITMAP_WIDTH ? &w : &h)) {
                    ErrorBeep(0, __FILE__, __LINE__);
                    SetFocus(GetDlgItem(dlg, field));
                    return TRUE;
                }
            }
            iBitmapWidth = w;
            iBitmapHeight = h;
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        if (id == IDCANCEL) {
            EndDialog(dlg, IDCANCEL);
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

// The resource text is the format string, so its placeholders must suit two ints, width then
// height.
void RefuseSize(int width, int height)
{
    char text[512];
    std::snprintf(text, sizeof text, LS(STR_BITMAP_TOO_BIG), width, height);
    MessageBox(Utils_GetBoxOwner(), text, LS(STR_WARNING), MB_OK | MB_ICONEXCLAMATION);
}

// Low byte first whatever the processor's order: 19778 is 77 * 256 + 66, stored as 66, 77, the
// letters B and M.
void Put16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// The 14-byte file header and the 40-byte information header, field by field.
void StoreHeaders(uint8_t* out, const BITMAPINFOHEADER& h, int colours)
{
    // Where the pixels start: 14 + 40 + 4 * 256 = 1078 with a table of 256 colours, 54 without a
    // table.
    const uint32_t offset = kFileHeaderSize + kInfoHeaderSize + 4u * static_cast<uint32_t>(colours);
    Put16(out, 19778);  // "BM"
    StoreUInt32(out + 2, offset + h.biSizeImage);
    StoreUInt32(out + 6, 0);
    StoreUInt32(out + 10, offset);
    uint8_t* i = out + kFileHeaderSize;
    StoreUInt32(i, kInfoHeaderSize);
    StoreInt32(i + 4, h.biWidth);
    StoreInt32(i + 8, h.biHeight);
    Put16(i + 12, h.biPlanes);
    Put16(i + 14, h.biBitCount);
    StoreUInt32(i + 16, h.biCompression);
    StoreUInt32(i + 20, h.biSizeImage);
    StoreInt32(i + 24, 0);
    StoreInt32(i + 28, 0);
    StoreUInt32(i + 32, h.biClrUsed);
    StoreUInt32(i + 36, 0);
}

// Writes in pieces of at most 1024 bytes, so 2500 bytes go as 1024, 1024 and 452. A piece written
// only in part counts as a failure.
bool WriteAll(HANDLE file, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const DWORD chunk = size < kWriteChunk ? static_cast<DWORD>(size) : kWriteChunk;
        DWORD written = 0;
        if (!WriteFile(file, data, chunk, &written, nullptr) || written != chunk)
            return false;
        data += chunk;
        size -= chunk;
    }
    return true;
}

// The paint at the picture's size, with everything the drawing window relies
// on put back afterwards.
void PaintInto(HDC windowDc, HDC memDc, const RECT& target)
{
    const int keepBitBlt = bPaintWithBitBlt;
    bPaintWithBitBlt = 0;
    const bool openGl = pCurPov && pCurPov->iRenderMode == RENDER_OPENGL;
    // The window's context is given up and one made on the memory DC, so that OpenGL draws into
    // the bitmap; the end of the function swaps them back.
    if (openGl) {
        OpenGL_ReleaseContext();
        OpenGL_CreateContext(memDc, 1);
    }
    const int winW = rectDrawWin.right - rectDrawWin.left, winH = rectDrawWin.bottom - rectDrawWin.top;
    const int w = target.right, h = target.bottom;
    const bool resized = w != winW || h != winH;
    Pov saved{};
    Pov* const pov = pCurPov;
    const int keepImageMode = bChangePovOrImage;
    const bool imageMode = pov && !Model_IsOrthoView(iLastShow) && bChangePovOrImage == 0;
    // Comes from the widths alone and serves both axes, so a picture of other proportions is not
    // stretched. A window 800 wide and a picture 1600 wide give 2.
    const float factor = winW > 0 ? static_cast<float>(w) / static_cast<float>(winW) : 1.0f;
    // The window's centre goes to the picture's centre.
    const int dx = (target.left + target.right) / 2 - (rectDrawWin.left + rectDrawWin.right) / 2;
    // With a window of 800 x 600 at the origin and a picture of 1600 x 1200, dx is 800 - 400 = 400
    // and dy is 600 - 300 = 300.
    const int dy = (target.top + target.bottom) / 2 - (rectDrawWin.top + rectDrawWin.bottom) / 2;
    if (resized && pov) {
        // A copy of the whole structure, taken before the zoom, since pov points at the live one.
        saved = *pov;
        if (imageMode) {
            // A zoomed image is not reproducible from the point of view: the
            // projected points themselves are scaled there and back.
            Model_ScaleProjectedImage(factor, dx, dy, &target);
        } else {
            Model_Zoom(factor, &target);
        }
    }
    // A palette is selected per DC, so the memory DC needs it before anything is drawn there.
    if (hPalette) {
        SelectPalette(memDc, hPalette, FALSE);
        RealizePalette(memDc);
    }
    Draw_PaintModel(hwndDraw, memDc, &target, PAINT_FULL, &target);
    if (resized && pov) {
        if (imageMode) {
            // Inverse of the scale above about the picture's centre, then the shift back.
            Model_ScaleProjectedImage(1.0f / factor, 0, 0, &target);
            Model_ScaleProjectedImage(1.0f, -dx, -dy, &target);
        } else {
            *pov = saved;
            // Must follow the restored point of view: run earlier, it would work from the zoomed
            // one.
            Model_Calcul(5, &rectDrawWin);
        }
        // Comes after the restoring calls, so that nothing they or the paint leave in the flag
        // survives.
        bChangePovOrImage = keepImageMode;
    }
    if (openGl) {
        OpenGL_ReleaseContext();
        OpenGL_CreateContext(windowDc, 0);
    }
    bPaintWithBitBlt = keepBitBlt;
}

}  // namespace

// Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4 words, 16
// bytes. The 64-bit product cannot overflow, even for the largest int extents at 32 bits.
uint64_t Bitmap_ImageSize(int width, int height, int bitsPerPixel)
{
    if (width < 1 || height < 1 || bitsPerPixel < 1 || bitsPerPixel > 32)
        return 0;
    const uint64_t bits = static_cast<uint64_t>(width) * static_cast<uint64_t>(StoredDepth(bitsPerPixel));
    const uint64_t stride = (bits + 31) / 32 * 4;
    return stride * static_cast<uint64_t>(height);
}

// The dialog opens with the window's size, not the last picture size. Any result other than IDOK,
// a dialog that failed to open included, returns 2.
int Bitmap_AskSize(void)
{
    SizeDialog s;
    if (rectDrawWin.right - rectDrawWin.left > 0)
        s.windowWidth = rectDrawWin.right - rectDrawWin.left;
    if (rectDrawWin.bottom - rectDrawWin.top > 0)
        s.windowHeight = rectDrawWin.bottom - rectDrawWin.top;
    const INT_PTR r = Utils_DialogBox(DLG_BITMAP_SIZE, SizeProc, reinterpret_cast<LPARAM>(&s));
    return r == IDOK ? 1 : 2;
}

int Bitmap_MakeInfoHeader(HBITMAP bitmap, BITMAPINFO* info)
{
    BITMAP bm{};
    if (!bitmap || !info || !GetObject(bitmap, sizeof bm, &bm) || bm.bmWidth < 1 || bm.bmHeight < 1)
        return -1;
    // Depth is bits per plane times planes, so four planes of one bit are stored as 4 bits per
    // pixel.
    const int depth = StoredDepth(bm.bmBitsPixel * (bm.bmPlanes ? bm.bmPlanes : 1));
    const uint64_t size = Bitmap_ImageSize(bm.bmWidth, bm.bmHeight, depth);
    const int colours = ColourCount(depth);
    // Leaves room for both headers and the largest table, 256 * 4 = 1024 bytes, so the total file
    // size also fits its 32-bit field.
    if (!size || size > 0xFFFFFFFFull - kFileHeaderSize - kInfoHeaderSize - 1024)
        return -1;
    BITMAPINFOHEADER& h = info->bmiHeader;
    std::memset(&h, 0, sizeof h);
    h.biSize = kInfoHeaderSize;
    h.biWidth = bm.bmWidth;
    h.biHeight = bm.bmHeight;  // positive: rows bottom up
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(depth);
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(size);
    h.biClrUsed = static_cast<DWORD>(colours);
    std::memset(info->bmiColors, 0, sizeof(RGBQUAD) * static_cast<size_t>(colours ? colours : 1));
    return colours;
}

void Bitmap_SaveView(const char* path)
{
    if (!path || !*path || !hwndDraw)
        return;
    const int width = iBitmapWidth, height = iBitmapHeight;
    // The memory bitmap is drawn at 32 bits per pixel whatever the file gets.
    const uint64_t surface = Bitmap_ImageSize(width, height, 32);
    // Tested before any GDI object exists. 16000 x 8000 needs 512,000,000 bytes and passes; 20000
    // x 10000 needs 800,000,000, above the limit of 536,870,912.
    if (!surface || surface > BITMAP_MAX_IMAGE_BYTES) {
        RefuseSize(width, height);
        return;
    }
    HDC windowDc = GetDC(hwndDraw);
    if (!windowDc)
        return;
    HDC memDc = CreateCompatibleDC(windowDc);
    HBITMAP bitmap = memDc ? CreateCompatibleBitmap(windowDc, width, height) : nullptr;
    if (!bitmap) {
        if (memDc)
            DeleteDC(memDc);
        ReleaseDC(hwndDraw, windowDc);
        RefuseSize(width, height);
        return;
    }
    HGDIOBJ oldBitmap = SelectObject(memDc, bitmap);
    const RECT target = {0, 0, width, height};
    PaintInto(windowDc, memDc, target);
    // GetDIBits requires that the bitmap is not selected into a DC, and DeleteObject fails on one
    // that is.
    SelectObject(memDc, oldBitmap);

    InfoWithTable info{};
    BITMAPINFO* bi = reinterpret_cast<BITMAPINFO*>(&info);
    const int colours = Bitmap_MakeInfoHeader(bitmap, bi);
    std::vector<uint8_t> file;
    bool ok = colours >= 0;
    if (ok) {
        const size_t offset = kFileHeaderSize + kInfoHeaderSize + 4u * static_cast<size_t>(colours);
        file.assign(offset + info.header.biSizeImage, 0);
        // Returns the number of rows copied; fewer than the height fails the save. For shallow
        // bitmaps the call also fills info.colours, which the loop below stores as blue, green,
        // red, zero.
        ok = GetDIBits(memDc, bitmap, 0, static_cast<UINT>(height), file.data() + offset, bi, DIB_RGB_COLORS) == height;
        for (int c = 0; c < colours; ++c) {
            uint8_t* q = file.data() + kFileHeaderSize + kInfoHeaderSize + 4 * c;
            q[0] = info.colours[c].rgbBlue;
            q[1] = info.colours[c].rgbGreen;
            q[2] = info.colours[c].rgbRed;
            q[3] = 0;
        }
        // GetDIBits fills in what it knows; the stored header is ours.
        Bitmap_MakeInfoHeader(bitmap, bi);
        StoreHeaders(file.data(), info.header, colours);
    }
    DeleteDC(memDc);
    DeleteObject(bitmap);
    ReleaseDC(hwndDraw, windowDc);
    // Tested only after the GDI objects are released, so a failed read leaks nothing.
    if (!ok)
        return;
    // CREATE_ALWAYS empties an existing file, so it waits until the whole picture is in memory; a
    // failure before this point leaves the old file as it was.
    HANDLE out = CreateFile(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE)
        return;
    const bool written = WriteAll(out, file.data(), file.size());
    // Has to precede DeleteFile: the file was opened without sharing, so it cannot be deleted
    // while this handle is open.
    CloseHandle(out);
    // A half-written picture is worse than none.
    if (!written)
        DeleteFile(path);
}
