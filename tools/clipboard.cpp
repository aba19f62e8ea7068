// The clipboard commands. The clipboard owns what copy and cut hand it; a
// paste works on its own copy, so the same Bloc can be pasted again and
// again. Cut deletes only once the clipboard has taken the Bloc.
#include "tools/clipboard.h"

#include <vector>

#include "model/alloc.h"
#include "model/bloc.h"
#include "model/layer.h"
#include "model/modelview.h"
#include "model/object.h"
#include "model/selection.h"
#include "model/toolstate.h"
#include "model/undo.h"
#include "model/utils.h"
#include "sdk/commandids.h"

#include "views/draw.h"

#include "tools/pastemulti.h"

namespace {

bool HasSelection(const Layer* l) { return l && l->iNbSelection > 0; }
bool IsEditable(const Layer* l) { return HasSelection(l) && !Layer_IsLocked(l); }

void MarkLayers(bool (*keep)(const Layer*))
{
    for (int s = iFirstLayer; s <= iLastLayer; s++) {
        if (Layer* l = pLayer[s]) {
            if (!keep || keep(l))
                l->uFlags |= LAYER_BLOC_MARK;
            else
                l->uFlags &= ~uint32_t(LAYER_BLOC_MARK);
        }
    }
}

// Writes the marked layers' selections and hands the Bloc to the clipboard.
// 1 when the clipboard took it; 0 when nothing was selected or it refused.
int SelectionToClipboard()
{
    void* bloc = nullptr;
    if (Model_LayerToBloc(&bloc, BLOC_MODE_SELECTION, INVALID_HANDLE_VALUE, nullptr, 0) <= 0 || !bloc)
        return 0;
    return Model_BlocToClipboard(bloc);
}

void RedrawDrawing()
{
    if (hwndDraw)
        RedrawWindow(hwndDraw, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE);
}

// A paste's source and map; both are released when it goes.
struct PasteSource {
    BlocSource source{};
    BlocLayerMap* map = nullptr;

    ~PasteSource()
    {
        Model_FreeBloc(source.pMemory);
        if (map)
            ALLOCPTR(&map, 0, 0);
    }
    // Steps shared by both pastes: the clipboard's Bloc, then the current
    // layer registered for a single layer or the user's choice for several.
    bool Open(int command)
    {
        BlocSource_Init(&source);
        if (!Model_ClipboardToBloc(&source)) {
            ErrorBeep(0, __FILE__, __LINE__);
            return false;
        }
        const size_t size = Model_GetBlocSize(source.pMemory);
        const int32_t layers = size >= 4 ? LoadInt32(static_cast<const uint8_t*>(source.pMemory)) : 0;
        if (layers <= 1) {
            if (!pLayerCur || Undo_AddToUndo(pLayerCur->iNum, 1, command, 1, UNDO_ALL, 1) == UNDO_REFUSED)
                return false;
            if (!ALLOCPTR(&map, 0, int(sizeof(BlocLayerMap))))
                return false;
            map[0] = (uint32_t(pLayerCur->iNum) << 16) | BLOC_MAP_ALL;
        } else {
            map = PasteMulti_AskLayerMap(source.pMemory);
            if (!map)
                return false;
        }
        source.bSelect = 1;
        return true;
    }
};

void Recalculate()
{
    Model_Calcul(5, &rectDrawWin);
    RedrawDrawing();
}

}  // namespace

extern "C" {

int Edition_CanCopy(void)
{
    for (int s = iFirstLayer; s <= iLastLayer; s++)
        if (HasSelection(pLayer[s]))
            return 1;
    return 0;
}

int Edition_CanCut(void)
{
    for (int s = iFirstLayer; s <= iLastLayer; s++)
        if (IsEditable(pLayer[s]))
            return 1;
    return 0;
}

int Edition_CanPaste(void) { return uClipboardFormat && IsClipboardFormatAvailable(uClipboardFormat) ? 1 : 0; }

int Edition_CanPasteOnSelection(void) { return Edition_CanPaste() && Edition_CanCut(); }

void Edition_Copy(void)
{
    WaitCursor(1);
    MarkLayers(nullptr);
    SelectionToClipboard();
    WaitCursor(0);
}

void Edition_Cut(void)
{
    int group = 0;
    bool registering = true;
    for (int s = iFirstLayer; s <= iLastLayer; s++) {
        Layer* l = pLayer[s];
        if (!l)
            continue;
        if (!IsEditable(l)) {
            l->uFlags &= ~uint32_t(LAYER_BLOC_MARK);
            continue;
        }
        l->uFlags |= LAYER_BLOC_MARK;
        if (!registering)
            continue;
        const int answer = Undo_AddToUndo(l->iNum, ++group, CMD_EDIT_CUT, 1, UNDO_ALL, 1);
        if (answer == UNDO_REFUSED)
            return;
        registering = answer != UNDO_WITHOUT_UNDO;
    }
    WaitCursor(1);
    // What the clipboard did not take is not deleted.
    if (SelectionToClipboard()) {
        Selection_Del();
        RedrawDrawing();
    } else {
        ErrorBeep(0, __FILE__, __LINE__);
    }
    WaitCursor(0);
}

void Edition_Paste(void)
{
    PasteSource paste;
    if (!paste.Open(CMD_EDIT_PASTE))
        return;
    WaitCursor(1);
    Selection_Free(nullptr);
    const int ok = Model_BlocToLayer(&paste.source, paste.map, 1);
    WaitCursor(0);
    if (ok)
        Recalculate();
}

void Edition_PasteOnSelection(void)
{
    PasteSource paste;
    if (!paste.Open(CMD_EDIT_PASTE_ON_SELECTION))
        return;
    WaitCursor(1);
    float ref[3] = {0, 0, 0};
    Model_GetBlocFirstNode(paste.source.pMemory, &ref[0], &ref[1], &ref[2]);

    // The selected nodes are put aside; the pasted ones become the selection.
    std::vector<Layer*> targets;
    for (int s = iFirstLayer; s <= iLastLayer; s++) {
        Layer* l = pLayer[s];
        if (!IsEditable(l))
            continue;
        if (l->pSavedSelection)
            ALLOCPTR(&l->pSavedSelection, 0, 0);
        l->pSavedSelection = l->pSelection;
        l->iNbSavedSelection = l->iNbSelection;
        l->pSelection = nullptr;
        l->iNbSelection = 0;
        targets.push_back(l);
    }

    Object_NameCacheScope(1);
    bool ok = true;
    int placed = 0;
    for (Layer* l : targets) {
        for (int i = 0; ok && i < l->iNbSavedSelection; i++) {
            const int n = l->pSavedSelection[i];
            if (n < 0 || n >= l->iNbNode)
                continue;
            const Node& node = l->pNode[n];
            paste.source.dX = node.x - ref[0];
            paste.source.dY = node.y - ref[1];
            paste.source.dZ = node.z - ref[2];
            ok = Model_BlocToLayer(&paste.source, paste.map, 1) != 0;
            placed += ok;
        }
        if (!ok)
            break;
    }
    // Without a selected node to paste on, the copy goes to the last clicked point.
    if (ok && placed == 0) {
        paste.source.dX = pickHistory[0].x - ref[0];
        paste.source.dY = pickHistory[0].y - ref[1];
        paste.source.dZ = pickHistory[0].z - ref[2];
        ok = Model_BlocToLayer(&paste.source, paste.map, 1) != 0;
    }
    Object_NameCacheScope(0);

    for (Layer* l : targets) {
        if (l->pSavedSelection)
            ALLOCPTR(&l->pSavedSelection, 0, 0);
        l->pSavedSelection = nullptr;
        l->iNbSavedSelection = 0;
    }
    WaitCursor(0);
    if (ok)
        Recalculate();
}

}  // extern "C"
