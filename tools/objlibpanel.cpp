// The object library panel; see objlibpanel.h.
#include "tools/objlibpanel.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "skarnel/dialogbar.h"

#include "model/alloc.h"
#include "model/clock.h"
#include "model/layer.h"
#include "model/object.h"
#include "model/objselect.h"
#include "model/selection.h"
#include "model/toolstate.h"
#include "model/utils.h"
#include "sdk/commandids.h"

#include "views/commondialog.h"
#include "views/draw.h"
#include "views/filename.h"
#include "views/numfield.h"
#include "views/pov.h"
#include "views/povdlg.h"
#include "views/selectiondraw.h"

#include "tools/interactive.h"
#include "tools/objbar.h"
#include "tools/objlib.h"
#include "tools/scripts.h"

// Runs the panel that lists the current library, previews the selected entry and inserts, adds,
// renames or deletes entries. List items carry the byte offset of their entry as item data, while
// sLibEntry holds the selected entry loaded whole. Commands arrive through the dialog procedure;
// those that need a name first open an edit field, and OK or Cancel ends them in
// ObjectBib_EndEdit. When a change to the file alters an entry's length, the offsets of the items
// stored after it must be shifted by the same amount, or later reads would land inside other
// entries. Drawing the preview can itself cause such a change, when a slow picture is saved.
HWND hwndObjectLibrary = nullptr;
// The command that the name field is open for, so that OK knows what to carry out; 0 when the
// field is hidden.
int iLibEditCommand = 0;

namespace {

int bLibDragging = 0;
// Screen coordinates of the button press. A release at the same point counts as a click and not as
// a drop.
POINT ptLibDragStart = {0, 0};

HWND List(HWND panel) { return GetDlgItem(panel, IDC_LIB_LIST); }
int Count(HWND panel) { return int(SendMessage(List(panel), LB_GETCOUNT, 0, 0)); }
int Selected(HWND panel) { return int(SendMessage(List(panel), LB_GETCURSEL, 0, 0)); }
int OffsetOf(HWND panel, int item) { return int(SendMessage(List(panel), LB_GETITEMDATA, WPARAM(item), 0)); }
std::string TextOf(HWND panel, int item)
{
    char text[LIBENTRY_NAME_SIZE + 1] = "";
    // The cast keeps the comparison signed. A text too long for the buffer is not fetched and
    // gives an empty string.
    if (SendMessage(List(panel), LB_GETTEXTLEN, WPARAM(item), 0) < LRESULT(sizeof text))
        SendMessage(List(panel), LB_GETTEXT, WPARAM(item), reinterpret_cast<LPARAM>(text));
    return text;
}

bool LibraryExists() { return ObjectBib_FileExists(szLibraryFile) == 1; }

void Refuse() { ErrorBeep(0, __FILE__, __LINE__); }

void RedrawPreview(HWND panel) { InvalidateRect(GetDlgItem(panel, IDC_LIB_PREVIEW), nullptr, FALSE); }

// Selects item `item`, loads its entry whole and shows it.
void SelectAndLoad(HWND panel, int item)
{
    // The old entry is freed first because ObjectBib_ReadEntry overwrites the pointers. An item of
    // -1 clears the selection and leaves nothing loaded.
    ObjectBib_FreeEntry(&sLibEntry);
    SendMessage(List(panel), LB_SETCURSEL, WPARAM(item), 0);
    if (item >= 0)
        ObjectBib_ReadEntry(&sLibEntry, OffsetOf(panel, item), 0);
    RedrawPreview(panel);
}

// The list box chooses the position, so the returned index must be used for the offset and the
// selection; earlier indexes may have moved.
int AddItem(HWND panel, const char* name, int offset)
{
    const int item = int(SendMessage(List(panel), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name)));
    SendMessage(List(panel), LB_SETITEMDATA, WPARAM(item), offset);
    return item;
}

// The items stored after `offset` move by `delta` bytes.
void ShiftOffsets(HWND panel, int offset, int delta)
{
    // The comparison is strict, since the entry at `offset` keeps its own start when it grows or
    // shrinks. If the entry at 4 gains 20000 bytes, an item at 1476 becomes 21476 and the one at 4
    // stays.
    for (int i = 0; i < Count(panel); i++)
        if (OffsetOf(panel, i) > offset)
            SendMessage(List(panel), LB_SETITEMDATA, WPARAM(i), OffsetOf(panel, i) + delta);
}

// The folder of the current library with its trailing slash, ready for a file name to be added, or
// an empty string when the path has no slash.
std::string Folder()
{
    std::string path = szLibraryFile;
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void ObjectBib_ShowEditField(HWND panel, bool show)
{
    for (int id : {IDC_LIB_NAME_FIELD, IDC_LIB_OK, IDC_LIB_CANCEL}) {
        ShowWindow(GetDlgItem(panel, id), show ? SW_SHOW : SW_HIDE);
        // The controls are disabled as well as hidden, so that the keyboard cannot reach them.
        EnableWindow(GetDlgItem(panel, id), show);
    }
    ObjectBar_FitPage(panel, show ? IDC_LIB_CORNER_FIELD : IDC_LIB_CORNER);
    if (!show)
        iLibEditCommand = 0;
}

bool BeginsWith(const std::string& name, const char* text)
{
    const size_t n = std::strlen(text);
    if (name.size() < n)
        return false;
    // Letters are compared without regard to case. The cast to unsigned char is needed because
    // tolower is undefined for negative values, which accented characters give where char is
    // signed. An empty `text` matches every name, so the callers refuse it beforehand.
    for (size_t i = 0; i < n; i++)
        if (std::tolower(static_cast<unsigned char>(name[i])) != std::tolower(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

void Search(HWND panel, const char* text)
{
    const int from = Selected(panel), n = Count(panel);
    // Starts after the selected item and wraps round, leaving out the selected one itself. With 5
    // items and item 3 selected, the order is 4, 0, 1, 2. The selection must not be -1;
    // ObjectBib_EndEdit checks this.
    for (int k = 1; k < n; k++) {
        const int item = (from + k) % n;
        if (BeginsWith(TextOf(panel, item), text)) {
            SelectAndLoad(panel, item);
            return;
        }
    }
    Refuse();
}

// The loaded entry, changed by `change`, goes to the end of the file under
// the selected item; it is written there first and only then is the old one
// removed, so a failed write loses nothing.
template <typename Change> bool MoveLoadedToEnd(HWND panel, int item, Change change)
{
    // The Bloc and the picture now belong to `moved`. sLibEntry is emptied so that SelectAndLoad
    // cannot free them a second time on the failure path.
    LibraryEntry moved = sLibEntry;
    sLibEntry = LibraryEntry{};
    bLibEntryLoaded = 0;
    // Taken before `change`, which may drop the picture: the bytes to be removed are those of the
    // old stored entry.
    const int oldSize = ObjectBib_EntrySize(&moved);
    const int offset = change(&moved) ? ObjectBib_AppendEntry(&moved) : 0;
    if (offset <= 0) {
        ObjectBib_FreeEntry(&moved);
        // Reads the unchanged entry back from the file, undoing what `change` did in memory.
        SelectAndLoad(panel, item);
        return false;
    }
    ObjectBib_RemoveListedEntry(panel, item, oldSize);
    sLibEntry = moved;
    bLibEntryLoaded = 1;
    // The copy was written before the old entry was cut out, so it then lies oldSize lower.
    // Appended at 10000 with an old size of 1472, it ends up at 8528. It was not in the list when
    // the other offsets were shifted, hence the subtraction here.
    const int added = AddItem(panel, sLibEntry.szName, offset - oldSize);
    SendMessage(List(panel), LB_SETCURSEL, WPARAM(added), 0);
    RedrawPreview(panel);
    return true;
}

void Rename(HWND panel, const char* text)
{
    const int item = Selected(panel);
    if (item < 0 || !bLibEntryLoaded) {
        Refuse();
        ObjectBib_ShowEditField(panel, false);
        return;
    }
    // An unchanged name closes the field without writing. It has to be caught before the test
    // below, which would find the entry's own name and refuse it.
    if (TextOf(panel, item) == text) {
        ObjectBib_ShowEditField(panel, false);
        return;
    }
    if (ObjectBib_NameExists(text)) {
        // The field stays open so that another name can be typed.
        Refuse();
        return;
    }
    // The name is held twice, by the covering object in the Bloc and by the header. The Bloc goes
    // first, so the header name changes only when that worked.
    if (MoveLoadedToEnd(panel, item, [text](LibraryEntry* e) {
            if (!ObjectBib_RenameEntry(e, text))
                return false;
            std::snprintf(e->szName, sizeof e->szName, "%s", text);
            return true;
        }))
        ObjectBib_ShowEditField(panel, false);
}

void DeleteSelected(HWND panel)
{
    const int item = Selected(panel);
    if (item >= 0 && bLibEntryLoaded) {
        const int size = ObjectBib_EntrySize(&sLibEntry);
        ObjectBib_FreeEntry(&sLibEntry);
        ObjectBib_RemoveListedEntry(panel, item, size);
        const int n = Count(panel);
        if (n > 0)
            SelectAndLoad(panel, item < n ? item : 0);
        RedrawPreview(panel);
    }
    ObjectBib_ShowEditField(panel, false);
}

// A live drawing slower than iLibPreviewDelay is kept as the entry's picture.
void DrawLive(HWND panel, const DRAWITEMSTRUCT* d)
{
    const uint64_t start = Clock_GetMs();
    HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    const int drawn = ObjectBib_RenderPreview(d->hDC, &d->rcItem);
    SetCursor(old);
    const int item = Selected(panel);
    if (!drawn || item < 0 || Clock_GetMs() - start <= uint64_t(iLibPreviewDelay))
        return;
    const int offset = OffsetOf(panel, item);
    if (ObjectBib_CapturePreview(d->hwndItem, &sLibEntry) && ObjectBib_WriteEntryHeader(&sLibEntry, offset))
        ShiftOffsets(panel, offset, int(sLibEntry.bmiHeader.biSizeImage));
}

void ObjectBib_DrawPreview(HWND panel, const DRAWITEMSTRUCT* d)
{
    HDC dc = d->hDC;
    RECT r = d->rcItem;
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (!bLibEntryLoaded)
        return;
    const BITMAPINFOHEADER& h = sLibEntry.bmiHeader;
    // The stored picture is used only when it matches the preview area pixel for pixel.
    if (sLibEntry.bPreview && sLibEntry.pPicture && h.biWidth == r.right - r.left && h.biHeight == r.bottom - r.top) {
        BITMAPINFO info{};
        info.bmiHeader = h;
        SetDIBitsToDevice(dc, 0, 0, DWORD(h.biWidth), DWORD(h.biHeight), 0, 0, 0, UINT(h.biHeight), sLibEntry.pPicture,
                          &info, DIB_RGB_COLORS);
        SetBkMode(dc, TRANSPARENT);
        // Marks on screen that a stored picture is shown and not a live drawing.
        TextOut(dc, 1, 1, "bmp", 3);
        return;
    }
    if (sLibEntry.bPreview) {
        // The preview area changed size: a picture is never drawn stretched.
        PostMessage(panel, WM_COMMAND, IDC_LIB_DELETE_IMAGES, 0);
        PostMessage(panel, WM_COMMAND, IDC_LIB_CREATE_IMAGES, 0);
        return;
    }
    DrawLive(panel, d);
}

void OnDragMove(HWND panel)
{
    POINT at;
    GetCursorPos(&at);
    // Without a drawing window drawRect stays empty, and PtInRect is false for an empty rectangle,
    // so no drop is possible.
    RECT panelRect{}, drawRect{};
    GetWindowRect(panel, &panelRect);
    if (hwndDraw)
        GetWindowRect(hwndDraw, &drawRect);
    const bool atStart = at.x == ptLibDragStart.x && at.y == ptLibDragStart.y;
    const bool dropHere = !PtInRect(&panelRect, at) && PtInRect(&drawRect, at) && bLibEntryLoaded;
    SetCursor(LoadCursor(GetModuleHandle(nullptr), MAKEINTRESOURCE(atStart || dropHere ? 4200 : 4120)));
    if (!atStart && !dropHere)
        ptLibDragStart.x = -1;
}

void OnDragEnd(HWND panel)
{
    POINT at;
    GetCursorPos(&at);
    // The capture and the flag are given up before any of the returns below, so no outcome leaves
    // the panel in a drag.
    ReleaseCapture();
    bLibDragging = 0;
    if (at.x == ptLibDragStart.x && at.y == ptLibDragStart.y)
        return;  // a click
    RECT panelRect{}, drawRect{};
    GetWindowRect(panel, &panelRect);
    if (hwndDraw)
        GetWindowRect(hwndDraw, &drawRect);
    // The fields are read last, only for a drop over the drawing, because ObjectBib_InsertEntry
    // takes its settings from the globals they fill.
    if (PtInRect(&panelRect, at) || !PtInRect(&drawRect, at) || !bLibEntryLoaded || !ObjectBib_ReadFields(panel)) {
        Refuse();
        return;
    }
    if (ObjectBib_InsertEntry())
        Interactive_Start(Tool_ScriptForCommand(CMD_TRANSLATION), 1, CMD_TRANSLATION, 0);
}

void ObjectBib_OnCommand(HWND panel, int id, int code)
{
    switch (id) {
    case IDC_LIB_LIBRARY: {
        HWND combo = GetDlgItem(panel, IDC_LIB_LIBRARY);
        if (code == CBN_SELCHANGE) {
            const LRESULT at = SendMessage(combo, CB_GETCURSEL, 0, 0);
            char name[MAX_PATH] = "";
            if (at == CB_ERR || SendMessage(combo, CB_GETLBTEXTLEN, WPARAM(at), 0) >= LRESULT(sizeof name))
                return;
            SendMessage(combo, CB_GETLBTEXT, WPARAM(at), reinterpret_cast<LPARAM>(name));
            const std::string path = Folder() + name + ".BIB";
            // The path needs room for its terminator, so 259 characters is the longest accepted. A
            // longer one leaves the current library in place.
            if (path.size() >= sizeof szLibraryFile)
                return;
            std::memcpy(szLibraryFile, path.c_str(), path.size() + 1);
            ObjectBib_FreeEntry(&sLibEntry);
            // An offset has a meaning only within its own file, so the remembered one is dropped
            // with the old library.
            iLibSelectedOffset = 0;
            ObjectBib_FillList(panel);
            RedrawPreview(panel);
        } else if (code == CBN_DROPDOWN && szLibraryFile[0]) {
            // The names are read from the folder each time the list drops down, so libraries added
            // meanwhile appear.
            SendMessage(combo, CB_RESETCONTENT, 0, 0);
            WIN32_FIND_DATA found;
            HANDLE find = FindFirstFile((Folder() + "*.BIB").c_str(), &found);
            if (find != INVALID_HANDLE_VALUE) {
                do {
                    std::string name = found.cFileName;
                    SendMessage(combo, CB_ADDSTRING, 0,
                                reinterpret_cast<LPARAM>(name.substr(0, name.find('.')).c_str()));
                } while (FindNextFile(find, &found));
                FindClose(find);
            }
        } else if (code == CBN_CLOSEUP && SendMessage(combo, CB_GETCURSEL, 0, 0) == CB_ERR) {
            // Filling the list removed the selection, so closing it without a choice would leave
            // the box blank; the current name is put back.
            ObjectBib_ShowLibraryName(panel);
        }
        return;
    }
    case IDC_LIB_LIST:
        if (code == LBN_SELCHANGE)
            SelectAndLoad(panel, Selected(panel));
        else if (code == LBN_DBLCLK)
            PostMessage(panel, WM_COMMAND, IDC_LIB_EXTRACT, 0);
        return;
    case IDC_LIB_PREVIEW:
        if (!bLibDragging) {
            bLibDragging = 1;
            SetFocus(panel);
            // With the capture the panel receives the mouse moves and the release even over the
            // drawing window, which the drag depends on.
            SetCapture(panel);
            GetCursorPos(&ptLibDragStart);
        }
        return;
    case IDC_LIB_CREATE_LIBRARY:
    case IDC_LIB_OPEN_LIBRARY:
        // A cancelled file dialog also gives 1 here; the list is then just filled again from the
        // same library.
        if (ObjectBib_CreateOrOpenLibrary(panel, id == IDC_LIB_CREATE_LIBRARY)) {
            ObjectBib_FreeEntry(&sLibEntry);
            ObjectBib_FillList(panel);
            RedrawPreview(panel);
            ObjectBib_ShowLibraryName(panel);
        }
        return;
    case IDC_LIB_EXTRACT:
        if (!bLibEntryLoaded) {
            Refuse();
            return;
        }
        if (ObjectBib_ReadFields(panel))
            ObjectBib_InsertEntry();
        // The drawing is refreshed even when a field was refused and nothing was inserted.
        if (hwndDraw)
            InvalidateRect(hwndDraw, nullptr, FALSE);
        return;
    case IDC_LIB_ENTRY_FROM_SELECTION:
    case IDC_LIB_DELETE:
    case IDC_LIB_RENAME:
    case IDC_LIB_SEARCH:
    case IDC_LIB_SEARCH_ALL:
        if (!LibraryExists())
            Refuse();
        else
            ObjectBib_BeginEdit(panel, id);
        return;
    case IDC_LIB_ENTRIES_FROM_OBJECTS:
        if (!LibraryExists())
            Refuse();
        else
            ObjectBib_CreateEntriesFromObjects(panel);
        return;
    case IDC_LIB_DELETE_IMAGES:
        if (!LibraryExists())
            Refuse();
        else
            ObjectBib_DeleteAllImages(panel);
        return;
    case IDC_LIB_CREATE_IMAGES:
        if (!LibraryExists() || !bLibEntryLoaded)
            Refuse();
        else
            ObjectBib_CreateAllImages(panel);
        return;
    case IDC_LIB_CHANGE_VIEW: ObjectBib_ChangePointOfView(panel); return;
    case IDC_LIB_OK:
    case IDC_LIB_CANCEL: ObjectBib_EndEdit(panel, id == IDC_LIB_OK); return;
    default: return;
    }
}

void ObjectBib_OnInitDialog(HWND panel)
{
    hwndObjectLibrary = panel;
    EnumChildWindows(panel, CommonDialog_SubClassControl,
                     SUBCLASS_BUTTON | SUBCLASS_EDIT | SUBCLASS_LISTBOX | SUBCLASS_COMBOBOX);
    ObjectBib_ShowLibraryName(panel);
    ObjectBib_FillList(panel);
    // Keeps typed names within the buffer that ObjectBib_EndEdit reads them into.
    SendDlgItemMessage(panel, IDC_LIB_NAME_FIELD, EM_LIMITTEXT, OBJECT_NAME_MAX, 0);
    ObjectBib_ShowEditField(panel, false);
    CheckDlgButton(panel, IDC_LIB_CONVERT, bLibConvertUnits ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(panel, IDC_LIB_ON_SELECTION, bLibOnSelection ? BST_CHECKED : BST_UNCHECKED);
    for (int a = 0; a < 3; a++) {
        // The identifiers for X, Y and Z must be consecutive, here and in ObjectBib_ReadFields.
        Edit_SetFloat(panel, IDC_LIB_SCALE_X + a, flLibScale[a], 0, 8);
        Edit_SetFloat(panel, IDC_LIB_ROTATION_X + a, flLibRotation[a], 0, 8);
    }
}

void ContextMenu(HWND panel, int x, int y)
{
    HMENU menu = LoadMenu(GetModuleHandle(nullptr), MAKEINTRESOURCE(OBJLIB_MENU));
    if (!menu)
        return;
    // The panel is the owner, so a chosen item comes back to it as an ordinary WM_COMMAND. The
    // submenu is destroyed together with `menu`.
    TrackPopupMenu(GetSubMenu(menu, 0), TPM_CENTERALIGN | TPM_RIGHTBUTTON, x, y, 0, panel, nullptr);
    DestroyMenu(menu);
}

}  // namespace

INT_PTR CALLBACK ObjectBib_DlgProc(HWND panel, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG: ObjectBib_OnInitDialog(panel); return TRUE;
    case WM_COMMAND: ObjectBib_OnCommand(panel, LOWORD(wParam), HIWORD(wParam)); return TRUE;
    case WM_DRAWITEM: {
        const DRAWITEMSTRUCT* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // Only requests to draw the whole item are served; changes of focus or selection state
        // would otherwise repeat a possibly slow live drawing.
        if (wParam == IDC_LIB_PREVIEW && d->itemAction == ODA_DRAWENTIRE) {
            ObjectBib_DrawPreview(panel, d);
            return TRUE;
        }
        return FALSE;
    }
    case WM_CONTEXTMENU:
        if (reinterpret_cast<HWND>(wParam) == List(panel))
            ContextMenu(panel, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return TRUE;
    case WM_MOUSEMOVE:
        if (bLibDragging)
            OnDragMove(panel);
        return TRUE;
    case WM_LBUTTONUP:
        if (bLibDragging)
            OnDragEnd(panel);
        return TRUE;
    case WM_DESTROY:
        // The child controls still exist at this point, so the settings and the selected offset
        // can be saved for the next opening of the panel.
        ObjectBib_ReadFields(panel);
        if (bLibEntryLoaded)
            ObjectBib_FreeEntry(&sLibEntry);
        hwndObjectLibrary = nullptr;
        return TRUE;
    default: return FALSE;
    }
}

// Returns 0 only when the filter or the new file could not be made. A cancelled dialog gives 1 and
// leaves the current library as it was.
int ObjectBib_CreateOrOpenLibrary(HWND panel, int create)
{
    char* filter = nullptr;
    if (!FileName_MakeFilter(&filter, FILENAME_BIB, 1))
        return 0;
    char path[kFileNamePathSize] = "";
    std::snprintf(path, sizeof path, "%s", Folder().c_str());
    const int chosen = FileName_GetFileName(panel, path, filter, create, 0, 0, 1);
    // Freed before the result is tested, so that both outcomes release it.
    ALLOCPTR(&filter, 0, 0);
    if (!chosen)
        return 1;
    if (create && !ObjectBib_CreateFile(path))
        return 0;
    std::snprintf(szLibraryFile, sizeof szLibraryFile, "%s", path);
    iLibSelectedOffset = 0;
    return 1;
}

int ObjectBib_ReadFields(HWND panel)
{
    bLibConvertUnits = IsDlgButtonChecked(panel, IDC_LIB_CONVERT) == BST_CHECKED;
    bLibOnSelection = IsDlgButtonChecked(panel, IDC_LIB_ON_SELECTION) == BST_CHECKED;
    // The six numbers go into a local first: one bad field returns 0 and leaves both the scale and
    // the rotation as they were. The two check boxes above have been taken over by then.
    float values[6];
    for (int k = 0; k < 6; k++) {
        // Values 0 to 2 are the scales and 3 to 5 the rotations; k = 4 gives IDC_LIB_ROTATION_X +
        // 1, the Y rotation.
        const int id = k < 3 ? IDC_LIB_SCALE_X + k : IDC_LIB_ROTATION_X + k - 3;
        if (!Edit_GetFloat(panel, id, &values[k], 0, 1))
            return 0;
    }
    for (int a = 0; a < 3; a++) {
        flLibScale[a] = values[a];
        flLibRotation[a] = values[3 + a];
    }
    const int item = Selected(panel);
    iLibSelectedOffset = item >= 0 ? OffsetOf(panel, item) : 0;
    return 1;
}

// Reads the headers only; the one entry that ends up selected is then loaded whole. When the
// library is missing or has no entry, sLibEntry is not touched, so a caller that changes library
// frees it first.
void ObjectBib_FillList(HWND panel)
{
    SendMessage(List(panel), LB_RESETCONTENT, 0, 0);
    if (!LibraryExists())
        return;
    LibraryEntry e{};
    int cursor = 0, chosen = -1;
    while (ObjectBib_NextEntry(&e, &cursor, 1))
        AddItem(panel, e.szName, cursor);
    // Sorted insertion moves items: the remembered entry is found by its offset once all are in.
    for (int i = 0; i < Count(panel); i++)
        if (OffsetOf(panel, i) == iLibSelectedOffset)
            chosen = i;
    // The remembered offset may be 0 or no longer present; the first item is then taken.
    if (chosen < 0 && Count(panel) > 0)
        chosen = 0;
    if (chosen >= 0)
        SelectAndLoad(panel, chosen);
}

void ObjectBib_ShowLibraryName(HWND panel)
{
    HWND combo = GetDlgItem(panel, IDC_LIB_LIBRARY);
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    if (!szLibraryFile[0] || !LibraryExists()) {
        SetWindowText(combo, "");
        return;
    }
    std::string name = szLibraryFile;
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name = name.substr(0, dot);
    // The box holds just the current name until it is dropped down, when the folder is read.
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    SendMessage(combo, CB_SETCURSEL, 0, 0);
}

std::vector<std::string> ObjectBib_ListedNames(HWND panel)
{
    std::vector<std::string> names;
    for (int i = 0; i < Count(panel); i++)
        names.push_back(TextOf(panel, i));
    return names;
}

void ObjectBib_BeginEdit(HWND panel, int command)
{
    std::string proposal;
    if (command == IDC_LIB_ENTRY_FROM_SELECTION) {
        int layers = 0;
        // Counts the layers that have selected points. The test of pLayer lets the loop end at
        // once when there is no layer table.
        for (int s = iFirstLayer; pLayer && s <= iLastLayer; s++)
            if (pLayer[s] && pLayer[s]->iNbSelection > 0)
                layers++;
        if (layers == 0) {
            Refuse();
            return;
        }
        proposal = "OBJ";
        int slot = -1, index = -1;
        // The object's own name is proposed only when the selection lies in one layer and marks
        // exactly one object; otherwise the proposal starts from "OBJ".
        if (layers == 1 && Object_ObjectFlagBySelection(1, &slot, &index, OBJMARK_GENERAL) == 1)
            proposal = pLayer[slot]->pObject[index].szName;
        proposal = ObjectBib_MakeUniqueName(ObjectBib_ListedNames(panel), proposal);
    } else if (command == IDC_LIB_DELETE || command == IDC_LIB_RENAME) {
        if (Selected(panel) < 0) {
            Refuse();
            return;
        }
        proposal = TextOf(panel, Selected(panel));
    }
    iLibEditCommand = command;
    HWND field = GetDlgItem(panel, IDC_LIB_NAME_FIELD);
    ObjectBib_ShowEditField(panel, true);
    iLibEditCommand = command;
    SetWindowText(field, proposal.c_str());
    // For a deletion the name is shown only to be confirmed, so it cannot be edited.
    EnableWindow(field, command != IDC_LIB_DELETE);
    // Selects the whole text, so that typing replaces the proposal.
    SendMessage(field, EM_SETSEL, 0, -1);
    SetFocus(field);
}

void ObjectBib_EndEdit(HWND panel, int ok)
{
    if (!ok) {
        ObjectBib_ShowEditField(panel, false);
        return;
    }
    char text[OBJECT_NAME_MAX + 1] = "";
    GetDlgItemText(panel, IDC_LIB_NAME_FIELD, text, sizeof text);
    switch (iLibEditCommand) {
    case IDC_LIB_ENTRY_FROM_SELECTION:
        if (!text[0] || ObjectBib_NameExists(text)) {
            Refuse();
            // Refused names keep the field and the pending command, so the user can correct the
            // text and press OK again.
            SetFocus(GetDlgItem(panel, IDC_LIB_NAME_FIELD));
            return;
        }
        ObjectBib_CreateEntry(panel, text);
        ObjectBib_ShowEditField(panel, false);
        return;
    case IDC_LIB_DELETE: DeleteSelected(panel); return;
    case IDC_LIB_RENAME:
        if (!text[0]) {
            Refuse();
            return;
        }
        Rename(panel, text);
        return;
    case IDC_LIB_SEARCH:
        if (!text[0] || Selected(panel) < 0) {
            ObjectBib_ShowEditField(panel, false);
            return;
        }
        // The field stays open after a search, so pressing OK again goes on to the next match.
        Search(panel, text);
        return;
    case IDC_LIB_SEARCH_ALL:
        if (!text[0])
            ObjectBib_ShowEditField(panel, false);
        else
            ObjectBib_SearchEverywhere(panel, text);
        return;
    default: ObjectBib_ShowEditField(panel, false); return;
    }
}

// `entrySize` must be the size stored in the file, as it is the distance by which later entries
// move down. If the file cannot be changed, the list is left alone and still agrees with it.
void ObjectBib_RemoveListedEntry(HWND panel, int item, int entrySize)
{
    // Read before the item is deleted, since its data goes with it.
    const int offset = OffsetOf(panel, item);
    if (!ObjectBib_DeleteEntry(offset))
        return;
    SendMessage(List(panel), LB_DELETESTRING, WPARAM(item), 0);
    ShiftOffsets(panel, offset, -entrySize);
}

int ObjectBib_CreateEntry(HWND panel, const char* name)
{
    // From here on the former entry is gone, whether or not a new one can be built from the
    // selection.
    ObjectBib_FreeEntry(&sLibEntry);
    if (!ObjectBib_BuildEntry(&sLibEntry, name))
        return 0;
    // ObjectBib_FreeEntry cleared the flag, and building does not pass through
    // ObjectBib_ReadEntry, so it is set here.
    bLibEntryLoaded = 1;
    const int offset = ObjectBib_AppendEntry(&sLibEntry);
    if (offset <= 0)
        return 0;
    const int item = AddItem(panel, sLibEntry.szName, offset);
    SendMessage(List(panel), LB_SETCURSEL, WPARAM(item), 0);
    RedrawPreview(panel);
    return 1;
}

void ObjectBib_CreateEntriesFromObjects(HWND panel)
{
    // The objects touched by the selection are marked first. The marks drive both loops below,
    // because the selection itself is replaced for each entry.
    if (Object_ObjectFlagBySelection(0, nullptr, nullptr, OBJMARK_LIBRARY) == 0)
        return;
    Selection_Draw(nullptr);
    Selection_Free(nullptr);
    for (int s = iFirstLayer; pLayer && s <= iLastLayer; s++) {
        Layer* l = pLayer[s];
        for (int i = 0; l && i < l->iNbObject; i++) {
            // Only marked root objects become entries; marked objects that are not roots are
            // passed over here but selected again at the end.
            const Object& o = l->pObject[i];
            if (!(o.uFlags & OBJECT_ROOT) || !(o.uFlags & OBJECT_SELECTED_LIBRARY))
                continue;
            // The listed names are read again for each object, so the entry just added counts too
            // and two objects of the same name get different ones.
            const std::string name = ObjectBib_MakeUniqueName(ObjectBib_ListedNames(panel), o.szName);
            Selection_Free(nullptr);
            // ObjectBib_BuildEntry works from the selection, so it is reduced to this one object.
            Object_AddToSelection(l, i, 0);
            ObjectBib_CreateEntry(panel, name.c_str());
        }
    }
    Selection_Free(nullptr);
    for (int s = iFirstLayer; pLayer && s <= iLastLayer; s++)
        for (int i = 0; pLayer[s] && i < pLayer[s]->iNbObject; i++)
            if (pLayer[s]->pObject[i].uFlags & OBJECT_SELECTED_LIBRARY)
                Object_AddToSelection(pLayer[s], i, 0);
    Selection_Draw(nullptr);
}

void ObjectBib_DeleteAllImages(HWND panel)
{
    LibraryEntry e{};
    int cursor = 0;
    while (ObjectBib_NextEntry(&e, &cursor, 1)) {
        if (!e.bPreview)
            continue;
        // Noted before the deletion, while the header still gives the size of the picture.
        const int bytes = int(e.bmiHeader.biSizeImage);
        if (!ObjectBib_DeleteImage(cursor))
            break;
        ShiftOffsets(panel, cursor, -bytes);
        // The header in `e` must be read again, as ObjectBib_NextEntry steps by its sizes. For an
        // entry at 4 with a Bloc of 1000 and a picture of 20000, the next one is now at 1476 and
        // no longer at 21476.
        if (!ObjectBib_ReadEntry(&e, cursor, 1))
            break;
    }
    // The loaded entry is brought into line with the file. With its old picture size, a later
    // rename or deletion would shift the offsets by too much.
    if (bLibEntryLoaded && sLibEntry.bPreview) {
        sLibEntry.bPreview = 0;
        if (sLibEntry.pPicture)
            ALLOCPTR(&sLibEntry.pPicture, 0, 0);
        sLibEntry.pPicture = nullptr;
        sLibEntry.bmiHeader = BITMAPINFOHEADER{};
    }
    RedrawPreview(panel);
}

void ObjectBib_CreateAllImages(HWND panel)
{
    const int before = Selected(panel);
    HWND preview = GetDlgItem(panel, IDC_LIB_PREVIEW);
    for (int i = 0; i < Count(panel); i++) {
        SelectAndLoad(panel, i);
        // RDW_UPDATENOW paints at once, and it is DrawLive, during that paint, that stores the
        // picture of a slow entry. Without it the requests would merge and only the last entry
        // would be drawn. Entries that draw within iLibPreviewDelay get no picture.
        RedrawWindow(preview, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    // Storing pictures does not reorder the list, so the old index still means the same entry.
    if (before >= 0 && before < Count(panel))
        SelectAndLoad(panel, before);
}

namespace {

// The first item from `from` up to, not including, `to` whose name begins with `text`.
int FirstMatch(HWND panel, const char* text, int from, int to)
{
    for (int i = from; i < to; i++)
        if (BeginsWith(TextOf(panel, i), text))
            return i;
    return -1;
}

// Offset of the first entry of the current library whose name begins with `text`, or 0.
int FirstMatchIn(const char* text)
{
    LibraryEntry e{};
    int cursor = 0;
    while (ObjectBib_NextEntry(&e, &cursor, 1))
        if (BeginsWith(e.szName, text))
            return cursor;
    return 0;
}

// Ignores case, as Windows file names do, since the path from the folder search may be spelled
// differently from the current one.
bool SamePath(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

// Searches in three steps: the items after the selected one, then the other libraries of the
// folder, then the current list from its top down to the selected item. Without a selection the
// first step starts at item 0 and the last has nothing to look at.
void ObjectBib_SearchEverywhere(HWND panel, const char* text)
{
    const int selected = Selected(panel);
    int found = FirstMatch(panel, text, selected + 1, Count(panel));
    if (found >= 0) {
        SelectAndLoad(panel, found);
        return;
    }
    std::vector<std::string> paths;
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile((Folder() + "*.BIB").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                paths.push_back(Folder() + data.cFileName);
        } while (FindNextFile(find, &data));
        FindClose(find);
    }
    const std::string current = szLibraryFile;
    size_t at = 0;
    while (at < paths.size() && !SamePath(paths[at], current))
        at++;
    if (at == paths.size())
        return;
    // Starts with the library after the current one and wraps round, leaving out the current one.
    // With 4 files and the current one at index 2, the order is 3, 0, 1.
    for (size_t k = 1; k < paths.size(); k++) {
        const std::string& path = paths[(at + k) % paths.size()];
        if (path.size() >= sizeof szLibraryFile)
            continue;
        // The reading routines know only the current library, so each candidate is made current
        // for its search. The panel still shows the old one until a match is found.
        std::memcpy(szLibraryFile, path.c_str(), path.size() + 1);
        const int offset = FirstMatchIn(text);
        if (offset <= 0)
            continue;
        ObjectBib_FreeEntry(&sLibEntry);
        ObjectBib_ShowLibraryName(panel);
        iLibSelectedOffset = offset;
        ObjectBib_FillList(panel);
        // The match found in the file may not be the first in the sorted list. Selecting the first
        // in list order lets a repeated search go on downwards without missing any.
        found = FirstMatch(panel, text, 0, Count(panel));
        if (found >= 0)
            SelectAndLoad(panel, found);
        return;
    }
    // No other library matched, so the original path is put back before the list, which still
    // belongs to it, is used again.
    std::memcpy(szLibraryFile, current.c_str(), current.size() + 1);
    found = FirstMatch(panel, text, 0, selected);
    if (found >= 0)
        SelectAndLoad(panel, found);
    else
        Refuse();
}

void ObjectBib_ChangePointOfView(HWND panel)
{
    const int item = Selected(panel);
    if (item < 0 || !bLibEntryLoaded) {
        Refuse();
        return;
    }
    const int parts = PovList_AskParts(panel);
    if (!parts)
        return;
    // Dropping the picture changes the entry's length, so the changed entry is written anew at the
    // end and the old one removed. Only the chosen parts are taken from the current view; the rest
    // of the entry's own view is kept.
    MoveLoadedToEnd(panel, item, [parts](LibraryEntry* e) {
        if (e->bPreview) {
            // The picture showed the old view.
            e->bPreview = 0;
            e->bmiHeader = BITMAPINFOHEADER{};
            if (e->pPicture)
                ALLOCPTR(&e->pPicture, 0, 0);
            e->pPicture = nullptr;
        }
        Pov pov{};
        Pov_FromStored(&pov, e->pov);
        Pov_CopyParts(&pov, pCurPov, unsigned(parts));
        // An entry shows its own working layer, never a list of the model's layers.
        if (pov.pLayerList)
            ALLOCPTR(&pov.pLayerList, 0, 0);
        pov.pLayerList = nullptr;
        pov.iNbLayer = 0;
        // The view goes back into its stored form, which is what the entry holds and the header
        // writes.
        Pov_ToStored(&pov, e->pov);
        return true;
    });
}
