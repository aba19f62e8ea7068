// The layer window and everything it starts: tiles drawn from the layer
// table, the mouse gestures on them, the commands their drops send (each run
// while the drag's state still holds), the toolbar's layer combo box and the
// new-layer dialog.
#include "shell/layerbar.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "skarnel/dialogbar.h"

#include "model/bloc.h"
#include "model/combinaison.h"
#include "model/extrema.h"
#include "model/layer.h"
#include "model/layerwin.h"
#include "model/modelview.h"
#include "model/selection.h"
#include "model/undo.h"
#include "model/utils.h"
#include "sdk/commandids.h"

#include "views/commondialog.h"
#include "views/dialogbox.h"
#include "views/draw.h"
#include "views/linestyle.h"
#include "views/paint.h"
#include "views/pov.h"
#include "views/render/opengl.h"
#include "views/selectiondraw.h"

#include "tools/clickpoint.h"

#include "shell/init.h"
#include "shell/main.h"
#include "shell/opsettings.h"

// A mouse gesture lives in one Drag record: the press fills it, moves update the outlines and the
// drop target, and the release turns it into a tile move or a command. Commands are sent, not
// posted, because the Layer_ functions that carry out a drop read the record before OnLeftUp
// clears it. Outlines and target highlights are inverted straight on the window, so each drawing
// needs a second, equal one to erase it. Painting and hit testing both take a tile's place from
// TileRect, and layer flags and the current layer are shared with the rest of the program.
int bTrashHidden = 0;
int bProtectLayers = 0;
int bAutoCopy = 0;

namespace {

constexpr char kClassName[] = "VelmoraLayerClass";
constexpr int kMoveThreshold = 7;   // a press that moves more is a drag
constexpr int kTargetDistance = 8;  // a drop target lies this near the dragged tile
constexpr int kNewLayerTemplate = 353;
constexpr int kMenuMain = 300;
constexpr int kLayersSubmenu = 2;

// Cells of the tile picture.
enum { kCellShown = 0, kCellMask = 22, kCellCurrent = 44, kCellHidden = 66, kCellLocked = 110, kCellTempLock = 132 };

HWND hwndTip = nullptr;
// Where the trash goes back to when it is shown again.
POINT trashAside{-15, -1};

enum class Dragged { None, Layer, Trash, Band };

// One press-to-release gesture of the mouse.
struct Drag {
    Dragged kind = Dragged::None;
    Layer* layer = nullptr;
    // The press point stays fixed for the whole gesture; last is where the outlines now on the
    // screen were drawn, and erasing needs exactly that point.
    POINT press{}, last{};
    // Stays set until the release, so a tile dragged away and brought back still counts as
    // dragged.
    bool moved = false;
    // Read once at the press: letting go of Shift during the drag does not turn a hiding band into
    // a showing one.
    bool shiftAtPress = false;
    bool group = false;                // Ctrl+Alt on a shown layer: every shown tile moves
    bool nodeCopy = false;             // Alt alone: the selected nodes are copied
    const Layer* target = nullptr;     // highlighted drop target: a layer or LAYER_TRASH
    bool busy = false;                 // a command is running: the mouse is ignored
    const Layer* described = nullptr;  // tile the tooltip describes
};
Drag drag;

// Compares the pointer with the slots iFirstLayer to iLastLayer and never reads what it points at,
// so it can be asked about a layer that may have been deleted.
bool IsUserLayer(const Layer* layer)
{
    if (!pLayer || !layer || layer == LAYER_TRASH)
        return false;
    for (int i = iFirstLayer; i <= iLastLayer; ++i)
        if (pLayer[i] == layer)
            return true;
    return false;
}

RECT TileRect(const Layer* layer)
{
    RECT r{};
    Layer_GetTileRect(layer, &r);
    return r;
}

// The tile under a point, the current one first since it is drawn on top.
Layer* TileAt(POINT p)
{
    if (!pLayer)
        return nullptr;
    if (pLayerCur && IsUserLayer(pLayerCur)) {
        const RECT r = TileRect(pLayerCur);
        if (PtInRect(&r, p))
            return pLayerCur;
    }
    // Backwards, because Paint draws the slots in rising order and the later tile lies on top
    // where two overlap.
    for (int i = iLastLayer; i >= iFirstLayer; --i) {
        const RECT r = TileRect(pLayer[i]);
        if (PtInRect(&r, p))
            return pLayer[i];
    }
    return nullptr;
}

bool OnTrash(POINT p)
{
    if (bTrashHidden)
        return false;
    const RECT r = TileRect(LAYER_TRASH);
    return PtInRect(&r, p) != 0;
}

// Marks the tile at its present place, so code that moves a tile calls this both before and after
// the change.
void InvalidateTile(const Layer* layer)
{
    if (!hwndLayer || !layer)
        return;
    const RECT r = TileRect(layer);
    InvalidateRect(hwndLayer, &r, TRUE);
}

// Drops what the renderers keep and repaints the drawing window.
void RefreshDrawing()
{
    Model_ResetRenderCache();
    OpenGL_DeleteList();
    if (hwndDraw)
        InvalidateRect(hwndDraw, nullptr, TRUE);
}

// True when nodes are drawn for the current layer alone; a change of current layer then changes
// the drawing in any layer mode.
bool NodesOfCurrentOnly() { return pCurPov && (pCurPov->uFlags & POV_SHOW_NODES) && !bShowNodesAllLayers; }

// Hides the current layer (not layer 0) and makes layer 0 current. True
// when it did.
bool HideCurrent()
{
    Layer* zero = Layer_GetPtr(0);
    if (!pLayerCur || pLayerCur->iNum == 0 || !zero)
        return false;
    // Kept aside because the change of current layer below replaces pLayerCur, and the old tile
    // still has to be repainted.
    Layer* hidden = pLayerCur;
    hidden->uFlags &= ~static_cast<uint32_t>(LAYER_SHOWN);
    Layer_ChangeCur(zero, 0);
    InvalidateTile(hidden);
    InvalidateTile(zero);
    return true;
}

// ---- outlines of a drag -------------------------------------------------------

POINT DragVector(POINT at) { return POINT{at.x - drag.press.x, at.y - drag.press.y}; }

RECT Offset(RECT r, POINT v)
{
    OffsetRect(&r, v.x, v.y);
    return r;
}

// Sorts the corners, so a band pulled up or to the left is still a proper rectangle. A press at
// (50, 40) with the pointer at (20, 60) gives left 20, top 40, right 50, bottom 60.
RECT BandRect(POINT at)
{
    return RECT{std::min(drag.press.x, at.x), std::min(drag.press.y, at.y), std::max(drag.press.x, at.x),
                std::max(drag.press.y, at.y)};
}

// Draws (or, drawn again, erases) the outlines of what is dragged with the
// pointer at `at`.
void DrawOutlines(POINT at)
{
    // DrawFocusRect is an exclusive-or, so the erasing call needs the same point, the same kind of
    // drag and the same tile places as the drawing call. Tiles may therefore move only after their
    // outlines are erased.
    HDC dc = GetDC(hwndLayer);
    if (!dc)
        return;
    const POINT v = DragVector(at);
    switch (drag.kind) {
    case Dragged::Trash: {
        const RECT r = Offset(TileRect(LAYER_TRASH), v);
        DrawFocusRect(dc, &r);
        break;
    }
    case Dragged::Band: {
        const RECT r = BandRect(at);
        DrawFocusRect(dc, &r);
        break;
    }
    case Dragged::Layer:
        if (drag.group) {
            for (int i = iFirstLayer; i <= iLastLayer; ++i)
                if (pLayer[i]->uFlags & LAYER_SHOWN) {
                    const RECT r = Offset(TileRect(pLayer[i]), v);
                    DrawFocusRect(dc, &r);
                }
        } else {
            const RECT r = Offset(TileRect(drag.layer), v);
            DrawFocusRect(dc, &r);
        }
        break;
    case Dragged::None: break;
    }
    ReleaseDC(hwndLayer, dc);
}

// A toggle: called once when a target is set, and once more while drag.target still names it,
// before it is replaced or the drop is carried out.
void InvertTarget()
{
    if (!drag.target)
        return;
    HDC dc = GetDC(hwndLayer);
    const RECT r = TileRect(drag.target);
    InvertRect(dc, &r);
    ReleaseDC(hwndLayer, dc);
}

// The corner a dragged tile must come near: a tile's own, the trash's
// corner plus (8, 9).
POINT TargetCorner(const Layer* target)
{
    const RECT r = TileRect(target);
    return target == LAYER_TRASH ? POINT{r.left + 8, r.top + 9} : POINT{r.left, r.top};
}

// Each axis is tested on its own and 8 is already too far: (107, 207) is near (100, 200), (108,
// 200) is not.
bool Near(POINT a, POINT b) { return std::abs(a.x - b.x) < kTargetDistance && std::abs(a.y - b.y) < kTargetDistance; }

// Compares the top left corner of the dragged outline, not the pointer, with the targets' corners.
// The present target is kept for as long as it is near, so the highlight does not jump between two
// close tiles.
void UpdateTarget(POINT at)
{
    const RECT outline = Offset(TileRect(drag.layer), DragVector(at));
    const POINT corner{outline.left, outline.top};
    if (drag.target) {
        if (Near(corner, TargetCorner(drag.target)))
            return;
        InvertTarget();
        drag.target = nullptr;
    }
    for (int i = iFirstLayer; i <= iLastLayer; ++i) {
        const Layer* l = pLayer[i];
        // Before the drag has moved, the layer's own tile is left out: its outline lies exactly on
        // it, and a plain click would become a copy. Once moved, the tile can be its own target.
        if ((l != drag.layer || drag.moved) && Near(corner, TargetCorner(l))) {
            drag.target = l;
            InvertTarget();
            return;
        }
    }
    // Tried last, so a layer tile that lies near the trash wins over it.
    if (!bTrashHidden && Near(corner, TargetCorner(LAYER_TRASH))) {
        drag.target = LAYER_TRASH;
        InvertTarget();
    }
}

// Moves a tile (or the trash) by v, repainting both places.
void MoveTile(Layer* layer, POINT v)
{
    InvalidateTile(layer);
    layer->iTileX += v.x;
    layer->iTileY += v.y;
    InvalidateTile(layer);
}

// Sends a command to the main window with the mouse ignored meanwhile.
void SendBusy(int command, LPARAM lParam = 0)
{
    // SendMessage returns when the command is done, and a dialog it opens runs its own message
    // loop meanwhile. Mouse messages that arrive in that time find busy set and leave the record
    // as it is, so the command can go on reading drag.layer and drag.target.
    drag.busy = true;
    SendMessage(hwndMain, WM_COMMAND, static_cast<WPARAM>(command), lParam);
    drag.busy = false;
}

// ---- mouse --------------------------------------------------------------------

void OnShiftClick(Layer* layer)
{
    if (!layer)
        return;
    if (layer == pLayerCur) {
        // The drawing depends on which layer is current in these two cases; in the others
        // repainting the two tiles is enough.
        const bool viewChanges = iLayerMode == LAYER_MODE_CURRENT || NodesOfCurrentOnly();
        if (!HideCurrent())
            return;  // layer 0 always stays shown
        if (viewChanges)
            RefreshDrawing();
        Selection_ClearIneligible(1);
        return;
    }
    layer->uFlags ^= LAYER_SHOWN;
    InvalidateTile(layer);
    // For a layer other than the current one, the drawing is worked out again in the group mode
    // alone.
    if (iLayerMode == LAYER_MODE_GROUP) {
        Model_Calcul(CALC_CHANGED | CALC_RESET_RENDER, &rectDrawWin);
        RefreshDrawing();
    }
    Selection_ClearIneligible(1);
}

// Shift on a tile acts at once and leaves the kind at None, so the release only frees the capture.
// Any other single press starts a drag of a tile, the trash or a band. A double click posts its
// command and starts no gesture.
void OnLeftDown(HWND hwnd, POINT p, WPARAM keys, bool doubleClick)
{
    if (drag.busy)
        return;
    SetFocus(hwnd);
    Layer* layer = TileAt(p);
    if (doubleClick) {
        // The first press and release of the pair have already been handled, so a tile clicked
        // twice is normally current by now and gets the rename command.
        PostMessage(hwndMain, WM_COMMAND, layer && layer == pLayerCur ? LAYERCMD_RENAME : LAYERCMD_NEW, 0);
        return;
    }
    drag = Drag{};
    drag.press = drag.last = p;
    drag.shiftAtPress = (keys & MK_SHIFT) != 0;
    // With the capture, moves and the release still arrive when the pointer has left the window;
    // without it a drop outside, which gives the preview, would not be seen.
    SetCapture(hwnd);
    if (drag.shiftAtPress) {
        if (layer) {
            OnShiftClick(layer);
            return;
        }
        // Shift on the background: a band that hides what it meets.
    } else if (layer) {
        const bool ctrl = (keys & MK_CONTROL) != 0;
        // The key flags of a mouse message carry Ctrl and Shift but not Alt, so Alt is asked of
        // the keyboard state.
        const bool alt = GetKeyState(VK_MENU) < 0;
        drag.kind = Dragged::Layer;
        drag.layer = layer;
        drag.nodeCopy = alt && !ctrl;
        // Ctrl+Alt on a hidden layer sets neither this nor nodeCopy, so it drags that one tile
        // like a press without keys.
        drag.group = alt && ctrl && (layer->uFlags & LAYER_SHOWN);
        DrawOutlines(p);
        return;
    }
    // Shift held over the trash gives a band as well, so a hiding band can start there. Neither
    // kind waits for the move threshold.
    drag.kind = OnTrash(p) && !drag.shiftAtPress ? Dragged::Trash : Dragged::Band;
    drag.moved = true;
    DrawOutlines(p);
}

// The window is a single tool for the tooltip, which cannot tell the tiles apart. When the pointer
// reaches another tile, setting the callback text again makes the control ask for the new name
// through TTN_NEEDTEXT.
void Describe(HWND hwnd, POINT p)
{
    if (!hwndTip)
        return;
    const Layer* layer = TileAt(p);
    if (layer != drag.described) {
        drag.described = layer;
        TOOLINFO ti{};
        ti.cbSize = sizeof ti;
        ti.hwnd = hwnd;
        ti.uId = reinterpret_cast<UINT_PTR>(hwnd);
        ti.lpszText = LPSTR_TEXTCALLBACK;
        SendMessage(hwndTip, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
        SendMessage(hwndTip, TTM_UPDATE, 0, 0);
    }
    // Switched off over the background, where there is no name to show.
    SendMessage(hwndTip, TTM_ACTIVATE, layer ? TRUE : FALSE, 0);
}

void OnMove(HWND hwnd, POINT p)
{
    if (drag.busy)
        return;
    if (drag.kind == Dragged::None) {
        Describe(hwnd, p);
        return;
    }
    // Erases at the point of the last drawing; drag.last moves on only after the new drawing,
    // which keeps the two calls in pairs.
    DrawOutlines(drag.last);
    if (drag.kind == Dragged::Layer) {
        // A shift of 7 pixels on an axis is still a click, 8 is a drag.
        if (std::abs(p.x - drag.press.x) > kMoveThreshold || std::abs(p.y - drag.press.y) > kMoveThreshold)
            drag.moved = true;
        UpdateTarget(p);
    }
    DrawOutlines(p);
    drag.last = p;
}

void OnLeftUp(HWND hwnd, POINT p)
{
    if (drag.busy)
        return;
    if (GetCapture() == hwnd)
        ReleaseCapture();
    RECT client{};
    GetClientRect(hwnd, &client);
    const bool inside = PtInRect(&client, p) != 0;
    const POINT v = DragVector(p);
    switch (drag.kind) {
    case Dragged::Trash: {
        DrawOutlines(drag.last);
        InvalidateTile(LAYER_TRASH);
        iTrashPosX += v.x;
        iTrashPosY += v.y;
        InvalidateTile(LAYER_TRASH);
        break;
    }
    case Dragged::Band:
        drag.last = p;
        SendBusy(LAYERCMD_SHOW_HIDE_BAND);
        break;
    case Dragged::Layer: {
        DrawOutlines(drag.last);
        // The order of these tests decides what a release means: a drop target wins, even for a
        // group; then a group moves together; then a release outside the window asks for the
        // preview; then a dragged tile moves; what is left is a click.
        if (drag.target) {
            // Taken off before the command, which may open a dialog, and before the record that
            // names the target is cleared.
            InvertTarget();
            SendBusy(drag.target == LAYER_TRASH ? LAYERCMD_TRASH : LAYERCMD_COPY);
        } else if (drag.group) {
            for (int i = iFirstLayer; i <= iLastLayer; ++i)
                if (pLayer[i]->uFlags & LAYER_SHOWN)
                    MoveTile(pLayer[i], v);
        } else if (!inside) {
            SendBusy(LAYERCMD_PREVIEW);
        } else if (drag.moved) {
            MoveTile(drag.layer, v);
        } else if (drag.layer != pLayerCur) {
            // A click on a layer locked for good only beeps; on another layer that is not current
            // it sends the layer itself as the command's argument.
            if (drag.layer->uFlags & LAYER_LOCKED_FOREVER)
                ErrorBeep(0, __FILE__, __LINE__);
            else
                SendBusy(LAYER_CMD_MAKE_CURRENT, reinterpret_cast<LPARAM>(drag.layer));
        }
        break;
    }
    case Dragged::None: break;
    }
    // Outlives the reset, so the next move does not update the tooltip when the pointer is still
    // over the same tile.
    const Layer* described = drag.described;
    drag = Drag{};
    drag.described = described;
}

void OnRightDown(HWND hwnd, POINT p)
{
    if (drag.busy)
        return;
    HMODULE module = Resources_ModuleOfAddress(reinterpret_cast<const void*>(&Layer_WndProc));
    // Loaded for each click, so the combination items appended below do not pile up from one
    // opening to the next. Destroying the bar at the end destroys its pop-ups too.
    HMENU menu = LoadMenu(module, MAKEINTRESOURCE(kMenuMain));
    HMENU layers = menu ? GetSubMenu(menu, kLayersSubmenu) : nullptr;
    if (layers) {
        if (iNbCombinaison > 0 && pCombinaison) {
            AppendMenu(layers, MF_SEPARATOR, 0, nullptr);
            for (int i = 0; i < iNbCombinaison; ++i)
                AppendMenu(layers, MF_STRING, static_cast<UINT_PTR>(CMD_COMBINAISON + i), pCombinaison[i].szName);
        }
        ClientToScreen(hwnd, &p);
        // Needs screen coordinates, hence the conversion above. The main window owns the menu and
        // receives the chosen item as a WM_COMMAND; combination i arrives as CMD_COMBINAISON + i.
        TrackPopupMenu(layers, TPM_CENTERALIGN | TPM_RIGHTBUTTON, p.x, p.y, 0, hwndMain, nullptr);
    }
    if (menu)
        DestroyMenu(menu);
}

// ---- painting -----------------------------------------------------------------

void Blit(HDC dc, HDC source, const RECT& at, int cellX, DWORD rop)
{
    // The cells lie side by side at the top of the source picture, so the x offset alone picks
    // one.
    BitBlt(dc, at.left, at.top, at.right - at.left, at.bottom - at.top, source, cellX, 0, rop);
}

// Draws a tile with a transparent surround in two passes. The mask is first ORed in, which turns
// its white area white on the screen; the picture is then ANDed in and shows there, while places
// black in the mask and white in the picture keep the background.
void PaintTile(HDC dc, HDC cells, const Layer* layer)
{
    const RECT r = TileRect(layer);
    const bool current = layer == pLayerCur;
    const bool shown = (layer->uFlags & LAYER_SHOWN) != 0;
    Blit(dc, cells, r, kCellMask, SRCPAINT);
    // Being current is asked first, so the current layer gets its own cell whatever its shown flag
    // says.
    Blit(dc, cells, r, current ? kCellCurrent : shown ? kCellShown : kCellHidden, SRCAND);
    char number[16];
    std::snprintf(number, sizeof number, "%i", layer->iNum);
    SetTextColor(dc, current || !shown ? RGB(255, 255, 255) : RGB(0, 0, 0));
    RECT text{r.left, r.top, r.left + 19, r.top + 14};
    DrawText(dc, number, -1, &text, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE | DT_NOCLIP);
    // The layer's colour in the top left corner.
    const int x = r.left, y = r.top;
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    MoveToEx(dc, x + 1, y + 4, nullptr);
    LineTo(dc, x + 6, y + 4);
    LineTo(dc, x + 6, y);
    // The old pen goes back first, since a pen must not be deleted while it is selected in a
    // device context.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    HBRUSH swatch = CreateSolidBrush(PALETTEINDEX(layer->iColor));
    // FillRect leaves out the right and bottom edges: in a tile at (0, 0) the colour covers x 1 to
    // 5 and y 1 to 3, and the black lines above run along y 4 and x 6.
    const RECT s{x + 1, y + 1, x + 6, y + 4};
    FillRect(dc, &s, swatch);
    DeleteObject(swatch);
    // The lock cells have no mask pass: ANDed over the finished tile, they add their dark parts
    // and leave the rest as it is.
    if (layer->uFlags & LAYER_LOCKED_TEMP)
        Blit(dc, cells, r, kCellTempLock, SRCAND);
    if (layer->uFlags & LAYER_LOCKED_FOREVER)
        Blit(dc, cells, r, kCellLocked, SRCAND);
}

void Paint(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc)
        return;
    if (hbmpLayerBack) {
        HBRUSH back = CreatePatternBrush(hbmpLayerBack);
        FillRect(dc, &ps.rcPaint, back);
        DeleteObject(back);
    }
    // The tiles' PALETTEINDEX colours are looked up in the palette selected here. TRUE selects it
    // as a background palette, so painting this window does not take over the system's colours.
    HPALETTE oldPalette = hPalette ? SelectPalette(dc, hPalette, TRUE) : nullptr;
    if (hPalette)
        RealizePalette(dc);
    HGDIOBJ oldFont = hfontSmall ? SelectObject(dc, hfontSmall) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    HDC cells = CreateCompatibleDC(dc);
    if (!bTrashHidden) {
        // The full trash tells that a deletion through it can be undone.
        HBITMAP trash = Undo_HasCommand(UNDO_CMD_LAYER_TRASH) ? hbmpLayerIcons[2] : hbmpLayerIcons[1];
        if (trash) {
            HGDIOBJ old = SelectObject(cells, trash);
            const RECT r = TileRect(LAYER_TRASH);
            // The trash bitmaps hold the picture on the left and its mask one trash width further
            // right; the passes are those of PaintTile.
            Blit(dc, cells, r, LAYER_TRASH_WIDTH, SRCPAINT);
            Blit(dc, cells, r, 0, SRCAND);
            SelectObject(cells, old);
        }
    }
    if (pLayer && iNbLayer > 0 && hbmpLayerIcons[0]) {
        HGDIOBJ old = SelectObject(cells, hbmpLayerIcons[0]);
        for (int i = iFirstLayer; i <= iLastLayer; ++i)
            if (pLayer[i] != pLayerCur)
                PaintTile(dc, cells, pLayer[i]);
        // Drawn last so that it lies on top, the order TileAt relies on. The check also covers a
        // null current layer.
        if (IsUserLayer(pLayerCur))
            PaintTile(dc, cells, pLayerCur);
        SelectObject(cells, old);
    }
    DeleteDC(cells);
    if (oldFont)
        SelectObject(dc, oldFont);
    if (oldPalette)
        SelectPalette(dc, oldPalette, TRUE);
    EndPaint(hwnd, &ps);
}

void CreateTooltip(HWND hwnd)
{
    if (hwndTip)
        return;
    hwndTip = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0,
                             0, hwndMain, nullptr, nullptr, nullptr);
    if (!hwndTip)
        return;
    // Times in milliseconds: a name appears almost at once and goes after three seconds.
    SendMessage(hwndTip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 3000);
    SendMessage(hwndTip, TTM_SETDELAYTIME, TTDT_INITIAL, 10);
    SendMessage(hwndTip, TTM_SETDELAYTIME, TTDT_RESHOW, 10);
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    // The tool is the whole window, named by its handle. TTF_SUBCLASS is not set, so the control
    // sees no mouse messages by itself and depends on those Layer_WndProc relays.
    ti.uFlags = TTF_IDISHWND;
    ti.hwnd = hwnd;
    ti.uId = reinterpret_cast<UINT_PTR>(hwnd);
    ti.lpszText = LPSTR_TEXTCALLBACK;
    SendMessage(hwndTip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
}

// ---- the combo box ------------------------------------------------------------

bool bComboOpen = false;

void AddComboLayer(HWND combo, const Layer* layer)
{
    // The item holds the layer's number, not a string or a pointer. Drawing and choosing look it
    // up again with Layer_GetPtr, so a layer deleted while it is listed is found missing instead
    // of being read.
    const LRESULT item = SendMessage(combo, CB_ADDSTRING, 0, static_cast<LPARAM>(layer->iNum));
    if (item >= 0 && layer == pLayerCur)
        SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
}

void DrawComboItem(const DRAWITEMSTRUCT* d)
{
    // An item number of -1 comes from a combo box without items; there is no layer to look up for
    // it.
    if (!d || static_cast<int>(d->itemID) < 0)
        return;
    const Layer* layer = Layer_GetPtr(static_cast<int>(d->itemData));
    if (!layer)
        return;
    HDC dc = d->hDC;
    HPALETTE oldPalette = hPalette ? SelectPalette(dc, hPalette, TRUE) : nullptr;
    if (hPalette)
        RealizePalette(dc);
    char number[8], full[64];
    std::snprintf(number, sizeof number, "%03i", layer->iNum);
    std::snprintf(full, sizeof full, "%03i %s", layer->iNum, layer->szName);
    RECT r = d->rcItem;
    SetBkMode(dc, TRANSPARENT);
    // The closed box and the edit part of an open one show number and name together in the window
    // colours. An unselected row of the open list has a number column 24 pixels wide, then the
    // name in the layer's drawing colour on the background of the current view, or on white
    // without a view.
    if (!bComboOpen || (d->itemState & ODS_COMBOBOXEDIT)) {
        FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        RECT t{r.left + 2, r.top, r.right, r.bottom};
        DrawText(dc, full, -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    } else if (d->itemState & ODS_SELECTED) {
        FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        RECT t{r.left + 2, r.top, r.right, r.bottom};
        DrawText(dc, number, -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    } else {
        RECT box{r.left, r.top, r.left + 24, r.bottom};
        FillRect(dc, &box, GetSysColorBrush(COLOR_MENU));
        SetTextColor(dc, GetSysColor(COLOR_MENUTEXT));
        RECT t{r.left + 2, r.top, box.right, r.bottom};
        DrawText(dc, number, -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        RECT rest{box.right, r.top, r.right, r.bottom};
        HBRUSH back = CreateSolidBrush(pCurPov ? PALETTEINDEX(pCurPov->iBackColor1) : RGB(255, 255, 255));
        FillRect(dc, &rest, back);
        DeleteObject(back);
        MoveToEx(dc, rest.left, rest.top, nullptr);
        LineTo(dc, rest.left, rest.bottom);
        SetTextColor(dc, PALETTEINDEX(Layer_GetDrawColorIndex(layer)));
        RECT name{r.left + 27, r.top, r.right, r.bottom};
        // The underline marks the current layer's row; without that font the row is drawn like the
        // others.
        HGDIOBJ oldFont =
            layer == pLayerCur && hfontSansSerifUnderline ? SelectObject(dc, hfontSansSerifUnderline) : nullptr;
        DrawText(dc, layer->szName, -1, &name, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        if (oldFont)
            SelectObject(dc, oldFont);
    }
    if (oldPalette)
        SelectPalette(dc, oldPalette, TRUE);
}

// ---- the new-layer dialog -----------------------------------------------------

INT_PTR CALLBACK NewLayerProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    enum { IDC_NUMBER = 1005, IDC_NAME = 1006 };
    switch (msg) {
    case WM_INITDIALOG: {
        EnumChildWindows(dlg, CommonDialog_SubClassControl, SUBCLASS_EDIT);
        CommonDialog_PlaceUnderCursor(dlg, IDC_NUMBER);
        // Five characters keep the number at 99999 or below, so the atoi further down cannot
        // overflow.
        SendDlgItemMessage(dlg, IDC_NUMBER, EM_LIMITTEXT, 5, 0);
        // Leaves one byte of the name's buffer for the terminating zero.
        SendDlgItemMessage(dlg, IDC_NAME, EM_LIMITTEXT, LAYER_NAME_LEN - 1, 0);
        const int number = Layer_FindNewNum(-1);
        char text[64];
        std::snprintf(text, sizeof text, "%i", number);
        SetDlgItemText(dlg, IDC_NUMBER, text);
        // For a free number 7 the fields propose "7" and the text of string 25980 followed by
        // "007".
        std::snprintf(text, sizeof text, "%s %03i", LS(25980), number);
        SetDlgItemText(dlg, IDC_NAME, text);
        return TRUE;
    }
    case WM_HELP: Utils_ShowHelp(); return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        if (LOWORD(wParam) != IDOK)
            return FALSE;
        {
            char number[16] = "", name[LAYER_NAME_LEN] = "";
            GetDlgItemText(dlg, IDC_NUMBER, number, sizeof number);
            GetDlgItemText(dlg, IDC_NAME, name, sizeof name);
            const int num = std::atoi(number);
            // The number must be new. Text without digits reads as 0 and is refused as taken as
            // long as layer 0 exists. A refused field leaves the dialog open with nothing created.
            if (!number[0] || num < 0 || Layer_GetPtr(num)) {
                CommonDialog_RejectField(GetDlgItem(dlg, IDC_NUMBER));
                return TRUE;
            }
            if (!name[0]) {
                CommonDialog_RejectField(GetDlgItem(dlg, IDC_NAME));
                return TRUE;
            }
            Layer* layer = Layer_Create(num, 0);
            if (!layer) {
                CommonDialog_RejectField(GetDlgItem(dlg, IDC_NUMBER));
                return TRUE;
            }
            if (Undo_AddToUndo(num, 1, LAYERCMD_NEW, 1, UNDO_LAYER_ONLY, 1) == UNDO_REFUSED) {
                EndDialog(dlg, IDCANCEL);
                return TRUE;
            }
            std::snprintf(layer->szName, sizeof layer->szName, "%s", name);
            InvalidateTile(layer);
            EndDialog(dlg, IDOK);
        }
        return TRUE;
    }
    return FALSE;
}

}  // namespace

extern "C" {

int Layer_RegisterWindowClass(void)
{
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    // CS_DBLCLKS is what makes the window receive WM_LBUTTONDBLCLK, on which renaming and creating
    // by mouse depend. The two redraw styles repaint the whole window when its size changes, as
    // the tiles' origin then moves.
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = Layer_WndProc;
    wc.hInstance = Resources_ModuleOfAddress(reinterpret_cast<const void*>(&Layer_WndProc));
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = kClassName;
    drag = Drag{};
    WNDCLASSEX existing{};
    existing.cbSize = sizeof existing;
    // A second call finds the class registered and succeeds, as registering the same name again
    // would fail. The gesture record has been reset by then in either case.
    if (GetClassInfoEx(wc.hInstance, kClassName, &existing))
        return 1;
    return RegisterClassEx(&wc) != 0 ? 1 : 0;
}

LRESULT CALLBACK Layer_WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg >= WM_MOUSEFIRST && msg <= WM_RBUTTONUP && msg != WM_LBUTTONDBLCLK && hwndTip) {
        MSG relay{hwnd, msg, wParam, lParam, 0, {}};
        SendMessage(hwndTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relay));
    }
    // The signed macros matter here: while the mouse is captured, a pointer left of or above the
    // window gives negative coordinates.
    const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (msg) {
    case WM_CREATE: CreateTooltip(hwnd); return 0;
    case WM_SIZE:
        iLayerOriginX = 43;
        // The origin is tied to the lower edge, so the tiles keep their distance from it when the
        // height changes: a height of 100 puts it at 79.
        iLayerOriginY = HIWORD(lParam) - 21;
        return 0;
    case WM_PAINT: Paint(hwnd); return 0;
    case WM_NOTIFY: {
        auto* info = reinterpret_cast<NMTTDISPINFO*>(lParam);
        if (info && info->hdr.code == TTN_NEEDTEXT) {
            // The notification does not carry the pointer's place, so the tile is looked up at the
            // cursor. The name is copied into the structure's own buffer, cut to fit, and stays
            // valid while the control reads it.
            POINT at{};
            GetCursorPos(&at);
            ScreenToClient(hwnd, &at);
            const Layer* layer = TileAt(at);
            std::snprintf(info->szText, sizeof info->szText, "%s", layer ? layer->szName : "");
            info->lpszText = info->szText;
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: OnLeftDown(hwnd, p, wParam, msg == WM_LBUTTONDBLCLK); return 0;
    case WM_MOUSEMOVE: OnMove(hwnd, p); return 0;
    case WM_LBUTTONUP: OnLeftUp(hwnd, p); return 0;
    case WM_RBUTTONDOWN: OnRightDown(hwnd, p); return 0;
    case WM_DESTROY:
        // Cleared only while it still names this window, so the end of an old window does not wipe
        // the handle of a newer one.
        if (hwnd == hwndLayer)
            hwndLayer = nullptr;
        return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK Layer_DialogBarProc(HWND bar, UINT msg, WPARAM, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG: hwndLayer = GetDlgItem(bar, LAYER_CONTROL_ID); return 1;
    case WM_SIZE: {
        HWND layer = GetDlgItem(bar, LAYER_CONTROL_ID);
        if (!layer)
            return InvariantBox("layerbar", __LINE__);
        const int cx = LOWORD(lParam), cy = HIWORD(lParam);
        // Beside a caption on the left of a wide bar, under one on top of a tall bar.
        POINT origin{0, 0};
        // The control's place in the dialog's record is the starting point, or (0, 0) when there
        // is no record.
        if (const XDialogInfo* r = XDialog_Record(bar))
            for (int i = 0; i < r->itemCount; ++i)
                if (r->items[i].id == LAYER_CONTROL_ID)
                    origin = POINT{r->items[i].x, r->items[i].y};
        // With that starting point at (0, 0), a bar of 60 by 200 gives the control the place (3,
        // 14) and the size 54 by 183; one of 200 by 60 gives (14, 3) and 183 by 54. The sizes stop
        // at 0 when the bar is smaller than its margins.
        if (cy > cx)
            MoveWindow(layer, origin.x + 3, origin.y + 14, std::max(0, cx - 6), std::max(0, cy - 17), TRUE);
        else
            MoveWindow(layer, origin.x + 14, origin.y + 3, std::max(0, cx - 17), std::max(0, cy - 6), TRUE);
        return 1;
    }
    case WM_DESTROY:
        if (bar == hwndBarLayer)
            hwndBarLayer = nullptr;
        return 0;
    default: return 0;
    }
}

void Layer_ShowDialogBar(void) { XDialog_SetVisible(hwndBarLayer, 1); }

void Layer_HideDialogBar(void) { XDialog_SetVisible(hwndBarLayer, 0); }

// Lays the tiles out in rows by layer number. With pack set they follow each other without gaps;
// otherwise the number itself is the place. With 10 tiles a row and layers 0, 3 and 12, layer 12
// goes to column 2 of the second row, or packed to column 2 of the first.
void Layer_Realign(int pack)
{
    iLayerTileGap = 1;
    RECT client{};
    if (hwndLayer)
        GetClientRect(hwndLayer, &client);
    // 43 is the left origin that WM_SIZE sets. Without a window the width is 0 and the quotient
    // not positive; the lower bound of 1 keeps the division and remainder below from using 0.
    iLayerTilesPerRow = std::max(1, static_cast<int>(client.right - 43) / (LAYER_TILE_WIDTH + iLayerTileGap));
    if (!pLayer)
        return;
    // A copy is sorted; the order of the layer table itself stays as it is.
    std::vector<Layer*> order(pLayer + iFirstLayer, pLayer + iLastLayer + 1);
    std::sort(order.begin(), order.end(), [](const Layer* a, const Layer* b) { return a->iNum < b->iNum; });
    for (size_t k = 0; k < order.size(); ++k) {
        const int place = pack ? static_cast<int>(k) : order[k]->iNum;
        order[k]->iTileX = (place % iLayerTilesPerRow) * (LAYER_TILE_WIDTH + iLayerTileGap);
        // Rows grow upwards from the origin near the lower edge, so the second row lies at -20.
        order[k]->iTileY = (place / iLayerTilesPerRow) * -20;
    }
    if (hwndLayer)
        InvalidateRect(hwndLayer, nullptr, TRUE);
}

void Layer_HideTrash(void)
{
    // The position (-100, -100) stands for a hidden trash. Without this test a second call would
    // store it in trashAside and lose the place to return to.
    if (iTrashPosX == -100 && iTrashPosY == -100)
        return;
    InvalidateTile(LAYER_TRASH);
    trashAside = POINT{iTrashPosX, iTrashPosY};
    iTrashPosX = iTrashPosY = -100;
    bTrashHidden = 1;
}

void Layer_ShowTrash(void)
{
    if (!(iTrashPosX == -100 && iTrashPosY == -100))
        return;
    // The place is restored before the tile is invalidated, so the area repainted is where the
    // trash appears again.
    iTrashPosX = trashAside.x;
    iTrashPosY = trashAside.y;
    bTrashHidden = 0;
    InvalidateTile(LAYER_TRASH);
}

// Carries out a band drag from the press point, last point and Shift state in the gesture record,
// so it is only meaningful while OnLeftUp is sending its command.
void Layer_ShowHideInRect(void)
{
    const RECT band = BandRect(drag.last);
    DrawOutlines(drag.last);  // the band goes
    Selection_Draw(nullptr);  // and the selection marks, drawn again below
    Layer* current = pLayerCur;
    bool changed = false;
    // Gathered before anything changes, because hiding the current layer makes another one current
    // and may alter the table being walked.
    std::vector<Layer*> met;
    for (int i = iFirstLayer; i <= iLastLayer; ++i) {
        RECT tile = TileRect(pLayer[i]), common{};
        if (IntersectRect(&common, &tile, &band))
            met.push_back(pLayer[i]);
    }
    for (Layer* layer : met) {
        if (!IsUserLayer(layer))
            continue;  // gone with an earlier change of current layer
        const bool shown = (layer->uFlags & LAYER_SHOWN) != 0;
        if (drag.shiftAtPress) {
            if (!shown)
                continue;
            if (layer == pLayerCur) {
                // HideCurrent stands first in the expression, or an earlier change would keep it
                // from being called. It gives false for layer 0, which stays shown.
                changed = HideCurrent() || changed;
                continue;
            }
            layer->uFlags &= ~static_cast<uint32_t>(LAYER_SHOWN);
        } else {
            if (shown)
                continue;
            layer->uFlags |= LAYER_SHOWN;
        }
        changed = true;
        InvalidateTile(layer);
    }
    Selection_ClearIneligible(0);
    Selection_Draw(nullptr);
    const bool currentChanged = current != pLayerCur;
    // A change of flags alone matters to the drawing in the group mode; a change of current layer
    // matters in the current-layer mode or when only its nodes are drawn. Otherwise the repainted
    // tiles are enough.
    if ((currentChanged && (iLayerMode == LAYER_MODE_CURRENT || NodesOfCurrentOnly())) ||
        (changed && iLayerMode == LAYER_MODE_GROUP)) {
        Model_Calcul(CALC_CHANGED | CALC_RESET_RENDER, &rectDrawWin);
        RefreshDrawing();
    }
}

// Shows one layer by narrowing the table's range to its slot and painting in the mode for all
// layers, which does not depend on the layer being current. The three shared values are put back
// before returning.
void Layer_PreviewAlone(void)
{
    if (!IsUserLayer(drag.layer))
        return;
    const int first = iFirstLayer, last = iLastLayer, mode = iLayerMode;
    const int slot = Layer_GetIndex(drag.layer);
    iFirstLayer = iLastLayer = slot;
    iLayerMode = LAYER_MODE_ALL;
    // RDW_UPDATENOW paints before the call returns; a mere InvalidateRect would paint later, with
    // the full range already restored.
    if (hwndDraw)
        RedrawWindow(hwndDraw, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    iFirstLayer = first;
    iLastLayer = last;
    iLayerMode = mode;
    InvalidateTile(drag.layer);
}

// Works in a fixed order: ask, gather the layers, record them for undo, delete them. A refusal in
// the first three steps returns before any layer is deleted.
void Layer_DropOnTrash(void)
{
    if (!IsUserLayer(drag.layer))
        return;
    if (bProtectLayers) {
        ErrorBeep(0, __FILE__, __LINE__);
        if (MessageBox(hwndLayer, LS(25180), LS(25190), MB_ICONQUESTION | MB_YESNO) == IDNO)
            return;
    }
    std::vector<Layer*> doomed;
    if (drag.group) {
        for (int i = iFirstLayer; i <= iLastLayer; ++i)
            if (pLayer[i]->uFlags & LAYER_SHOWN)
                doomed.push_back(pLayer[i]);
    } else {
        if (Layer_IsLocked(drag.layer)) {
            ErrorBeep(0, __FILE__, __LINE__);
            return;
        }
        doomed.push_back(drag.layer);
    }
    // Each layer gets an undo record with its own number. Three layers use 1, 2 and 3, and a layer
    // 0 created afterwards uses 4.
    int group = 1;
    bool recording = true;
    for (Layer* layer : doomed) {
        if (!recording)
            break;
        const int answer = Undo_AddToUndo(layer->iNum, group++, UNDO_CMD_LAYER_TRASH, 1, UNDO_ALL, 1);
        if (answer == UNDO_REFUSED)
            return;
        // An answer that is neither a refusal nor UNDO_PUSHED ends the recording but not the
        // deletion: the remaining layers go without a record.
        recording = answer == UNDO_PUSHED;
    }
    // Asked before the deletions, while pLayerCur can still be compared with the gathered
    // pointers.
    const bool currentGone = std::find(doomed.begin(), doomed.end(), pLayerCur) != doomed.end();
    for (Layer* layer : doomed)
        Layer_Delete(layer);
    Layer* zero = Layer_GetPtr(0);
    // Layer 0 may have been among the deleted ones. It is created again because it is the layer
    // that takes over when the current one goes.
    if (!zero) {
        zero = Layer_Create(0, 1);
        if (!zero)
            return;
        // Undoing the deletion takes layer 0 away again.
        if (recording)
            Undo_AddToUndo(0, group, UNDO_CMD_LAYER_CREATE, 1, UNDO_LAYER_ONLY, 1);
    }
    if (currentGone || !pLayerCur || pLayerCur == zero) {
        zero->uFlags |= LAYER_SHOWN;
        if (pLayerCur != zero)
            Layer_ChangeCur(zero, 1);
        InvalidateTile(zero);
    }
    InvalidateTile(LAYER_TRASH);
    Layer_ShowNodeCount();
}

// Copies by way of a memory block: the source layers are marked, Model_LayerToBloc writes what is
// marked, and Model_BlocToLayer reads the block into the target. A drag with Alt copies the
// selected nodes without asking; the others offer the options first unless bAutoCopy is set.
void Layer_CopyInto(void)
{
    Layer* source = drag.layer;
    Layer* target = const_cast<Layer*>(drag.target);
    if (!IsUserLayer(source) || !IsUserLayer(target))
        return;
    if (Layer_IsLocked(target)) {
        ErrorBeep(0, __FILE__, __LINE__);
        return;
    }
    // The target's number goes into the upper 16 bits and is combined with BLOC_MAP_ALL, so the
    // block's layers all end in that one layer. Target 5 contributes 0x50000.
    const BlocLayerMap map = (static_cast<uint32_t>(target->iNum) << 16) | BLOC_MAP_ALL;
    // A mark left from elsewhere would bring another layer into the block.
    for (int i = iFirstLayer; i <= iLastLayer; ++i)
        pLayer[i]->uFlags &= ~static_cast<uint32_t>(LAYER_BLOC_MARK);
    BlocSource bs;
    BlocSource_Init(&bs);
    void* bloc = nullptr;
    if (drag.nodeCopy) {
        // The selected nodes of the source, dimensions included, selected in the target.
        if (source->iNbSelection <= 0) {
            ErrorBeep(0, __FILE__, __LINE__);
            return;
        }
        if (Undo_AddToUndo(target->iNum, 1, LAYERCMD_COPY, 1, UNDO_ALL, 1) == UNDO_REFUSED)
            return;
        source->uFlags |= LAYER_BLOC_MARK;
        const int size = Model_LayerToBloc(&bloc, BLOC_MODE_SELECTION, INVALID_HANDLE_VALUE, nullptr, 0);
        source->uFlags &= ~static_cast<uint32_t>(LAYER_BLOC_MARK);
        if (!size || !bloc) {
            ErrorBeep(0, __FILE__, __LINE__);
            return;
        }
        // The old selection is freed only now, because the block above was made from it.
        // Afterwards just the copied nodes are selected.
        for (int i = iFirstLayer; i <= iLastLayer; ++i)
            Selection_Free(pLayer[i]);
        bs.bSelect = 1;
    } else {
        // The last accepted choices, proposed again at the next copy. They are stored only once
        // the options are accepted and the undo record is not refused.
        static int bTranslate = 0, bSelectAfter = 1, bCopyCotations = 1;
        LayerCopyOptions options{};
        if (drag.group)
            std::snprintf(options.szCaption, sizeof options.szCaption, "%s %i", LS(25990), target->iNum);
        else
            std::snprintf(options.szCaption, sizeof options.szCaption, "%s %i %s %i", LS(26080), source->iNum,
                          LS(26090), target->iNum);
        // The translation proposed: from the point clicked before to the last one.
        options.dX = pickHistory[0].x - pickHistory[1].x;
        options.dY = pickHistory[0].y - pickHistory[1].y;
        options.dZ = pickHistory[0].z - pickHistory[1].z;
        options.bTranslate = bTranslate;
        options.bSelectAfter = bSelectAfter;
        options.bCopyCotations = bCopyCotations;
        for (int i = iFirstLayer; i <= iLastLayer; ++i)
            if (drag.group ? (pLayer[i]->uFlags & LAYER_SHOWN) != 0 : pLayer[i] == source)
                pLayer[i]->uFlags |= LAYER_BLOC_MARK;
        const int size = Model_LayerToBloc(&bloc, 0, INVALID_HANDLE_VALUE, nullptr, 0);
        for (int i = iFirstLayer; i <= iLastLayer; ++i)
            pLayer[i]->uFlags &= ~static_cast<uint32_t>(LAYER_BLOC_MARK);
        if (!size || !bloc) {
            ErrorBeep(0, __FILE__, __LINE__);
            return;
        }
        if (!bAutoCopy && Copie_EditOptions(&options) != IDOK) {
            // From here on the block belongs to this function, and each way out has to free it.
            Model_FreeBloc(bloc);
            return;
        }
        if (Undo_AddToUndo(target->iNum, 1, LAYERCMD_COPY, 1, UNDO_ALL, 1) == UNDO_REFUSED) {
            Model_FreeBloc(bloc);
            return;
        }
        bTranslate = options.bTranslate;
        bSelectAfter = options.bSelectAfter;
        bCopyCotations = options.bCopyCotations;
        // An automatic copy skips the dialog, so nobody has confirmed the proposed translation and
        // it is not applied.
        if (options.bTranslate && !bAutoCopy) {
            bs.dX = options.dX;
            bs.dY = options.dY;
            bs.dZ = options.dZ;
        }
        for (int i = iFirstLayer; i <= iLastLayer; ++i)
            Selection_Free(pLayer[i]);
        // The copies are selected only in the current layer, or in another one that passes
        // Layer_Ok while selection across layers is on.
        const bool canShow = target == pLayerCur || (Layer_Ok(target) && bSelectInterLayer);
        bs.bSelect = options.bSelectAfter && !bAutoCopy && canShow;
        bs.bSkipCotations = !options.bCopyCotations;
    }
    bs.pMemory = bloc;
    Model_BlocToLayer(&bs, &map, 1);
    Model_Calcul(CALC_CHANGED | CALC_RESET_RENDER, &rectDrawWin);
    if (Layer_Ok(target) && hwndDraw)
        InvalidateRect(hwndDraw, nullptr, TRUE);
    Model_FreeBloc(bloc);
}

void Layer_ToolbarComboProc(XNotify* notify)
{
    if (!notify || !notify->item || !notify->item->combo)
        return;
    HWND combo = notify->item->combo;
    switch (notify->code) {
    case XNOTIFY_ITEM_REFRESH:
        // DrawComboItem picks its layout by this flag, so it is set before the items are replaced,
        // here and when the list drops.
        bComboOpen = false;
        SendMessage(combo, CB_RESETCONTENT, 0, 0);
        if (IsUserLayer(pLayerCur))
            AddComboLayer(combo, pLayerCur);
        break;
    case XNOTIFY_COMBO_DROPDOWN: {
        bComboOpen = true;
        SendMessage(combo, CB_RESETCONTENT, 0, 0);
        std::vector<Layer*> open;
        for (int i = iFirstLayer; pLayer && i <= iLastLayer; ++i)
            if (!Layer_IsLocked(pLayer[i]))
                open.push_back(pLayer[i]);
        std::sort(open.begin(), open.end(), [](const Layer* a, const Layer* b) { return a->iNum < b->iNum; });
        for (const Layer* layer : open)
            AddComboLayer(combo, layer);
        break;
    }
    case XNOTIFY_COMBO_CHANGED: {
        const LRESULT sel = SendMessage(combo, CB_GETCURSEL, 0, 0);
        if (sel == CB_ERR)
            break;
        Layer* chosen = Layer_GetPtr(static_cast<int>(SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0)));
        if (!chosen || chosen == pLayerCur)
            break;
        if (Layer_IsLocked(chosen))
            ErrorBeep(0, __FILE__, __LINE__);
        else
            PostMessage(hwndMain, WM_COMMAND, LAYER_CMD_MAKE_CURRENT, reinterpret_cast<LPARAM>(chosen));
        break;
    }
    case XNOTIFY_COMBO_DRAWITEM: DrawComboItem(reinterpret_cast<const DRAWITEMSTRUCT*>(notify->extra)); break;
    default: break;
    }
}

int NewLayer_Dialog(void)
{
    // Finds the module that holds this code by the function's own address, so that the dialog
    // template is looked up there.
    HINSTANCE module = Resources_ModuleOfAddress(reinterpret_cast<const void*>(&NewLayer_Dialog));
    return CommonDialog_DialogBox(module, module, kNewLayerTemplate, Utils_GetBoxOwner(), NewLayerProc);
}

}  // extern "C"
