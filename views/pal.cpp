// Palettes: the list, the current palette, the palette file and its checks,
// ramps, the clipboard and the palette manager dialog. The manager dialog lives in pal_dialog.cpp.
#include "views/pal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/filebytes.h"

#include "skarnel/skarnel.h"

#include "model/document.h"
#include "model/layerwin.h"
#include "model/utils.h"

#include "views/appwindow.h"
#include "views/dialogbox.h"
#include "views/draw.h"
#include "views/filename.h"
#include "views/pov.h"
#include "views/render/opengl.h"

// Keeps a global array of named palette handles and a copy of the current palette's colours, and
// moves both through files, fixed-size records, the clipboard and a modal dialog. Files are read
// into a separate list whose handles then pass one by one to the global list. Pal_ChangeCur makes
// an entry current: it stores the index in the point of view, sets hPalette and refills
// peCurPalette. Code that changes a palette's entries or replaces a handle must call it
// afterwards, because the grid is painted from that copy. In the dialog, GridProc and ManagerProc
// turn input into commands that edit the palette and then refresh through Apply or Select.
static_assert(sizeof(PALETTEENTRY) == 4, "palette entry");

// Allocated with realloc, so Pal_Append may move it: keep indices across an append, not Pal
// pointers. The list owns the handles in it.
Pal* pPalette = nullptr;
int iNbPalette = 0;
// A snapshot, not a live view: SetPaletteEntries on the current palette does not show here until
// Pal_ChangeCur copies the entries again.
PALETTEENTRY peCurPalette[PAL_ENTRIES];
int bSmallPalette = 1;

namespace {

constexpr char kMagic[4] = {'V', 'M', 'P', 'A'};

// Stores the low byte first whatever the machine's byte order: 0x01020304 becomes 04 03 02 01.
// GetU32 is the exact reverse.
void PutU32(uint8_t* p, uint32_t v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
    p[2] = (uint8_t)(v >> 16);
    p[3] = (uint8_t)(v >> 24);
}

uint32_t GetU32(const uint8_t* p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

// Clearing the whole field first ends even a cut name with a null and leaves no stray bytes after
// a short one, which matters because Pal_WriteFile writes the full field. src must not be dst,
// since it would be cleared before the copy. A null src gives an empty name.
void CopyName(char dst[PAL_NAME_LEN], const char* src)
{
    memset(dst, 0, PAL_NAME_LEN);
    if (src)
        strncpy(dst, src, PAL_NAME_LEN - 1);
}

const char* ProductName() { return szProductName[0] ? szProductName : "Velmora"; }

void Refuse(const char* path, const char* why)
{
    char text[600];
    snprintf(text, sizeof text, "%s\n%s", path, why);
    MessageBox(Utils_GetBoxOwner(), text, "Erreur d'acc\xe8s fichier", MB_OK | MB_ICONINFORMATION);
}

// The caller owns the result and must keep count within PAL_ENTRIES, the size of the buffer.
// LOGPALETTE declares a single entry at its end, so the variable part needs this larger block.
HPALETTE MakePalette(const PALETTEENTRY* entries, int count)
{
    std::vector<uint8_t> buf(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * (size_t)PAL_ENTRIES);
    auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
    // 0x300 is the version number Windows requires in a LOGPALETTE.
    lp->palVersion = 0x300;
    lp->palNumEntries = (WORD)count;
    memcpy(lp->palPalEntry, entries, sizeof(PALETTEENTRY) * (size_t)count);
    return CreatePalette(lp);
}

void FreeList(Pal* list, int count)
{
    for (int i = 0; i < count; i++)
        if (list[i].hPal)
            DeleteObject(list[i].hPal);
    free(list);
}

// Reads and checks the whole file before anything is built, so that a
// damaged file changes nothing. `report` off keeps start-up silent.
int ReadPalettes(const char* path, Pal** list, int* count, bool report)
{
    std::vector<uint8_t> data;
    const int read = FileBytes_Read(path, &data);
    // A file that cannot be opened gives 0 without a message, whatever report says; so does one
    // with another signature below.
    if (read == FILEBYTES_CANNOT_OPEN)
        return 0;
    if (read != FILEBYTES_READ) {
        if (report)
            Refuse(path, "Le fichier de palettes n'a pas pu \xeatre lu.");
        return 0;
    }

    if (data.size() < 4 || memcmp(data.data(), kMagic, 4) != 0)
        return 0;
    if (data.size() < (size_t)PAL_FILE_HEADER) {
        if (report)
            Refuse(path, "Fichier de palettes incomplet.");
        return 0;
    }
    int32_t n = (int32_t)GetU32(data.data() + 12);
    // Dividing the remaining size by the record size, instead of multiplying n, keeps a huge count
    // from overflowing. With room for three records, n = 4 is refused and n = 3 passes; extra
    // bytes after the last record are accepted.
    if (n < 0 || (size_t)n > (data.size() - PAL_FILE_HEADER) / PAL_FILE_RECORD) {
        if (report)
            Refuse(path, "Le nombre de palettes ne correspond pas \xe0 la taille du fichier.");
        return 0;
    }
    // A count of zero is a valid file: the list stays null and the function still returns 1, so
    // callers must look at the count as well.
    Pal* built = n ? static_cast<Pal*>(calloc((size_t)n, sizeof(Pal))) : nullptr;
    if (n && !built)
        return 0;
    const uint8_t* at = data.data() + PAL_FILE_HEADER;
    for (int i = 0; i < n; i++, at += PAL_FILE_RECORD) {
        memcpy(built[i].szName, at, PAL_NAME_LEN);
        // The name field in the file may fill all its bytes, so the last one is forced to null
        // before the name is used as a string.
        built[i].szName[PAL_NAME_LEN - 1] = 0;
        PALETTEENTRY entries[PAL_ENTRIES];
        for (int e = 0; e < PAL_ENTRIES; e++) {
            const uint8_t* p = at + PAL_NAME_LEN + 4 * e;
            entries[e] = PALETTEENTRY{p[0], p[1], p[2], p[3]};
        }
        built[i].hPal = MakePalette(entries, PAL_ENTRIES);
        if (!built[i].hPal) {
            // Only the i palettes already made are released; the outputs are set after the loop,
            // so a failure leaves the caller's variables as they were.
            FreeList(built, i);
            return 0;
        }
    }
    *list = built;
    *count = n;
    return 1;
}

}  // namespace

extern "C" {

// Record layout: size at 0, four zero bytes at 4, name from 8. The handle has no meaning outside
// this process, so it is not stored.
void Pal_ToStored(const Pal* pal, uint8_t out[PAL_STORED_SIZE])
{
    PutU32(out, (uint32_t)pal->iSize);
    PutU32(out + 4, 0);
    memcpy(out + 8, pal->szName, PAL_NAME_LEN);
    out[8 + PAL_NAME_LEN - 1] = 0;
}

// hPal comes back null, so the entry has no palette until the caller supplies one.
void Pal_FromStored(Pal* pal, const uint8_t in[PAL_STORED_SIZE])
{
    pal->iSize = (int32_t)GetU32(in);
    pal->hPal = nullptr;
    memcpy(pal->szName, in + 8, PAL_NAME_LEN);
    pal->szName[PAL_NAME_LEN - 1] = 0;
}

// Returns -1 only for an empty list. A point of view whose index no longer fits, for example 4
// with three palettes left, falls back to 0, so a result of 0 or more can index pPalette directly.
int Pal_CurIndex(void)
{
    if (iNbPalette <= 0 || !pPalette)
        return -1;
    int i = pCurPov ? pCurPov->iPalette : 0;
    return (i < 0 || i >= iNbPalette) ? 0 : i;
}

// Calling it with the index that is already current is useful: it copies the entries again after
// an edit. An index out of range becomes 0, and the return value is the index really used.
int Pal_ChangeCur(int index, int redraw)
{
    if (index < 0 || index >= iNbPalette)
        index = 0;
    if (pCurPov)
        pCurPov->iPalette = index;
    // Cleared first so that an empty list, or a palette with fewer entries, leaves zeros and not
    // colours of the previous palette.
    memset(peCurPalette, 0, sizeof peCurPalette);
    if (iNbPalette > 0 && pPalette) {
        hPalette = pPalette[index].hPal;
        GetPaletteEntries(hPalette, 0, PAL_ENTRIES, peCurPalette);
    }
    OpenGL_DeleteList();
    // The test is for exactly 1; any other value updates the state without repainting the drawing
    // and layer windows.
    if (redraw == 1) {
        if (hwndDraw)
            InvalidateRect(hwndDraw, nullptr, FALSE);
        if (hwndLayer)
            InvalidateRect(hwndLayer, nullptr, FALSE);
    }
    return index;
}

// On success the list takes over the handle and the new index is returned. On -1 the handle still
// belongs to the caller, who must delete it.
int Pal_Append(HPALETTE palette, const char* name, int size)
{
    if (!palette)
        return -1;
    // The result goes into a separate pointer because a failed realloc leaves the old block valid;
    // pPalette and the count then stay as they were.
    auto* grown = static_cast<Pal*>(realloc(pPalette, sizeof(Pal) * (size_t)(iNbPalette + 1)));
    if (!grown)
        return -1;
    pPalette = grown;
    Pal& p = pPalette[iNbPalette];
    p.iSize = size;
    p.hPal = palette;
    CopyName(p.szName, name);
    return iNbPalette++;
}

void Pal_LoadStandard(void)
{
    char dir[1024] = "";
    if (szAppDir[0])
        snprintf(dir, sizeof dir, "%s", szAppDir);
    else
        Platform_ProgramFolder(dir, sizeof dir);
    char path[1200];
    snprintf(path, sizeof path, "%s/Standard.PAL", dir);
    Pal* read = nullptr;
    int n = 0;
    if (ReadPalettes(path, &read, &n, false) && n > 0) {
        for (int i = 0; i < n; i++) {
            // Clearing a handle that has moved to the global list keeps FreeList from deleting a
            // palette in use; handles that could not be appended stay and are deleted there.
            if (Pal_Append(read[i].hPal, read[i].szName, read[i].iSize) >= 0)
                read[i].hPal = nullptr;
        }
    }
    if (read)
        FreeList(read, n);
    // Without a readable standard file the list still gets one entry, so Pal_ChangeCur has a
    // palette to make current.
    if (iNbPalette == 0)
        Pal_Append(Palette_DefaultPalette(), ProductName(), PAL_STORED_SIZE);
    Pal_ChangeCur(0, 0);
}

int Pal_ReadFile(const char* path, Pal** list, int* count) { return ReadPalettes(path, list, count, true); }

int Pal_WriteFile(const char* path, const Pal* list, int count)
{
    FILE* f = fopen(path, "wb");
    if (!f) {
        FileErrorBox(INVALID_HANDLE_VALUE, __FILE__, __LINE__);
        return 0;
    }
    uint8_t header[PAL_FILE_HEADER] = {};
    memcpy(header, kMagic, 4);
    // A negative count is written as zero, which agrees with the loop below writing no records.
    PutU32(header + 12, (uint32_t)std::max(count, 0));
    bool ok = fwrite(header, 1, sizeof header, f) == sizeof header;
    for (int i = 0; ok && i < count; i++) {
        uint8_t rec[PAL_FILE_RECORD] = {};
        memcpy(rec, list[i].szName, PAL_NAME_LEN);
        rec[PAL_NAME_LEN - 1] = 0;
        // Zeroed first, so entries that GetPaletteEntries does not supply are written as zeros and
        // not as stack contents.
        PALETTEENTRY entries[PAL_ENTRIES] = {};
        GetPaletteEntries(list[i].hPal, 0, PAL_ENTRIES, entries);
        for (int e = 0; e < PAL_ENTRIES; e++) {
            uint8_t* p = rec + PAL_NAME_LEN + 4 * e;
            p[0] = entries[e].peRed;
            p[1] = entries[e].peGreen;
            p[2] = entries[e].peBlue;
            p[3] = entries[e].peFlags;
        }
        ok = fwrite(rec, 1, sizeof rec, f) == sizeof rec;
    }
    // Buffered data may reach the disk only at the close, so a failing fclose counts as a failed
    // write. It runs even after an earlier error, to release the file.
    if (fclose(f) != 0)
        ok = false;
    if (!ok) {
        FileErrorBox(INVALID_HANDLE_VALUE, __FILE__, __LINE__);
        return 0;
    }
    return 1;
}

void Pal_FreeAll(void)
{
    // Every handle goes, the first included; hPalette must not keep pointing
    // at a deleted palette until the next list is loaded.
    for (int i = 0; i < iNbPalette; i++) {
        if (pPalette[i].hPal == hPalette)
            hPalette = nullptr;
        if (pPalette[i].hPal)
            DeleteObject(pPalette[i].hPal);
    }
    free(pPalette);
    pPalette = nullptr;
    iNbPalette = 0;
}

// Compares just the characters CopyName keeps, so two names that differ only beyond that length
// count as equal. Case matters. except lets a palette keep its own name during a rename; -1
// exempts none.
int Pal_FindName(const char* name, int except)
{
    for (int i = 0; i < iNbPalette; i++)
        if (i != except && strncmp(pPalette[i].szName, name, PAL_NAME_LEN - 1) == 0)
            return i;
    return -1;
}

int Pal_Rename(int index, const char* name)
{
    if (index < 0 || index >= iNbPalette || !name || !name[0] || Pal_FindName(name, index) >= 0)
        return 0;
    CopyName(pPalette[index].szName, name);
    return 1;
}

// Later palettes move down one place: deleting 2 of 5 moves two records, and old 3 and 4 become 2
// and 3. Indices held elsewhere must follow. hPalette may be null on return, so the caller has to
// choose a current palette with Pal_ChangeCur.
int Pal_Delete(int index)
{
    if (index < 0 || index >= iNbPalette)
        return 0;
    if (pPalette[index].hPal == hPalette)
        hPalette = nullptr;
    if (pPalette[index].hPal)
        DeleteObject(pPalette[index].hPal);
    memmove(pPalette + index, pPalette + index + 1, sizeof(Pal) * (size_t)(iNbPalette - index - 1));
    iNbPalette--;
    if (iNbPalette == 0) {
        free(pPalette);
        pPalette = nullptr;
        // Deleting the last palette puts the default one at index 0, so the manager keeps
        // something to show.
        Pal_Append(Palette_DefaultPalette(), ProductName(), PAL_STORED_SIZE);
    }
    return 1;
}

// Keeps hue and saturation and varies lightness only. Dividing by 17 for k = 1 to 16 leaves out
// both ends: the full ramp runs from 14 to 226 of 240, the dark one from 7 to 113, the light one
// from 127 to 233.
void Pal_Ramp(COLORREF base, int kind, COLORREF out[16])
{
    int h = 0, l = 0, s = 0;
    Palette_RGBtoHLS(base, &h, &l, &s);
    for (int k = 1; k <= 16; k++) {
        int light;
        switch (kind) {
        case PAL_RAMP_DARK: light = MulDiv(120, k, 17); break;
        case PAL_RAMP_LIGHT: light = 120 + MulDiv(120, k, 17); break;
        // Sixteen steps of 1 around the base: l = 120 gives 113 to 128. The clamp keeps the
        // results between 1 and 239 for a very dark or very light base.
        case PAL_RAMP_NARROW: light = std::clamp(l - 8, 0, 223) + k; break;
        default: light = MulDiv(240, k, 17); break;
        }
        out[k - 1] = Palette_HLStoRGB(h, light, s);
    }
}

// Entry base supplies the colour and entries 16 * base to 16 * base + 15 receive the ramp, so base
// 3 fills 48 to 63. Base 0 is refused because its ramp would overwrite entries 0 to 15, where the
// bases themselves are.
int Pal_RampColumn(HPALETTE palette, int base, int kind)
{
    PALETTEENTRY e;
    if (!palette || base < 1 || base > 15 || GetPaletteEntries(palette, (UINT)base, 1, &e) != 1)
        return 0;
    COLORREF ramp[16];
    Pal_Ramp(RGB(e.peRed, e.peGreen, e.peBlue), kind, ramp);
    PALETTEENTRY out[16];
    for (int k = 0; k < 16; k++)
        out[k] = PALETTEENTRY{GetRValue(ramp[k]), GetGValue(ramp[k]), GetBValue(ramp[k]), 0};
    return SetPaletteEntries(palette, (UINT)(16 * base), 16, out) == 16;
}

void Pal_RampAll(HPALETTE palette, int kind)
{
    // The order does not matter, as no ramp writes into the first sixteen entries that the others
    // read.
    for (int b = 1; b <= 15; b++)
        Pal_RampColumn(palette, b, kind);
}

int Pal_CopyToClipboard(HWND owner, HPALETTE palette, int first, int count)
{
    PALETTEENTRY entries[PAL_ENTRIES];
    if (!palette || first < 0 || count < 1 || first + count > PAL_ENTRIES ||
        GetPaletteEntries(palette, (UINT)first, (UINT)count, entries) != (UINT)count)
        return 0;
    // The clipboard gets its own palette because the original stays with its owner. It is made
    // before the clipboard is emptied, so a failure here keeps the old contents.
    HPALETTE copy = MakePalette(entries, count);
    if (!copy)
        return 0;
    if (!OpenClipboard(owner)) {
        DeleteObject(copy);
        return 0;
    }
    EmptyClipboard();
    int ok = SetClipboardData(CF_PALETTE, copy) != nullptr;
    CloseClipboard();
    // After a successful SetClipboardData the system owns the handle and it must not be deleted;
    // only a refused copy is still ours.
    if (!ok)
        DeleteObject(copy);
    return ok;
}

int Pal_PasteFromClipboard(HWND owner, HPALETTE palette, int at, int maxCount)
{
    int written = 0;
    if (palette && at >= 0 && at < PAL_ENTRIES && maxCount > 0 && OpenClipboard(owner)) {
        auto source = static_cast<HPALETTE>(GetClipboardData(CF_PALETTE));
        PALETTEENTRY entries[PAL_ENTRIES];
        // With no buffer, GetPaletteEntries returns the number of entries. The copy is then
        // limited by the source, by maxCount and by the room after at.
        int n = source ? (int)GetPaletteEntries(source, 0, 0, nullptr) : 0;
        n = std::min({n, maxCount, PAL_ENTRIES - at});
        if (n > 0 && GetPaletteEntries(source, 0, (UINT)n, entries) == (UINT)n)
            written = (int)SetPaletteEntries(palette, (UINT)at, (UINT)n, entries);
        // The source handle belongs to the clipboard, so it is read before this close and never
        // deleted here.
        CloseClipboard();
    }
    if (!written)
        ErrorBeep(1, __FILE__, __LINE__);
    return written;
}

}  // extern "C"

// --- the palette manager -----------------------------------------------------

namespace {

// Control, command and menu ids from the dialog resources. Ids that ManagerProc does not handle
// itself go on to Command, so menu items and buttons with the same id act alike.
enum : int {
    kCmdNew = 401,
    kCmdRename = 402,
    kCmdDelete = 403,
    kCmdCopyPalette = 405,
    kCmdPastePalette = 406,
    kCmdOpen = 407,
    kCmdSaveAs = 408,
    kSmall = 410,
    kLarge = 411,
    kGrid = 414,
    kCmdModify = 416,
    kCmdRamp = 417,
    kCmdRampAll = 418,
    kCmdPurge = 419,
    kCmdCopyColour = 420,
    kCmdPasteColour = 421,
    kNameGroupEnd = 1236,
    kNameEdit = 1237,
    kNameOk = 1238,
    kNameCancel = 1239,
    kList = 1241,
    kImmediate = 1242,
    kListMenu = 634,
    kGridMenu = 635,
    kPaletteFileType = 6,
};

constexpr int kCell = 12;  // 11 x 11 inside a 1-pixel frame
// Each kind is also the id of its radio button, and kind + 1 is the id of its preview; ManagerProc
// and the drawing code rely on this pairing.
constexpr int kRampKinds[4] = {PAL_RAMP_FULL, PAL_RAMP_DARK, PAL_RAMP_LIGHT, PAL_RAMP_NARROW};

// Kept from one opening of the manager to the next.
int bImmediate = 0;
COLORREF customColours[16] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                              0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};

struct Manager {
    HWND dlg = nullptr;
    int selected = 0;  // colour index
    int pressed = -1;  // cell under the press
    int rampKind = PAL_RAMP_FULL;
    // Zero while the name area is closed, which is how Enter is told apart from a real
    // confirmation.
    int nameCommand = 0;  // what the name area's OK does
    WNDPROC gridProc = nullptr;
};
// Set only while Pal_EditPalettes runs, so both window procedures can reach the state; they do no
// work of their own when it is null.
Manager* manager = nullptr;

HPALETTE CurPalette()
{
    int i = Pal_CurIndex();
    return i < 0 ? nullptr : pPalette[i].hPal;
}

// Needed after each edit of the current palette: it refills peCurPalette, points hPalette at a
// replaced handle, and repaints the grid. The other windows repaint only when bImmediate is set.
void Apply(Manager* m)
{
    Pal_ChangeCur(Pal_CurIndex(), bImmediate);
    InvalidateRect(GetDlgItem(m->dlg, kGrid), nullptr, FALSE);
}

// Cells run down the columns: x = 30, y = 17 is column 2, row 1, so index 33. The last pixel line
// on the right and bottom is only frame and gives -1.
int CellAt(int x, int y)
{
    if (x < 0 || y < 0 || x >= 16 * kCell || y >= 16 * kCell)
        return -1;
    return y / kCell + 16 * (x / kCell);
}

void FillList(Manager* m)
{
    HWND list = GetDlgItem(m->dlg, kList);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < iNbPalette; i++) {
        int at = (int)SendMessage(list, LB_ADDSTRING, 0, (LPARAM)pPalette[i].szName);
        // The list box may place a name anywhere, so each row carries its palette index; rows and
        // indices must not be mixed up.
        SendMessage(list, LB_SETITEMDATA, at, i);
        if (pPalette[i].hPal == hPalette)
            SendMessage(list, LB_SETCURSEL, at, 0);
    }
}

int ListData(Manager* m, int item) { return (int)SendDlgItemMessage(m->dlg, kList, LB_GETITEMDATA, item, 0); }

// item is a row, not a palette index. LB_SETCURSEL sends no selection notice to the dialog, so the
// palette has to be switched here.
void Select(Manager* m, int item)
{
    SendDlgItemMessage(m->dlg, kList, LB_SETCURSEL, item, 0);
    Pal_ChangeCur(ListData(m, item), bImmediate);
    InvalidateRect(GetDlgItem(m->dlg, kGrid), nullptr, FALSE);
}

// Resizes the dialog to end 10 pixels below the last visible control. A window 430 high with a
// client area of 400 has a frame of 30; a control ending at 300 then gives 340.
void ShowNameArea(Manager* m, bool show)
{
    RECT client, window, control;
    GetClientRect(m->dlg, &client);
    GetWindowRect(m->dlg, &window);
    int frame = (window.bottom - window.top) - (client.bottom - client.top);
    GetWindowRect(GetDlgItem(m->dlg, show ? kNameOk : kNameGroupEnd), &control);
    POINT bottom{control.left, control.bottom};
    ScreenToClient(m->dlg, &bottom);
    SetWindowPos(m->dlg, nullptr, 0, 0, window.right - window.left, bottom.y + 10 + frame,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (int id : {kNameEdit, kNameOk, kNameCancel})
        ShowWindow(GetDlgItem(m->dlg, id), show ? SW_SHOW : SW_HIDE);
    // Every way of closing the area passes here, so a finished or cancelled command cannot be run
    // again by Enter.
    if (!show)
        m->nameCommand = 0;
}

void OpenNameArea(Manager* m, int command)
{
    int item = (int)SendDlgItemMessage(m->dlg, kList, LB_GETCURSEL, 0, 0);
    if (command != kCmdNew && item < 0) {
        ErrorBeep(1, __FILE__, __LINE__);
        return;
    }
    m->nameCommand = command;
    const char* text = command == kCmdNew ? "" : pPalette[ListData(m, item)].szName;
    SetDlgItemText(m->dlg, kNameEdit, text);
    // For a deletion the name is shown read-only, which makes the area a confirmation.
    SendDlgItemMessage(m->dlg, kNameEdit, EM_SETREADONLY, command == kCmdDelete, 0);
    ShowNameArea(m, true);
    SetFocus(GetDlgItem(m->dlg, kNameEdit));
}

void NameOk(Manager* m)
{
    char name[PAL_NAME_LEN] = "";
    GetDlgItemText(m->dlg, kNameEdit, name, sizeof name);
    HWND list = GetDlgItem(m->dlg, kList);
    int item = (int)SendMessage(list, LB_GETCURSEL, 0, 0);
    int index = item >= 0 ? ListData(m, item) : -1;
    // An empty name drops the command and closes the area, while a duplicate below keeps it open
    // with the focus in the field for another try.
    if (m->nameCommand != kCmdDelete && !name[0]) {
        ErrorBeep(1, __FILE__, __LINE__);
        ShowNameArea(m, false);
        return;
    }
    if ((m->nameCommand == kCmdNew && Pal_FindName(name, -1) >= 0) ||
        (m->nameCommand == kCmdRename && Pal_FindName(name, index) >= 0)) {
        ErrorBeep(1, __FILE__, __LINE__);
        SetFocus(GetDlgItem(m->dlg, kNameEdit));
        return;
    }
    switch (m->nameCommand) {
    case kCmdNew: {
        int added = Pal_Append(Palette_EmptyPalette(), name, PAL_STORED_SIZE);
        if (added >= 0) {
            int at = (int)SendMessage(list, LB_ADDSTRING, 0, (LPARAM)pPalette[added].szName);
            SendMessage(list, LB_SETITEMDATA, at, added);
            Select(m, at);
        }
        break;
    }
    case kCmdRename:
        if (index >= 0 && Pal_Rename(index, name)) {
            // A list box cannot change a row's text in place, so the row is removed and added
            // again, perhaps at another position, and its index must be attached anew.
            SendMessage(list, LB_DELETESTRING, item, 0);
            int at = (int)SendMessage(list, LB_ADDSTRING, 0, (LPARAM)pPalette[index].szName);
            SendMessage(list, LB_SETITEMDATA, at, index);
            SendMessage(list, LB_SETCURSEL, at, 0);
        }
        break;
    case kCmdDelete:
        if (index >= 0 && Pal_Delete(index)) {
            SendMessage(list, LB_DELETESTRING, item, 0);
            int n = (int)SendMessage(list, LB_GETCOUNT, 0, 0);
            // Follows the shift Pal_Delete made in the array: without it, rows behind the deleted
            // palette would point one entry too far.
            for (int i = 0; i < n; i++) {
                int data = ListData(m, i);
                if (data > index)
                    SendMessage(list, LB_SETITEMDATA, i, data - 1);
            }
            if (n == 0) {  // the default palette came back in place of the last one
                int at = (int)SendMessage(list, LB_ADDSTRING, 0, (LPARAM)pPalette[0].szName);
                SendMessage(list, LB_SETITEMDATA, at, 0);
                n = 1;
            }
            // The row that moved up is chosen, or row 0 if the last one went: deleting row 2 of
            // three leaves n = 2, so 0. This also gives hPalette a valid handle again.
            Select(m, item < n ? item : 0);
        }
        break;
    default: break;
    }
    ShowNameArea(m, false);
}

void OpenFile(Manager* m, bool save)
{
    char* filter = nullptr;
    if (!FileName_MakeFilter(&filter, kPaletteFileType, 1) || !filter)
        return;
    char path[1024] = "";
    int chosen = FileName_GetFileName(m->dlg, path, filter, save ? 1 : 0, 0, 0, 1);
    free(filter);
    if (!chosen)
        return;
    if (save) {
        // Saving writes the whole list, not just the selected palette; opening adds the file's
        // palettes behind those already present.
        Pal_WriteFile(path, pPalette, iNbPalette);
        return;
    }
    Pal* read = nullptr;
    int n = 0;
    if (!Pal_ReadFile(path, &read, &n))
        return;
    for (int i = 0; i < n; i++)
        if (Pal_Append(read[i].hPal, read[i].szName, read[i].iSize) >= 0)
            read[i].hPal = nullptr;
    FreeList(read, n);
    // The rows must exist before Select, which reads the palette index from the row.
    FillList(m);
    Select(m, 0);
    m->selected = 0;
}

void ModifyColour(Manager* m)
{
    HPALETTE pal = CurPalette();
    PALETTEENTRY e{};
    if (!pal || !GetPaletteEntries(pal, (UINT)m->selected, 1, &e))
        return;
    CHOOSECOLOR cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = m->dlg;
    cc.rgbResult = RGB(e.peRed, e.peGreen, e.peBlue);
    cc.lpCustColors = customColours;
    cc.Flags = CC_FULLOPEN | CC_RGBINIT;
    if (!ChooseColor(&cc))
        return;
    // The flags byte is set to 0, so an edited entry loses any flags it had.
    e = PALETTEENTRY{GetRValue(cc.rgbResult), GetGValue(cc.rgbResult), GetBValue(cc.rgbResult), 0};
    SetPaletteEntries(pal, (UINT)m->selected, 1, &e);
    Apply(m);
}

// pal may be null here; the ramp and clipboard functions check for that, and a failed operation
// skips Apply.
void Command(Manager* m, int id)
{
    HPALETTE pal = CurPalette();
    switch (id) {
    case kCmdNew:
    case kCmdRename:
    case kCmdDelete: OpenNameArea(m, id); break;
    case kCmdOpen: OpenFile(m, false); break;
    case kCmdSaveAs: OpenFile(m, true); break;
    case kCmdPurge: {
        int i = Pal_CurIndex();
        HPALETTE fresh = Palette_EmptyPalette();
        // The new palette is made before the old one is deleted, so a failure leaves the palette
        // untouched. The slot keeps its name and index, and Apply then sets hPalette to the new
        // handle.
        if (i >= 0 && fresh) {
            if (pPalette[i].hPal == hPalette)
                hPalette = nullptr;
            DeleteObject(pPalette[i].hPal);
            pPalette[i].hPal = fresh;
            Apply(m);
        }
        break;
    }
    case kCmdRampAll:
        Pal_RampAll(pal, m->rampKind);
        Apply(m);
        break;
    case kCmdCopyPalette: Pal_CopyToClipboard(m->dlg, pal, 0, PAL_ENTRIES); break;
    case kCmdPastePalette:
        if (Pal_PasteFromClipboard(m->dlg, pal, 0, PAL_ENTRIES))
            Apply(m);
        break;
    case kCmdModify: ModifyColour(m); break;
    case kCmdRamp:
        if (Pal_RampColumn(pal, m->selected, m->rampKind))
            Apply(m);
        break;
    case kCmdCopyColour: Pal_CopyToClipboard(m->dlg, pal, m->selected, 1); break;
    case kCmdPasteColour:
        if (Pal_PasteFromClipboard(m->dlg, pal, m->selected, 1))
            Apply(m);
        break;
    default: break;
    }
}

void DrawGrid(Manager* m, const DRAWITEMSTRUCT* di)
{
    HDC dc = di->hDC;
    HBRUSH frame = CreateSolidBrush(RGB(192, 192, 192));
    for (int c = 0; c < 16; c++)
        for (int r = 0; r < 16; r++) {
            int index = r + 16 * c;
            // One pixel larger than the cell pitch, so neighbours share a frame line and the grid
            // measures 16 * 12 + 1 = 193 pixels.
            RECT cell{c * kCell, r * kCell, c * kCell + kCell + 1, r * kCell + kCell + 1};
            FrameRect(dc, &cell, frame);
            RECT inside{cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1};
            const PALETTEENTRY& e = peCurPalette[index];
            HBRUSH b = CreateSolidBrush(RGB(e.peRed, e.peGreen, e.peBlue));
            FillRect(dc, &inside, b);
            DeleteObject(b);
            // DrawFocusRect inverts pixels, so it must follow the fill; drawn twice over the same
            // pixels it would vanish.
            if (index == m->selected)
                DrawFocusRect(dc, &inside);
        }
    DeleteObject(frame);
}

// Shows the shape of each ramp on pure red, in 32 steps and not the 16 of Pal_Ramp, so the values
// are close but not equal to those written.
void DrawRampPreview(int kind, const DRAWITEMSTRUCT* di)
{
    int h = 0, l = 0, s = 0;
    Palette_RGBtoHLS(RGB(255, 0, 0), &h, &l, &s);
    const RECT& r = di->rcItem;
    int width = r.right - r.left;
    for (int i = 0; i < 32; i++) {
        int light;
        switch (kind) {
        case PAL_RAMP_DARK: light = 120 * i / 32; break;
        case PAL_RAMP_LIGHT: light = 120 + 120 * i / 32; break;
        case PAL_RAMP_NARROW: light = std::clamp(l - 7, 0, 225) + 15 * i / 32; break;
        default: light = 240 * i / 32; break;
        }
        // Multiplying before dividing makes each band start where the previous one ended: at width
        // 100 the bands run 0 to 3, 3 to 6 and so on to 96 to 100, without gaps.
        RECT band{r.left + width * i / 32, r.top, r.left + width * (i + 1) / 32, r.bottom};
        HBRUSH b = CreateSolidBrush(Palette_HLStoRGB(h, light, s));
        FillRect(di->hDC, &band, b);
        DeleteObject(b);
    }
}

LRESULT CALLBACK GridProc(HWND grid, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Manager* m = manager;
    if (!m)
        return DefWindowProc(grid, msg, wParam, lParam);
    int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    switch (msg) {
    case WM_LBUTTONDOWN: {
        int cell = CellAt(x, y);
        if (cell >= 0) {
            m->selected = m->pressed = cell;
            // With the capture, a release outside the grid still arrives here; CellAt then gives
            // -1 and nothing is copied, but pressed is reset.
            SetCapture(grid);
            InvalidateRect(grid, nullptr, FALSE);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        if (GetCapture() == grid)
            ReleaseCapture();
        int cell = CellAt(x, y);
        HPALETTE pal = CurPalette();
        // Dragging from one cell to another copies the first colour over the second; a release on
        // the same cell is a plain selection.
        if (m->pressed >= 0 && cell >= 0 && cell != m->pressed && pal) {
            PALETTEENTRY e{};
            GetPaletteEntries(pal, (UINT)m->pressed, 1, &e);
            SetPaletteEntries(pal, (UINT)cell, 1, &e);
            m->selected = cell;
            Apply(m);
        }
        m->pressed = -1;
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        if (CellAt(x, y) >= 0) {
            m->selected = CellAt(x, y);
            Command(m, kCmdModify);
        }
        return 0;
    default: return CallWindowProc(m->gridProc, grid, msg, wParam, lParam);
    }
}

void ShowMenu(Manager* m, int id, LPARAM at)
{
    HINSTANCE module = Resources_ModuleOfAddress(reinterpret_cast<const void*>(&Pal_EditPalettes));
    HMENU bar = LoadMenu(module, MAKEINTRESOURCE(id));
    if (!bar)
        return;
    POINT p{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    // A position of -1 means the menu was opened from the keyboard, so the cursor position is used
    // instead.
    if (at == (LPARAM)-1)
        GetCursorPos(&p);
    // The chosen item arrives at the dialog as WM_COMMAND and so reaches Command like a button.
    TrackPopupMenu(GetSubMenu(bar, 0), TPM_LEFTALIGN | TPM_RIGHTBUTTON, p.x, p.y, 0, m->dlg, nullptr);
    DestroyMenu(bar);
}

INT_PTR CALLBACK ManagerProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Manager* m = manager;
    if (!m)
        return FALSE;
    switch (msg) {
    case WM_INITDIALOG: {
        // Must come first, since FillList and ShowNameArea find their controls through it.
        m->dlg = dlg;
        FillList(m);
        CheckRadioButton(dlg, PAL_RAMP_FULL, PAL_RAMP_NARROW, PAL_RAMP_FULL);
        CheckRadioButton(dlg, kSmall, kLarge, bSmallPalette ? kSmall : kLarge);
        CheckDlgButton(dlg, kImmediate, bImmediate ? BST_CHECKED : BST_UNCHECKED);
        HWND grid = GetDlgItem(dlg, kGrid);
        SetWindowPos(grid, nullptr, 0, 0, 16 * kCell + 1, 16 * kCell + 1, SWP_NOMOVE | SWP_NOZORDER);
        // From here GridProc receives the grid's messages and hands those it does not treat to the
        // saved procedure.
        m->gridProc = (WNDPROC)SetWindowLongPtr(grid, GWLP_WNDPROC, (LONG_PTR)GridProc);
        ShowNameArea(m, false);
        return TRUE;
    }
    case WM_DRAWITEM: {
        auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (di->CtlID == (UINT)kGrid)
            DrawGrid(m, di);
        else if (di->CtlID == PAL_RAMP_FULL + 1 || di->CtlID == PAL_RAMP_DARK + 1 || di->CtlID == PAL_RAMP_LIGHT + 1 ||
                 di->CtlID == PAL_RAMP_NARROW + 1)
            DrawRampPreview((int)di->CtlID - 1, di);
        else
            return FALSE;
        return TRUE;
    }
    case WM_CONTEXTMENU:
        if ((HWND)wParam == GetDlgItem(dlg, kList))
            ShowMenu(m, kListMenu, lParam);
        else if ((HWND)wParam == GetDlgItem(dlg, kGrid))
            ShowMenu(m, kGridMenu, lParam);
        else
            return FALSE;
        return TRUE;
    case WM_COMMAND: {
        int id = LOWORD(wParam), code = HIWORD(wParam);
        for (int kind : kRampKinds) {
            if (id == kind || (id == kind + 1 && code == STN_CLICKED)) {
                m->rampKind = kind;
                CheckRadioButton(dlg, PAL_RAMP_FULL, PAL_RAMP_NARROW, kind);
                return TRUE;
            }
        }
        switch (id) {
        case kList:
            if (code == LBN_SELCHANGE) {
                int item = (int)SendDlgItemMessage(dlg, kList, LB_GETCURSEL, 0, 0);
                if (item >= 0)
                    Select(m, item);
            }
            return TRUE;
        case kImmediate:
            bImmediate = IsDlgButtonChecked(dlg, kImmediate) == BST_CHECKED;
            // Edits made while the option was off are shown in the other windows at once.
            if (bImmediate)
                Pal_ChangeCur(Pal_CurIndex(), 1);
            return TRUE;
        case kSmall:
        case kLarge: bSmallPalette = id == kSmall; return TRUE;
        case kNameOk: NameOk(m); return TRUE;
        case IDOK:  // Enter in the name field
            // With the name area closed Enter does nothing; in particular it does not close the
            // manager.
            if (m->nameCommand)
                NameOk(m);
            return TRUE;
        case kNameCancel: ShowNameArea(m, false); return TRUE;
        case IDCANCEL:
            // Edits went straight into the palettes, so leaving this way undoes nothing, and the
            // document is marked modified on each close.
            bDocumentModified = 1;
            EndDialog(dlg, bImmediate);
            return TRUE;
        default: Command(m, id); return TRUE;
        }
    }
    default: return FALSE;
    }
}

}  // namespace

extern "C" int Pal_EditPalettes(void)
{
    if (iNbPalette <= 0)
        return bImmediate;
    Manager m;
    // The state lives on this stack frame, which works because the dialog is modal; the pointer is
    // cleared before the frame goes away.
    manager = &m;
    Utils_DialogBox(128, ManagerProc, 0);
    manager = nullptr;
    return bImmediate;
}
