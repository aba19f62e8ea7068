// Dialog 324 "Collage multi-calques": one line per source layer of the Bloc
// with its destination, the destination list, and on OK the creation and
// undo registration of the destinations, as one undo group.
#include "tools/pastemulti.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "model/alloc.h"
#include "model/layer.h"
#include "model/undo.h"
#include "model/utils.h"
#include "sdk/commandids.h"

#include "views/dialogbox.h"

namespace {

// Lets the user route the layers of a multi-layer paste and returns the result as packed source
// and destination pairs. The list box itself holds the working map: the item data of each row is
// one entry, which Apply rewrites and OnOk reads back. No layer is created while the user tries
// destinations; that waits for OK, where a refused undo turns into a cancel. State lives on the
// caller's stack for the length of the dialog and carries the sources in and the allocated map
// out.
enum : int {
    IDD_PASTEMULTI = 324,
    IDC_LINES = 300,
    IDC_DESTINATION = 301,
    IDC_APPLY_SELECTED = 302,
    IDC_APPLY_ALL = 303,
};

// Rows of the destination list before the layers.
enum : int { DEST_SELF = 0, DEST_CURRENT = 1, DEST_NEW = 2, DEST_NEW_EACH = 3, DEST_FIRST_LAYER = 4 };

// The dialog reaches it through DWLP_USER. The map stays null unless OnOk succeeds.
struct State {
    std::vector<int32_t> sources;
    BlocLayerMap* map = nullptr;
};

// An entry packs the destination in the high 16 bits and the source in the low 16: source 3 going
// to layer 5 is 0x00050003. A destination of -1 would read back as 65535, so Apply drops negative
// numbers before packing.
int SourceOf(BlocLayerMap e) { return int(e & 0xFFFF); }
int DestinationOf(BlocLayerMap e) { return int(e >> 16); }
BlocLayerMap Entry(int destination, int source) { return (uint32_t(destination) << 16) | (uint32_t(source) & 0xFFFF); }

// " %03i name" of a layer number, cut until it fits `width` pixels.
std::string Part(HDC dc, int number, int width)
{
    char text[96];
    if (const Layer* l = Layer_GetPtr(number))
        std::snprintf(text, sizeof text, " %03i %s", number, l->szName);
    else
        std::snprintf(text, sizeof text, " %03i %s %03i", number, LS(25980), number);
    std::string s = text;
    SIZE extent{};
    // Drops one character at a time and measures again, since the glyphs of a proportional font
    // differ in width. The 5 pixels keep a gap before the next column.
    while (!s.empty() && GetTextExtentPoint32(dc, s.c_str(), int(s.size()), &extent) && extent.cx >= width - 5)
        s.pop_back();
    return s;
}

void SetLine(HWND dialog, int index, BlocLayerMap entry)
{
    char text[256];
    PasteMulti_ItemText(dialog, entry, text, sizeof text);
    HWND list = GetDlgItem(dialog, IDC_LINES);
    // A negative index appends a row; any other index replaces that row in place.
    if (index < 0) {
        index = int(SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
    } else {
        // A list box has no message to change the text of a row, so the row is deleted and
        // inserted again at the same index. Its item data goes with the deleted row, which is why
        // the entry is stored again below.
        SendMessage(list, LB_DELETESTRING, WPARAM(index), 0);
        SendMessage(list, LB_INSERTSTRING, WPARAM(index), reinterpret_cast<LPARAM>(text));
    }
    SendMessage(list, LB_SETITEMDATA, WPARAM(index), LPARAM(entry));
}

BlocLayerMap LineEntry(HWND dialog, int index)
{
    return BlocLayerMap(SendDlgItemMessage(dialog, IDC_LINES, LB_GETITEMDATA, WPARAM(index), 0));
}

void PasteMulti_OnInitDialog(HWND dialog, State& st)
{
    // LB_SETTABSTOPS takes dialog units, the same unit PasteMulti_ItemText starts from, so the tab
    // stop and the cut of the text agree.
    int tab = PASTEMULTI_TAB_STOP;
    SendDlgItemMessage(dialog, IDC_LINES, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tab));
    for (int32_t n : st.sources) {
        const Layer* l = Layer_GetPtr(n);
        // Each layer starts as its own destination, except a locked one, which is sent to layer 0.
        SetLine(dialog, -1, Entry(l && Layer_IsLocked(l) ? 0 : n, n));
    }
    HWND combo = GetDlgItem(dialog, IDC_DESTINATION);
    const int fixed[] = {26640, 26650, 25020, 26710};
    // The order of these four rows must match the DEST_ values, because Apply decides by row
    // index. Their item data of -1 is no layer number.
    for (int id : fixed)
        SendMessage(combo, CB_SETITEMDATA, SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LS(id))), -1);
    std::vector<const Layer*> layers;
    for (int s = iFirstLayer; s <= iLastLayer; s++)
        if (pLayer[s] && !Layer_IsLocked(pLayer[s]))
            layers.push_back(pLayer[s]);
    // Slot order need not be number order, so the pointers are sorted by layer number before they
    // are listed.
    std::sort(layers.begin(), layers.end(), [](const Layer* a, const Layer* b) { return a->iNum < b->iNum; });
    for (const Layer* l : layers) {
        char text[64];
        std::snprintf(text, sizeof text, " %03i %s", l->iNum, l->szName);
        const LRESULT row = SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        SendMessage(combo, CB_SETITEMDATA, WPARAM(row), l->iNum);
    }
    SendMessage(combo, CB_SETCURSEL, 0, 0);
}

void Apply(HWND dialog, bool selectedOnly)
{
    const int row = int(SendDlgItemMessage(dialog, IDC_DESTINATION, CB_GETCURSEL, 0, 0));
    if (row < 0)
        return;
    const int count = int(SendDlgItemMessage(dialog, IDC_LINES, LB_GETCOUNT, 0, 0));
    // Destinations common to all rows are worked out once, so DEST_NEW gives every treated line
    // the same new number. DEST_SELF and DEST_NEW_EACH leave -1 here and are settled per line in
    // the loop.
    const int shared = row == DEST_CURRENT ? (pLayerCur ? pLayerCur->iNum : 0)
                       : row == DEST_NEW   ? Layer_FindNewNum(-1)
                       : row >= DEST_FIRST_LAYER
                           ? int(SendDlgItemMessage(dialog, IDC_DESTINATION, CB_GETITEMDATA, WPARAM(row), 0))
                           : -1;
    int previous = -1;
    for (int i = 0; i < count; i++) {
        if (selectedOnly && SendDlgItemMessage(dialog, IDC_LINES, LB_GETSEL, WPARAM(i), 0) <= 0)
            continue;
        const BlocLayerMap e = LineEntry(dialog, i);
        int destination = shared;
        if (row == DEST_SELF)
            destination = SourceOf(e);
        else if (row == DEST_NEW_EACH)
            destination = previous = Layer_FindNewNum(previous);
        if (destination < 0)
            continue;  // every number is used
        SetLine(dialog, i, Entry(destination, SourceOf(e)));
    }
}

// Registers the destinations in two steps (new layers, then every layer
// once); false when the user refused.
bool CreateAndRegister(const BlocLayerMap* map, int count)
{
    int group = 0;
    // Once the user chooses to go on without undo, the remaining layers are still created but no
    // longer registered.
    bool registering = true;
    for (int i = 0; i < count; i++) {
        const int n = DestinationOf(map[i]);
        if (Layer_GetPtr(n))
            continue;
        if (!Layer_Create(n, 0))
            return false;
        if (!registering)
            continue;
        const int answer = Undo_AddToUndo(n, ++group, UNDO_CMD_LAYER_CREATE, 1, UNDO_LAYER_ONLY, 1);
        if (answer == UNDO_REFUSED)
            return false;
        registering = answer != UNDO_WITHOUT_UNDO;
    }
    // The tool mark records which layers the second pass has handled, so leftovers from earlier
    // tools are cleared first.
    for (int s = iFirstLayer; s <= iLastLayer; s++)
        if (pLayer[s])
            pLayer[s]->uFlags &= ~uint32_t(LAYER_TOOL_MARK);
    registering = true;
    for (int i = 0; i < count; i++) {
        Layer* l = Layer_GetPtr(DestinationOf(map[i]));
        // Several sources may share a destination: with 3 to 5 and 4 to 5, layer 5 is registered
        // at the first entry and skipped at the second.
        if (!l || (l->uFlags & LAYER_TOOL_MARK))
            continue;
        l->uFlags |= LAYER_TOOL_MARK;
        if (!registering)
            continue;
        const int answer = Undo_AddToUndo(l->iNum, ++group, CMD_EDIT_PASTE_ON_SELECTION, 1, UNDO_ALL, 1);
        if (answer == UNDO_REFUSED)
            return false;
        registering = answer != UNDO_WITHOUT_UNDO;
    }
    return true;
}

void OnOk(HWND dialog, State& st)
{
    const int count = int(SendDlgItemMessage(dialog, IDC_LINES, LB_GETCOUNT, 0, 0));
    BlocLayerMap* map = nullptr;
    // An empty list or a failed allocation ends the dialog as a cancel, before any layer is
    // touched.
    if (count <= 0 || !ALLOCPTR(&map, 0, count * int(sizeof(BlocLayerMap)))) {
        EndDialog(dialog, IDCANCEL);
        return;
    }
    for (int i = 0; i < count; i++)
        map[i] = LineEntry(dialog, i);
    if (!CreateAndRegister(map, count)) {
        // The block is given back here because ownership passes to the caller through st.map,
        // which is set on success.
        ALLOCPTR(&map, 0, 0);
        EndDialog(dialog, IDCANCEL);
        return;
    }
    st.map = map;
    EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK DlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Null until WM_INITDIALOG stores the pointer, and Windows sends some messages before that
    // one. The initialisation therefore uses lParam directly.
    State* st = reinterpret_cast<State*>(GetWindowLongPtr(dialog, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowLongPtr(dialog, DWLP_USER, lParam);
        PasteMulti_OnInitDialog(dialog, *reinterpret_cast<State*>(lParam));
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_APPLY_SELECTED: Apply(dialog, true); return TRUE;
        case IDC_APPLY_ALL: Apply(dialog, false); return TRUE;
        case IDOK: OnOk(dialog, *st); return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        }
        return FALSE;
    case WM_HELP: Utils_ShowHelp(); return TRUE;
    }
    return FALSE;
}

}  // namespace

void PasteMulti_ItemText(HWND dialog, BlocLayerMap entry, char* text, int size)
{
    HWND list = GetDlgItem(dialog, IDC_LINES);
    // MapDialogRect turns the column's dialog units into pixels for the dialog's font. With a base
    // width of 8 pixels, 70 units become 70 * 8 / 4 = 140, and Part cuts the text to under 135.
    RECT column{0, 0, PASTEMULTI_TAB_STOP, 8};
    MapDialogRect(dialog, &column);
    HDC dc = GetDC(list);
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessage(list, WM_GETFONT, 0, 0));
    // A fresh DC carries the system font, so the list's own font is selected to measure what will
    // be drawn. It is deselected again before the DC is released.
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    const std::string source = Part(dc, SourceOf(entry), column.right);
    const std::string destination = Part(dc, DestinationOf(entry), column.right);
    if (old)
        SelectObject(dc, old);
    ReleaseDC(list, dc);
    std::snprintf(text, size_t(size), "%s\t%s", source.c_str(), destination.c_str());
}

BlocLayerMap* PasteMulti_AskLayerMap(const void* blocHead)
{
    const uint8_t* head = static_cast<const uint8_t*>(blocHead);
    const size_t size = Model_GetBlocSize(blocHead);
    if (!head || size < 4)
        return nullptr;
    const int32_t count = LoadInt32(head);
    // The count and its numbers must fit in the Bloc: 3 layers need 4 words, so 16 bytes pass and
    // 15 do not. The check comes before the loop that reads them.
    if (count < 1 || count > BLOC_MAX_LAYERS || size_t(count) + 1 > size / 4)
        return nullptr;
    State st;
    for (int32_t i = 0; i < count; i++)
        st.sources.push_back(LoadInt32(head + 4 + 4 * size_t(i)));
    // The dialog is modal, so st outlives each use of the pointer passed to it.
    if (Utils_DialogBox(IDD_PASTEMULTI, DlgProc, reinterpret_cast<LPARAM>(&st)) != IDOK)
        return nullptr;
    return st.map;
}
