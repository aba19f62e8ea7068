// The object manager page; see objmanager.h.
#include "tools/objmanager.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "skarnel/dialogbar.h"
#include "skarnel/skarnel.h"

#include "model/facetselect.h"
#include "model/layer.h"
#include "model/object.h"
#include "model/objselect.h"
#include "model/selection.h"
#include "model/undo.h"
#include "model/utils.h"
#include "sdk/commandids.h"

#include "views/appwindow.h"
#include "views/commondialog.h"
#include "views/draw.h"
#include "views/pov.h"
#include "views/selectiondraw.h"

#include "tools/objbar.h"

// Runs a dialog page that shows the objects of one layer as a tree and lets the user select,
// rename, retype, recolour and delete them. Tree items carry an object's index in their lParam, so
// they hold only as long as the layer's object array keeps its order; a rebuild makes them afresh.
// Refresh requests are posted to the panel, merged by its dialog procedure and carried out by
// ObjectManager_Refresh. User actions arrive through OnCommand and OnNotify, and those that change
// objects or facets here register an undo step first. Global flags keep the panel's own changes to
// the tree from being handled as the user's.
HWND hwndObjectManager = nullptr;
HWND hwndObjectTree = nullptr;
// The layer whose objects the tree shows. It is set on a rebuild and may differ from pLayerCur
// until the next one; null means there is nothing to show.
Layer* pObjectManagerLayer = nullptr;
// Nonzero while the code itself moves the tree's current item, so that OnNotify ignores the
// resulting TVN_SELCHANGED and the selection in the drawing is left alone.
int bObjectTreeSelecting = 0;
// Nonzero while the code itself opens or closes items; OnNotify then ignores TVN_ITEMEXPANDED,
// which would otherwise start OnItemExpanded again from within its own loop.
int bObjectTreeExpanding = 0;
// While nonzero, ObjectManager_Post drops its requests. Whoever sets it must bring the tree up to
// date afterwards, as OnTreeSelect and ObjectManager_EndEdit do with ObjectManager_ShowSelection.
int bObjectManagerMuted = 0;
// The command that opened the name field, IDC_OBJ_SELECT_BY_NAME or IDC_OBJ_RENAME;
// ObjectManager_EndEdit reads it to know what the typed text is for.
int iObjectEditCommand = 0;
// What the colour button shows: a palette index from 0 up, -1 when there are no facets to show a
// colour for, -2 when the selected facets have no single colour.
int iObjectColorShown = -1;

namespace {

enum {
    STR_TREE_COPIED = 28760,      // "L'arborescence est disponible dans le presse-papier."
    STR_MANAGER_CAPTION = 28770,  // "Gestionnaire d'objets"
    kDarkColourThreshold = 128,
    kWorkingLayerSlot = 2,
};

constexpr int kObjectMask = UNDO_OBJECTS | UNDO_SELECTIONS;  // 0x28
constexpr int kFacetMask = UNDO_FACETS | UNDO_SELECTIONS;    // 0x24

// The rows of the type list: their texts and the type codes they stand for.
struct ObjectType {
    int text;
    int code;
};
// The row number in the combo box indexes this table, so the box must keep the order in which
// OnInitDialog adds the texts. Rows and codes differ: row 4 stands for code 6, while code 4 sits
// in row 6.
constexpr ObjectType sObjectTypes[] = {{21500, 0}, {21510, 1}, {21520, 2}, {21530, 3}, {21540, 6},
                                       {21550, 7}, {21560, 4}, {21570, 5}, {21580, 8}, {21590, 9}};

HTREEITEM Next(HTREEITEM item, UINT code)
{
    return reinterpret_cast<HTREEITEM>(
        SendMessage(hwndObjectTree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}

// Gives the object index stored in the item, or -1 for a null item or a failed query. ValidObject
// refuses -1, so callers can pass the result straight to it.
int ItemObject(HTREEITEM item)
{
    TVITEM tv{};
    tv.mask = TVIF_PARAM | TVIF_HANDLE;
    tv.hItem = item;
    if (!item || !SendMessage(hwndObjectTree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv)))
        return -1;
    return int(tv.lParam);
}

UINT ItemState(HTREEITEM item, UINT mask)
{
    TVITEM tv{};
    tv.mask = TVIF_STATE | TVIF_HANDLE;
    tv.hItem = item;
    tv.stateMask = mask;
    SendMessage(hwndObjectTree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv));
    return tv.state & mask;
}

void SetItemState(HTREEITEM item, UINT state, UINT mask)
{
    TVITEM tv{};
    tv.mask = TVIF_STATE | TVIF_HANDLE;
    tv.hItem = item;
    tv.state = state;
    tv.stateMask = mask;
    SendMessage(hwndObjectTree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&tv));
}

// Must come before any use of an item's index: it covers the missing layer, the -1 of ItemObject
// and an index left over from a longer object array.
bool ValidObject(int index) { return pObjectManagerLayer && index >= 0 && index < pObjectManagerLayer->iNbObject; }

// Every item of the tree, in pre-order.
std::vector<HTREEITEM> AllItems()
{
    std::vector<HTREEITEM> items;
    ObjectTreeWalk walk{nullptr, 0};
    while (ObjectManager_NextTreeItem(&walk))
        items.push_back(walk.item);
    return items;
}

// Inserts the object and, recursively, its children. An object listed by several parents gets an
// item under each of them, which is why other functions look for every item with a given index
// instead of stopping at one.
HTREEITEM Insert(HTREEITEM parent, int index, int depth)
{
    const Object& o = pObjectManagerLayer->pObject[index];
    TVINSERTSTRUCT tv{};
    tv.hParent = parent;
    tv.hInsertAfter = TVI_SORT;
    tv.item.mask = TVIF_TEXT | TVIF_PARAM;
    char name[OBJECT_NAME_MAX + 1];
    std::snprintf(name, sizeof name, "%s", o.szName);
    tv.item.pszText = name;
    tv.item.lParam = index;
    HTREEITEM item =
        reinterpret_cast<HTREEITEM>(SendMessage(hwndObjectTree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&tv)));
    // A hierarchy read from a damaged file could loop: no object is deeper than the object count.
    if (item && depth < pObjectManagerLayer->iNbObject)
        for (int c = 0; c < o.iNbChild; c++)
            if (ValidObject(o.pChild[c]))
                Insert(item, o.pChild[c], depth + 1);
    return item;
}

// After any expansion change each object remembers whether its item is open.
void SaveExpansion()
{
    if (!pObjectManagerLayer)
        return;
    // If items of one object disagree, the last one in tree order decides the flag. OnItemExpanded
    // therefore brings them into line before it calls this.
    for (HTREEITEM item : AllItems()) {
        const int index = ItemObject(item);
        if (!ValidObject(index))
            continue;
        uint32_t& flags = pObjectManagerLayer->pObject[index].uFlags;
        if (ItemState(item, TVIS_EXPANDED))
            flags |= OBJECT_EXPANDED;
        else
            flags &= ~uint32_t(OBJECT_EXPANDED);
    }
}

// Opens or closes an item without OnItemExpanded reacting. The flag is cleared at the end, not
// restored, so a caller can't keep its own hold on it across this call.
void Expand(HTREEITEM item, UINT how)
{
    bObjectTreeExpanding = 1;
    SendMessage(hwndObjectTree, TVM_EXPAND, how, reinterpret_cast<LPARAM>(item));
    bObjectTreeExpanding = 0;
}

// The open state lives in the objects' flags, not in the window, so it survives the destruction of
// the tree. The items must already be filled in.
void RestoreExpansion()
{
    for (HTREEITEM item : AllItems()) {
        const int index = ItemObject(item);
        if (ValidObject(index) && (pObjectManagerLayer->pObject[index].uFlags & OBJECT_EXPANDED))
            Expand(item, TVE_EXPAND);
    }
}

// A full rebuild destroys and recreates the tree rather than deleting items one by one.
void RecreateTree()
{
    RECT r{};
    DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT |
                  TVS_SHOWSELALWAYS;
    if (hwndObjectTree) {
        // The new tree takes over the place and style of the old one. The rectangle comes in
        // screen coordinates and has to be mapped to the panel, since a child window is placed
        // relative to its parent's client area.
        GetWindowRect(hwndObjectTree, &r);
        MapWindowPoints(nullptr, hwndObjectManager, reinterpret_cast<POINT*>(&r), 2);
        style = DWORD(GetWindowLongPtr(hwndObjectTree, GWL_STYLE));
        // Destroying a tree with items can send selection notifications, which must not reach
        // OnTreeSelect and alter the user's selection.
        bObjectTreeSelecting = bObjectTreeExpanding = 1;
        DestroyWindow(hwndObjectTree);
        bObjectTreeSelecting = bObjectTreeExpanding = 0;
    }
    hwndObjectTree = CreateWindowEx(0, WC_TREEVIEW, "Tree1", style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                    hwndObjectManager, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_OBJ_TREE)),
                                    nullptr, nullptr);
    // The subclassing done in OnInitDialog covered only the windows that existed then, so a
    // recreated tree needs it again.
    if (hwndObjectTree)
        CommonDialog_SubClassControl(hwndObjectTree, SUBCLASS_TREEVIEW);
}

// Starts from the objects flagged as roots; the others come in through the recursion of Insert.
void FillTree()
{
    HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    for (int i = 0; pObjectManagerLayer && i < pObjectManagerLayer->iNbObject; i++)
        if (pObjectManagerLayer->pObject[i].uFlags & OBJECT_ROOT)
            Insert(TVI_ROOT, i, 0);
    SetCursor(old);
}

// Puts just the shown layer in the box. The full list is built by FillLayerList when the user
// drops it down, so it reflects the layers as they are at that moment.
void ShowLayerName()
{
    HWND list = GetDlgItem(hwndObjectManager, IDC_OBJ_LAYER);
    SendMessage(list, CB_RESETCONTENT, 0, 0);
    if (!pObjectManagerLayer)
        return;
    const LRESULT at = SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pObjectManagerLayer->szName));
    SendMessage(list, CB_SETITEMDATA, WPARAM(at), pObjectManagerLayer->iNum);
    SendMessage(list, CB_SETCURSEL, WPARAM(at), 0);
}

void FillLayerList()
{
    HWND list = GetDlgItem(hwndObjectManager, IDC_OBJ_LAYER);
    SendMessage(list, CB_RESETCONTENT, 0, 0);
    for (int s = iFirstLayer; pLayer && s <= iLastLayer; s++) {
        const Layer* l = pLayer[s];
        // Empty slots and locked layers are left out. If the shown layer is itself locked, no row
        // gets selected.
        if (!l || Layer_IsLocked(l))
            continue;
        const LRESULT at = SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(l->szName));
        // The layer number travels as item data because rows and layer slots don't correspond;
        // OnCommand turns it back into a layer with Layer_GetPtr.
        SendMessage(list, CB_SETITEMDATA, WPARAM(at), l->iNum);
        if (l == pObjectManagerLayer)
            SendMessage(list, CB_SETCURSEL, WPARAM(at), 0);
    }
}

bool WireframeView() { return !pCurPov || pCurPov->iRenderMode == RENDER_WIREFRAME; }

void RedrawDrawing()
{
    if (hwndDraw)
        InvalidateRect(hwndDraw, nullptr, FALSE);
}

// False when there is no layer or the undo was refused; callers then give up before changing
// anything. A true result also proves pObjectManagerLayer is not null, which OnCommand relies on.
bool RegisterUndo(int command, int mask)
{
    return pObjectManagerLayer && Undo_AddToUndo(pObjectManagerLayer->iNum, 1, command, 1, mask, 1) != UNDO_REFUSED;
}

// The panel sized to its last visible control, and the bar around it.
void ShowEditField(bool show)
{
    for (int id : {IDC_OBJ_NAME, IDC_OBJ_NAME_OK, IDC_OBJ_NAME_CANCEL})
        ShowWindow(GetDlgItem(hwndObjectManager, id), show ? SW_SHOW : SW_HIDE);
    ObjectBar_FitPage(hwndObjectManager, show ? IDC_OBJ_NAME_CANCEL : IDC_OBJ_COLOR);
}

// Turns a click in the tree into a change of the selection. Without Shift the old selection is
// dropped first, with Shift it is kept; either way a clicked object that was already selected is
// not added again, so a second click works as a toggle.
void OnTreeSelect(HTREEITEM item)
{
    const int index = ItemObject(item);
    if (!ValidObject(index))
        return;
    Layer* l = pObjectManagerLayer;
    Selection_Draw(nullptr);
    Object_ObjectFlagBySelection(0, nullptr, nullptr, OBJMARK_GENERAL);
    // Has to be read before the selection is freed below, as the flags are computed anew from the
    // selection afterwards.
    const bool wasSelected = l->pObject[index].uFlags & OBJECT_SELECTED;
    // GetKeyState is negative while the key is down, so this branch runs without Shift.
    if (GetKeyState(VK_SHIFT) >= 0) {
        bObjectManagerMuted = 1;
        Selection_Free(nullptr);
        bObjectManagerMuted = 0;
    }
    if (!wasSelected)
        Object_AddToSelection(l, index, 0);
    else if (Object_ObjectFlagBySelection(0, nullptr, nullptr, OBJMARK_GENERAL) > 0 &&
             (l->pObject[index].uFlags & OBJECT_SELECTED))
        Object_AddToSelection(l, index, 1);  // still whole in the selection: its nodes go
    if (iSelectMode == SELECT_FACETS)
        Facet_CreateSelectionWithNodeSelection();
    Selection_Draw(nullptr);
    // The 0 leaves the current item where the user clicked; 1 would move it to the first selected
    // item of the tree.
    ObjectManager_ShowSelection(0);
    Object_ShowStatus(l, index);
    XToolBar_AllRedraw();
}

// Expanding or collapsing one item of an object does the same to its other items.
void OnItemExpanded(const NMTREEVIEW* nm)
{
    const int index = int(nm->itemNew.lParam);
    // The notification comes after the change, so the state in itemNew is the new one, and the
    // other items are made to follow it.
    const UINT how = (nm->itemNew.state & TVIS_EXPANDED) ? TVE_EXPAND : TVE_COLLAPSE;
    for (HTREEITEM item : AllItems())
        if (item != nm->itemNew.hItem && ItemObject(item) == index &&
            bool(ItemState(item, TVIS_EXPANDED)) != (how == TVE_EXPAND))
            Expand(item, how);
    SaveExpansion();
}

void DrawColourButton(const DRAWITEMSTRUCT* d)
{
    HDC dc = d->hDC;
    RECT r = d->rcItem;
    HPALETTE oldPalette = nullptr;
    // PALETTEINDEX colours refer to the palette selected in the device context, so it has to be
    // selected before the brush is used and put back before returning.
    if (iObjectColorShown >= 0 && hPalette) {
        oldPalette = SelectPalette(dc, hPalette, FALSE);
        RealizePalette(dc);
    }
    HBRUSH brush;
    if (iObjectColorShown == -2)
        brush = hbmpNoColour ? CreatePatternBrush(hbmpNoColour) : CreateSolidBrush(RGB(128, 128, 128));
    else if (iObjectColorShown == -1)
        brush = CreateSolidBrush(RGB(192, 192, 192));
    else
        brush = CreateSolidBrush(PALETTEINDEX(iObjectColorShown));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (iObjectColorShown >= 0) {
        PALETTEENTRY entry{};
        if (hPalette)
            GetPaletteEntries(hPalette, UINT(iObjectColorShown), 1, &entry);
        const COLORREF colour = RGB(entry.peRed, entry.peGreen, entry.peBlue);
        char text[16];
        std::snprintf(text, sizeof text, "%i", iObjectColorShown);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc,
                     Palette_ColorUnderLevel(colour, kDarkColourThreshold) == 1 ? RGB(255, 255, 255) : RGB(0, 0, 0));
        DrawText(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    if (d->itemState & ODS_FOCUS) {
        RECT focus = r;
        InflateRect(&focus, -2, -2);
        DrawFocusRect(dc, &focus);
    }
    if (oldPalette)
        SelectPalette(dc, oldPalette, FALSE);
}

void ChooseColour()
{
    Object_MarkFacetsOfSelection();
    int colour = 0;
    bool any = false;
    // The marks on the facets show whether the selection holds any facet at all; the loops stop at
    // the first one found, and without one the palette isn't opened.
    for (int s = iFirstLayer; pLayer && s <= iLastLayer && !any; s++)
        for (int f = 0; pLayer[s] && f < pLayer[s]->iNbFacet && !any; f++)
            any = pLayer[s]->pFacet[f].uFlags & FACET_WORK_MARK;
    if (!any) {
        ErrorBeep(0, __FILE__, __LINE__);
        return;
    }
    const int chosen = Palette(hwndObjectManager, 0, hPalette, iObjectColorShown >= 0 ? iObjectColorShown : 0);
    // A cancelled palette gives a negative value and leaves no undo step behind.
    if (chosen < 0 || !RegisterUndo(CMD_FACET_COLOUR, kFacetMask))
        return;
    // The marks are working flags that ObjectManager_ShowCounts sets as well, so they are renewed
    // right before use instead of being trusted across the palette dialog.
    Object_MarkFacetsOfSelection();
    Object_SetMarkedFacets(1, chosen);
    (void)colour;
    ObjectManager_ShowCounts();
    if (!WireframeView())
        RedrawDrawing();
}

// The inversion goes through the main window's own commands: switch to facet mode, invert, switch
// back. SendMessage returns only after the command has been handled, which keeps the three steps
// in order.
void InvertNormals()
{
    if (!RegisterUndo(CMD_FACET_COLOUR, kFacetMask))
        return;
    const int mode = iSelectMode;
    // Indexed by iSelectMode, so the order must follow the mode numbers. A mode outside the table
    // isn't restored, and facet mode stays on.
    static const int kModeCommands[] = {CMD_SELECT_NODES, CMD_SELECT_FACETS, CMD_SELECT_CURVES, CMD_SELECT_OBJECTS,
                                        CMD_SELECT_COTATIONS};
    if (mode != SELECT_FACETS)
        SendMessage(hwndMain, WM_COMMAND, CMD_SELECT_FACETS, 0);
    SendMessage(hwndMain, WM_COMMAND, CMD_FACET_INVERT_NORMALS, 0);
    if (mode != SELECT_FACETS && mode >= 0 && mode < int(sizeof kModeCommands / sizeof kModeCommands[0]))
        SendMessage(hwndMain, WM_COMMAND, WPARAM(kModeCommands[mode]), 0);
}

// Cases that end in break reach the redraw at the bottom; those that return skip it, because they
// need none or have asked for it themselves.
void OnCommand(int id, int code)
{
    switch (id) {
    case IDC_OBJ_LAYER:
        if (code == CBN_SELCHANGE) {
            HWND list = GetDlgItem(hwndObjectManager, IDC_OBJ_LAYER);
            const LRESULT at = SendMessage(list, CB_GETCURSEL, 0, 0);
            if (at != CB_ERR)
                if (Layer* l = Layer_GetPtr(int(SendMessage(list, CB_GETITEMDATA, WPARAM(at), 0))))
                    Layer_ChangeCur(l, 1);
            XToolBar_AllRedraw();
        } else if (code == CBN_DROPDOWN) {
            FillLayerList();
        }
        return;
    case IDC_OBJ_TYPE: {
        if (code != CBN_SELCHANGE)
            return;
        const LRESULT row = SendDlgItemMessage(hwndObjectManager, IDC_OBJ_TYPE, CB_GETCURSEL, 0, 0);
        // Covers CB_ERR, which is negative, when no row is selected. RegisterUndo comes last, so
        // an invalid row leaves no undo step.
        if (row < 0 || row >= LRESULT(sizeof sObjectTypes / sizeof sObjectTypes[0]) ||
            !RegisterUndo(OBJMANAGER_MENU, kObjectMask))
            return;
        Object_ObjectFlagBySelection(0, nullptr, nullptr, OBJMARK_GENERAL);
        for (int i = 0; i < pObjectManagerLayer->iNbObject; i++)
            if (pObjectManagerLayer->pObject[i].uFlags & OBJECT_SELECTED)
                pObjectManagerLayer->pObject[i].iType = sObjectTypes[row].code;
        ObjectManager_ShowCounts();
        if (WireframeView())
            RedrawDrawing();
        return;
    }
    case IDC_OBJ_EXPAND_ALL:
    case IDC_OBJ_COLLAPSE_ALL:
        // Items without children are passed over. Expand mutes the notifications, so the state is
        // saved once after the loop and not for each item.
        for (HTREEITEM item : AllItems())
            if (Next(item, TVGN_CHILD))
                Expand(item, id == IDC_OBJ_EXPAND_ALL ? TVE_EXPAND : TVE_COLLAPSE);
        SaveExpansion();
        break;
    case IDC_OBJ_CREATE: {
        SendMessage(hwndMain, WM_COMMAND, CMD_INSTANT_OBJECT, 0);
        // Sent, not posted: the handler also takes the requests already waiting in the queue, so
        // the tree is up to date before the new object's item is looked for.
        SendMessage(hwndObjectManager, WM_OBJMANAGER_REFRESH, 0, 0);
        if (!pObjectManagerLayer || pObjectManagerLayer->iNbObject == 0)
            return;
        // A new object is appended to the array, so it has the highest index.
        const int newest = pObjectManagerLayer->iNbObject - 1;
        for (HTREEITEM item : AllItems())
            if (ItemObject(item) == newest) {
                // Only the current item moves here; without the flag OnTreeSelect would run and
                // toggle the selection.
                bObjectTreeSelecting = 1;
                SendMessage(hwndObjectTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
                bObjectTreeSelecting = 0;
                break;
            }
        // Posted, so the rename field opens after this command has returned and acts on the item
        // just made current.
        PostMessage(hwndObjectManager, WM_COMMAND, IDC_OBJ_RENAME, 0);
        return;
    }
    case IDC_OBJ_COLOR: ChooseColour(); return;
    case IDC_OBJ_NAME_OK:
    case IDC_OBJ_NAME_CANCEL:
        ObjectManager_EndEdit(id == IDC_OBJ_NAME_OK);
        SetFocus(hwndObjectTree);
        return;
    case IDC_OBJ_DELETE:
    case IDC_OBJ_DELETE_SELECTED:
    case IDC_OBJ_DELETE_ALL: ObjectManager_DeleteObjects(id); break;
    case IDC_OBJ_LIST_TREE:
        ObjectManager_CopyTreeToClipboard();
        MessageBox(hwndObjectManager, LS(STR_TREE_COPIED), LS(STR_MANAGER_CAPTION), MB_ICONINFORMATION | MB_OK);
        break;
    case IDC_OBJ_SELECT_BY_NAME:
    case IDC_OBJ_RENAME: ObjectManager_BeginEdit(id); return;
    case IDC_OBJ_OPAQUE:
    case IDC_OBJ_TRANSPARENT:
        if (!RegisterUndo(CMD_FACET_COLOUR, kFacetMask))
            return;
        Object_MarkFacetsOfSelection();
        Object_SetMarkedFacets(2, id == IDC_OBJ_TRANSPARENT ? 1 : 0);
        if (!WireframeView())
            RedrawDrawing();
        break;
    case IDC_OBJ_INVERT_NORMALS: InvertNormals(); break;
    case IDC_OBJ_REBUILD_HIERARCHY:
        // The hierarchy decides which objects are roots and whose children they are, so the tree
        // is rebuilt at once to match it.
        Object_DeleteHierarchy(nullptr);
        Object_RebuildHierarchy(nullptr, 0);
        ObjectManager_Refresh(OBJMANAGER_REBUILD);
        break;
    default: return;
    }
    RedrawDrawing();
}

LRESULT OnNotify(const NMHDR* nm)
{
    if (nm->idFrom != IDC_OBJ_TREE)
        return 0;
    if (nm->code == TVN_SELCHANGED) {
        if (!bObjectTreeSelecting)
            OnTreeSelect(reinterpret_cast<const NMTREEVIEW*>(nm)->itemNew.hItem);
    } else if (nm->code == TVN_ITEMEXPANDED) {
        if (!bObjectTreeExpanding)
            OnItemExpanded(reinterpret_cast<const NMTREEVIEW*>(nm));
    } else if (nm->code == NM_CLICK) {
        // A click on the current item's label changes no selection: handled as one.
        TVHITTESTINFO hit{};
        // NM_CLICK carries no position, so it is taken from the cursor. Testing for the label
        // keeps clicks on the expand button or the lines from changing the selection.
        GetCursorPos(&hit.pt);
        ScreenToClient(hwndObjectTree, &hit.pt);
        SendMessage(hwndObjectTree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        if (hit.hItem && (hit.flags & TVHT_ONITEMLABEL) && hit.hItem == Next(nullptr, TVGN_CARET))
            OnTreeSelect(hit.hItem);
    }
    return 0;
}

void ContextMenu(int x, int y)
{
    HMENU menu = LoadMenu(GetModuleHandle(nullptr), MAKEINTRESOURCE(OBJMANAGER_MENU));
    if (!menu)
        return;
    // WM_CONTEXTMENU gives -1, -1 when the menu is called from the keyboard; it then opens at the
    // tree's top left corner.
    if (x == -1 && y == -1) {
        RECT r;
        GetWindowRect(hwndObjectTree, &r);
        x = r.left;
        y = r.top;
    }
    TrackPopupMenu(GetSubMenu(menu, 0), TPM_LEFTALIGN | TPM_RIGHTBUTTON, x, y, 0, hwndObjectManager, nullptr);
    DestroyMenu(menu);
}

void OnInitDialog(HWND dialog)
{
    // Set before anything else, as ShowEditField and the other helpers find their controls through
    // it.
    hwndObjectManager = dialog;
    CommonDialog_SetPanelKeys(dialog, IDC_OBJ_NAME_OK, IDC_OBJ_NAME_CANCEL);
    EnumChildWindows(dialog, CommonDialog_SubClassControl,
                     SUBCLASS_BUTTON | SUBCLASS_EDIT | SUBCLASS_COMBOBOX | SUBCLASS_TREEVIEW);
    bObjectTreeSelecting = bObjectTreeExpanding = 0;
    hwndObjectTree = GetDlgItem(dialog, IDC_OBJ_TREE);
    // Keeps the typed name within the buffers of OBJECT_NAME_MAX + 1 characters that read it.
    SendDlgItemMessage(dialog, IDC_OBJ_NAME, EM_LIMITTEXT, OBJECT_NAME_MAX, 0);
    for (const ObjectType& t : sObjectTypes)
        SendDlgItemMessage(dialog, IDC_OBJ_TYPE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LS(t.text)));
    ShowEditField(false);
}

// Clearing the handles makes ManagerMayShow false, so later requests are refused. The child
// windows are destroyed after the panel's WM_DESTROY; anything the tree still sends finds no layer
// and no tree and has no effect.
void OnDestroy()
{
    bObjectTreeSelecting = bObjectTreeExpanding = 1;
    hwndObjectManager = nullptr;
    hwndObjectTree = nullptr;
    pObjectManagerLayer = nullptr;
    bFlag[XMODE_OBJECT_MANAGER] = 0;
    XToolBar_AllRedraw();
    bObjectTreeSelecting = bObjectTreeExpanding = 0;
}

// The requests waiting in the queue join this one.
int MergeWaitingRequests(int flags)
{
    MSG msg;
    while (PeekMessage(&msg, hwndObjectManager, WM_OBJMANAGER_REFRESH, WM_OBJMANAGER_REFRESH, PM_REMOVE))
        flags |= int(msg.wParam);
    return flags;
}

bool ManagerMayShow() { return hwndObjectManager && hwndObjectBar && XDialog_IsVisible(hwndObjectBar); }

}  // namespace

// Queues a refresh and returns 1, or returns 0 when it is muted, when the layer range is the
// working slot alone, or when the bar isn't visible. Being posted, it can be called in the middle
// of a change and takes effect later.
int ObjectManager_Post(int flags)
{
    if (bObjectManagerMuted || (iFirstLayer == kWorkingLayerSlot && iLastLayer == kWorkingLayerSlot) ||
        !ManagerMayShow())
        return 0;
    PostMessage(hwndObjectManager, WM_OBJMANAGER_REFRESH, WPARAM(flags), 0);
    return 1;
}

INT_PTR CALLBACK ObjectManager_DlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG: OnInitDialog(dialog); return TRUE;
    case WM_OBJMANAGER_REFRESH: {
        const int flags = MergeWaitingRequests(int(wParam));
        // In modal mode the requests are still taken from the queue, but no refresh follows.
        if (!bFlag[XMODE_MODAL])
            ObjectManager_Refresh(flags);
        return TRUE;
    }
    case WM_COMMAND: OnCommand(LOWORD(wParam), HIWORD(wParam)); return TRUE;
    case WM_NOTIFY: OnNotify(reinterpret_cast<const NMHDR*>(lParam)); return TRUE;
    case WM_DRAWITEM:
        if (wParam == IDC_OBJ_COLOR) {
            DrawColourButton(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        }
        return FALSE;
    case WM_CONTEXTMENU:
        if (reinterpret_cast<HWND>(wParam) == hwndObjectTree)
            ContextMenu(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return TRUE;
    case WM_DESTROY: OnDestroy(); return TRUE;
    default: return FALSE;
    }
}

void ObjectManager_Refresh(int flags)
{
    if (!ManagerMayShow())
        return;
    // The order matters: the layer is set before the tree is filled from it, and the items must
    // exist before they can be opened.
    if (flags == OBJMANAGER_REBUILD) {
        pObjectManagerLayer = pLayerCur;
        RecreateTree();
        ShowLayerName();
        FillTree();
        RestoreExpansion();
        // Only the selection remains to be shown: FillTree has already inserted the objects, and
        // ObjectManager_ShowSelection updates the counts itself.
        flags = OBJMANAGER_SELECTION;
    }
    if (!pObjectManagerLayer)
        return;
    // The tree is extended only if it shows the current layer, since the newest object of another
    // layer would not belong in it.
    if ((flags & OBJMANAGER_NEWEST) && pLayerCur == pObjectManagerLayer && pObjectManagerLayer->iNbObject > 0)
        Insert(TVI_ROOT, pObjectManagerLayer->iNbObject - 1, 0);
    if (flags & OBJMANAGER_COUNTS)
        ObjectManager_ShowCounts();
    if (flags & OBJMANAGER_SELECTION)
        ObjectManager_ShowSelection(1);
}

// Shows the selected objects in bold and opens their parents so they can be seen. With makeCurrent
// the first of them in tree order also becomes the current item.
void ObjectManager_ShowSelection(int makeCurrent)
{
    if (!hwndObjectTree || !pObjectManagerLayer)
        return;
    // Inter-layer selection is switched off just for the marking and put back right after, as it
    // is a global setting.
    const int interLayer = bSelectInterLayer;
    bSelectInterLayer = 0;
    Object_ObjectFlagBySelection(0, nullptr, nullptr, OBJMARK_GENERAL);
    bSelectInterLayer = interLayer;
    HTREEITEM first = nullptr;
    for (HTREEITEM item : AllItems()) {
        const int index = ItemObject(item);
        const bool flagged = ValidObject(index) && (pObjectManagerLayer->pObject[index].uFlags & OBJECT_SELECTED);
        SetItemState(item, flagged ? TVIS_BOLD : 0, TVIS_BOLD);
        if (!flagged)
            continue;
        if (!first)
            first = item;
        // Opens the ancestors that aren't selected themselves. With A > B > C, selecting C opens B
        // and A; selecting B and C opens only A, because B already shows in bold.
        for (HTREEITEM up = Next(item, TVGN_PARENT); up; up = Next(up, TVGN_PARENT)) {
            const int above = ItemObject(up);
            if (!(ValidObject(above) && (pObjectManagerLayer->pObject[above].uFlags & OBJECT_SELECTED)))
                Expand(up, TVE_EXPAND);
        }
    }
    if (makeCurrent && first) {
        // Muted, or OnTreeSelect would answer the move by changing the very selection being shown.
        bObjectTreeSelecting = 1;
        SendMessage(hwndObjectTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(first));
        bObjectTreeSelecting = 0;
    }
    ObjectManager_ShowCounts();
    SaveExpansion();
}

void ObjectManager_ShowCounts(void)
{
    if (!hwndObjectManager)
        return;
    const Layer* l = pObjectManagerLayer;
    int row = -1;
    iObjectColorShown = -1;
    // Without a selection or objects the fields are emptied, the type box shows no row and the
    // colour is -1.
    if (l && l->iNbSelection > 0 && l->iNbObject > 0) {
        Object_ObjectFlagBySelection(0, nullptr, nullptr, OBJMARK_GENERAL);
        // Objects can share nodes, so each node is counted once: objects with nodes 1, 2, 3 and 3,
        // 4 give 4, not 5.
        std::vector<uint8_t> counted(size_t(l->iNbNode > 0 ? l->iNbNode : 0), 0);
        int nodes = 0;
        for (int i = 0; i < l->iNbObject; i++) {
            const Object& o = l->pObject[i];
            if (!(o.uFlags & OBJECT_SELECTED))
                continue;
            for (int k = 0; k < o.iNbNode; k++)
                if (o.pNode[k] >= 0 && o.pNode[k] < l->iNbNode && !counted[size_t(o.pNode[k])]) {
                    counted[size_t(o.pNode[k])] = 1;
                    nodes++;
                }
        }
        // Returns the number of facets and leaves them marked; Object_GetMarkedFacetsColor works
        // on those marks, so it must come after.
        const int facets = Object_MarkFacetsOfSelection();
        int colour = 0;
        if (facets > 0)
            iObjectColorShown = Object_GetMarkedFacetsColor(&colour) ? colour : -2;
        char text[16];
        std::snprintf(text, sizeof text, "%i", nodes);
        SetDlgItemText(hwndObjectManager, IDC_OBJ_NODES, text);
        std::snprintf(text, sizeof text, "%i", facets);
        SetDlgItemText(hwndObjectManager, IDC_OBJ_FACETS, text);
        const int type = Object_GetSelectedType(1);
        for (int r = 0; r < int(sizeof sObjectTypes / sizeof sObjectTypes[0]); r++)
            if (sObjectTypes[r].code == type)
                row = r;
    } else {
        SetDlgItemText(hwndObjectManager, IDC_OBJ_NODES, "");
        SetDlgItemText(hwndObjectManager, IDC_OBJ_FACETS, "");
    }
    // A row of -1 clears the box, which also happens when the type code isn't in the table.
    SendDlgItemMessage(hwndObjectManager, IDC_OBJ_TYPE, CB_SETCURSEL, WPARAM(row), 0);
    // The button is owner-drawn, so the new iObjectColorShown appears only when it is repainted
    // through WM_DRAWITEM.
    InvalidateRect(GetDlgItem(hwndObjectManager, IDC_OBJ_COLOR), nullptr, FALSE);
}

// Steps through the tree in pre-order. Start with a null item; it returns 1 for each item and 0 at
// the end, where the item is null again, so another call would start over.
int ObjectManager_NextTreeItem(ObjectTreeWalk* walk)
{
    if (!hwndObjectTree)
        return 0;
    if (!walk->item) {
        walk->item = Next(nullptr, TVGN_ROOT);
        walk->depth = 0;
        return walk->item != nullptr;
    }
    if (HTREEITEM child = Next(walk->item, TVGN_CHILD)) {
        walk->item = child;
        walk->depth++;
        return 1;
    }
    // Climbs until an ancestor has a next sibling. With A > B > C and D after A, going on from C
    // lowers the depth from 2 to 0 on the way up to A, and D is reached at depth 0.
    for (HTREEITEM at = walk->item; at; at = Next(at, TVGN_PARENT)) {
        if (HTREEITEM sibling = Next(at, TVGN_NEXT)) {
            walk->item = sibling;
            return 1;
        }
        walk->depth--;
    }
    walk->item = nullptr;
    return 0;
}

std::string ObjectManager_TreeText(void)
{
    std::string text;
    ObjectTreeWalk walk{nullptr, 0};
    while (ObjectManager_NextTreeItem(&walk)) {
        const int index = ItemObject(walk.item);
        if (!ValidObject(index))
            continue;
        // One tab per level: a root "Car" with the child "Wheel" gives "Car", then a tab and
        // "Wheel" on the next line. An object under two parents is listed twice.
        text.append(size_t(walk.depth), '\t');
        text += pObjectManagerLayer->pObject[index].szName;
        text += "\r\n";
    }
    return text;
}

void ObjectManager_CopyTreeToClipboard(void)
{
    const std::string text = ObjectManager_TreeText();
    // The extra byte holds the terminating zero that CF_TEXT requires.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, text.size() + 1);
    if (!block)
        return;
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    if (!OpenClipboard(hwndObjectManager)) {
        GlobalFree(block);
        return;
    }
    EmptyClipboard();
    // Once SetClipboardData succeeds the system owns the block, so it is freed here only on
    // failure.
    if (!SetClipboardData(CF_TEXT, block))
        GlobalFree(block);
    CloseClipboard();
}

void ObjectManager_BeginEdit(int command)
{
    if (!pObjectManagerLayer || pObjectManagerLayer->iNbObject == 0) {
        ErrorBeep(0, __FILE__, __LINE__);
        return;
    }
    iObjectEditCommand = command;
    char proposal[OBJECT_NAME_MAX + 1] = "";
    const int index = ItemObject(Next(nullptr, TVGN_CARET));
    // The size limits the proposal: for a selection by name it is 4, which leaves three
    // characters, so "Wheel" becomes "Whe", a prefix to search with. A rename proposes the whole
    // name.
    if (ValidObject(index))
        std::snprintf(proposal, command == IDC_OBJ_SELECT_BY_NAME ? 4 : sizeof proposal, "%s",
                      pObjectManagerLayer->pObject[index].szName);
    HWND field = GetDlgItem(hwndObjectManager, IDC_OBJ_NAME);
    SetWindowText(field, proposal);
    ShowEditField(true);
    SendMessage(field, EM_SETSEL, 0, -1);
    SetFocus(field);
}

// Cancelling only hides the field. An empty or refused name returns early and leaves the field
// open, so the user can correct it.
void ObjectManager_EndEdit(int ok)
{
    if (ok && pObjectManagerLayer) {
        char text[OBJECT_NAME_MAX + 1] = "";
        GetDlgItemText(hwndObjectManager, IDC_OBJ_NAME, text, sizeof text);
        if (!text[0]) {
            ErrorBeep(0, __FILE__, __LINE__);
            return;
        }
        if (iObjectEditCommand == IDC_OBJ_SELECT_BY_NAME) {
            HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
            Selection_Draw(nullptr);
            bObjectManagerMuted = 1;
            Selection_Free(nullptr);
            // Compares only the typed length, with case: "Whe" finds "Wheel" and "Wheel2" but not
            // "wheel".
            const size_t n = std::strlen(text);
            // An object can have several items in the tree; this keeps it from being added to the
            // selection more than once.
            std::vector<uint8_t> added(size_t(pObjectManagerLayer->iNbObject), 0);
            for (HTREEITEM item : AllItems()) {
                const int index = ItemObject(item);
                if (ValidObject(index) && !added[size_t(index)] &&
                    std::strncmp(pObjectManagerLayer->pObject[index].szName, text, n) == 0) {
                    added[size_t(index)] = 1;
                    Object_AddToSelection(pObjectManagerLayer, index, 0);
                }
            }
            bObjectManagerMuted = 0;
            Selection_Draw(nullptr);
            // Needed because refresh requests were dropped while the manager was muted.
            ObjectManager_ShowSelection(1);
            SetCursor(old);
        } else if (iObjectEditCommand == IDC_OBJ_RENAME) {
            HTREEITEM current = Next(nullptr, TVGN_CARET);
            const int index = ItemObject(current);
            if (!ValidObject(index)) {
                ErrorBeep(0, __FILE__, __LINE__);
                return;
            }
            // Names must be unique across the whole layer range. The object itself is left out of
            // the comparison, so confirming its unchanged name is accepted.
            for (int s = iFirstLayer; pLayer && s <= iLastLayer; s++)
                for (int i = 0; pLayer[s] && i < pLayer[s]->iNbObject; i++)
                    if (!(pLayer[s] == pObjectManagerLayer && i == index) &&
                        std::strcmp(pLayer[s]->pObject[i].szName, text) == 0) {
                        ErrorBeep(0, __FILE__, __LINE__);
                        return;  // the field stays open
                    }
            if (!RegisterUndo(OBJMANAGER_MENU, kObjectMask))
                return;
            Object& o = pObjectManagerLayer->pObject[index];
            std::snprintf(o.szName, sizeof o.szName, "%s", text);
            Object_IndexDrop(pObjectManagerLayer);
            // Relabels each item of the object. They keep their places, since sorting happens only
            // on insertion; a rebuild puts them in order again.
            for (HTREEITEM item : AllItems())
                if (ItemObject(item) == index) {
                    TVITEM tv{};
                    tv.mask = TVIF_TEXT | TVIF_HANDLE;
                    tv.hItem = item;
                    tv.pszText = o.szName;
                    SendMessage(hwndObjectTree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&tv));
                }
        }
    }
    ShowEditField(false);
}

// In each case the checks come before the undo step, so a command with nothing to delete only
// beeps and adds nothing to the undo list.
void ObjectManager_DeleteObjects(int command)
{
    Layer* l = pObjectManagerLayer;
    if (!l)
        return;
    if (command == IDC_OBJ_DELETE) {
        const int index = ItemObject(Next(nullptr, TVGN_CARET));
        if (!ValidObject(index)) {
            ErrorBeep(0, __FILE__, __LINE__);
            return;
        }
        if (!RegisterUndo(OBJMANAGER_MENU, kObjectMask))
            return;
        Object_Delete(l, index);
    } else if (command == IDC_OBJ_DELETE_SELECTED) {
        Object_ObjectFlagBySelection(0, nullptr, nullptr, OBJMARK_GENERAL);
        bool any = false;
        for (int i = 0; i < l->iNbObject; i++)
            any = any || (l->pObject[i].uFlags & OBJECT_SELECTED);
        if (!any) {
            ErrorBeep(0, __FILE__, __LINE__);
            return;
        }
        if (!RegisterUndo(OBJMANAGER_MENU, kObjectMask))
            return;
        // Runs from the end so that a deletion doesn't shift the indices still to be visited: with
        // 2 and 4 selected, 4 goes first and 2 is still object 2.
        for (int i = l->iNbObject - 1; i >= 0; i--)
            if (l->pObject[i].uFlags & OBJECT_SELECTED)
                Object_Delete(l, i);
    } else if (command == IDC_OBJ_DELETE_ALL) {
        if (l->iNbObject == 0) {
            ErrorBeep(0, __FILE__, __LINE__);
            return;
        }
        if (!RegisterUndo(OBJMANAGER_MENU, kObjectMask))
            return;
        Object_FreeAll(&l->pObject, &l->iNbObject);
        // The tree's items still carry the indices of the freed objects, so a rebuild is
        // requested.
        ObjectManager_ResetNeeded(OBJMANAGER_REBUILD);
    }
}
