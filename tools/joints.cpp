// Joints and the joints panel; see joints.h.
#include "tools/joints.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "skarnel/dialogbar.h"
#include "skarnel/skarnel.h"

#include "model/alloc.h"
#include "model/bloc.h"
#include "model/document.h"
#include "model/extrema.h"
#include "model/layer.h"
#include "model/modelview.h"
#include "model/object.h"
#include "model/objselect.h"
#include "model/selection.h"
#include "model/undo.h"
#include "model/utils.h"
#include "sdk/commandids.h"

#include "views/appwindow.h"
#include "views/commondialog.h"
#include "views/draw.h"
#include "views/grid.h"
#include "views/paint.h"
#include "views/pov.h"
#include "views/selectiondraw.h"

#include "tools/objbar.h"
#include "tools/objlib.h"
#include "tools/objlibfile.h"

// Runs a panel that edits the joints of one object, each a name with three node numbers. When the
// panel opens, the object is copied as a bloc, from a library entry or from the model's selection,
// into a working layer under a swapped model context. The panel's commands then change the joints
// of that copy. Destroying the panel writes the result back to where the object came from and
// restores the context. The Liaison functions at the end change the joint array of whatever object
// they are given, and the panel uses them for its own edits.
HWND hwndObjectLink = nullptr;
// Layer slot and object index in the model, set only when the object comes from the model's
// selection; SaveToModel finds its target through them.
int iLinkLayer = -1;
int iLinkObjectIndex = -1;
// Gates the write-back to the model only. A library entry is rewritten whenever the panel closes
// after a successful load, so the hot spot command need not set this.
int bLinksModified = 0;

namespace {

constexpr int kWorkingSlot = 2;
// Characters without the terminator: the edit fields are limited to 39 and the text buffers hold
// 40.
constexpr int kJointNameMax = 39;

// Index in the working layer, unlike iLinkObjectIndex, which counts in the model's layer; -1 while
// no object is found.
int iLinkWorkObjectIndex = -1;
// The command that OK will carry out; 0 while the edit fields are hidden.
int iLinkEditCommand = 0;
int bLayerBarWasVisible = 0;
bool loaded = false;     // the working layer holds the edited object under a saved context
bool onLibrary = false;  // the edited object is a library entry's
int savedRenderMode = 0;

Layer* Working() { return pLayer ? pLayer[kWorkingSlot] : nullptr; }

HWND List(HWND panel) { return GetDlgItem(panel, IDC_LINK_LIST); }
int SelectedItem(HWND panel) { return int(SendMessage(List(panel), LB_GETCURSEL, 0, 0)); }
// A list position is not a joint index: each item carries its joint's index as item data, and code
// that touches pLiaison has to go through here.
int JointOf(HWND panel, int item) { return int(SendMessage(List(panel), LB_GETITEMDATA, WPARAM(item), 0)); }

void Refuse() { ErrorBeep(0, __FILE__, __LINE__); }

// Takes the first object with as many nodes as the whole layer. In a layer of 12 nodes with
// objects of 4 and 12 nodes, the result is 1; without a match it is -1.
int FindCoveringObject()
{
    Layer* w = Working();
    for (int i = 0; w && i < w->iNbObject; i++)
        if (w->pObject[i].iNbNode == w->iNbNode)
            return i;
    return -1;
}

// Fills the working layer from the entry's bloc, or from the given bloc when entry is null. The
// caller keeps ownership of either and frees it afterwards.
void ObjectLink_LoadWorkLayer(const LibraryEntry* entry, void* bloc)
{
    // The swap comes first because the lines below overwrite the layer range, the view and the
    // display flags; OnDestroy undoes it with SwapModelContext(1).
    SwapModelContext(0);
    iFirstLayer = iLastLayer = kWorkingSlot;
    Layer* w = Working();
    pLayerCur = w;
    if (entry) {
        Pov_FromStored(&povPers, entry->pov);
        povPers.pLayerList = nullptr;
        povPers.iNbLayer = 0;
    }
    if (pCurPov) {
        // Read after the swap and put back by OnDestroy before the reverse swap, so both act in
        // the editing context.
        savedRenderMode = pCurPov->iRenderMode;
        pCurPov->iRenderMode = RENDER_WIREFRAME;
    }
    bGridVisible = 0;
    bShowAxe2D = 0;
    bShowNodesAllLayers = 1;
    w->iScreenWidth = 1;
    w->iColor = 2;
    w->iLineType = 0;
    w->uFlags |= LAYER_SHOWN;
    BlocSource source;
    BlocSource_Init(&source);
    source.pMemory = entry ? entry->pBloc : bloc;
    // The target layer's number goes in the upper 16 bits: layer number 2 gives 0x20000, combined
    // with BLOC_MAP_ALL.
    const BlocLayerMap map = BlocLayerMap(uint32_t(w->iNum) << 16 | BLOC_MAP_ALL);
    Model_BlocToLayer(&source, &map, 1);
    // Until this is set, ObjectLink_EditedObject returns null and OnDestroy has no context to
    // restore.
    loaded = true;
}

// Reads iLinkEditCommand when showing, so the command must be set beforehand; hiding resets it to
// 0.
void ObjectLink_ShowEditField(HWND panel, bool show)
{
    for (int id : {IDC_LINK_NAME, IDC_LINK_REPLACEMENT, IDC_LINK_OK, IDC_LINK_CANCEL}) {
        ShowWindow(GetDlgItem(panel, id), show ? SW_SHOW : SW_HIDE);
        EnableWindow(GetDlgItem(panel, id), show);
    }
    // The loop treated the replacement field like the others; it stays visible only for the
    // replace-all command.
    ShowWindow(GetDlgItem(panel, IDC_LINK_REPLACEMENT),
               show && iLinkEditCommand == IDC_LINK_REPLACE_ALL ? SW_SHOW : SW_HIDE);
    ObjectBar_FitPage(panel, show ? IDC_LINK_CANCEL : IDC_LINK_CORNER);
    if (!show)
        iLinkEditCommand = 0;
}

// Replaces the working layer's selection with the joint's nodes, so a new joint can be started
// from the nodes of the one shown.
void ObjectLink_ShowJoint(int index)
{
    Object* o = ObjectLink_EditedObject();
    Layer* w = Working();
    if (!o || index < 0 || index >= o->iNbLiaison)
        return;
    if (hwndDraw) {
        // RDW_UPDATENOW paints before the call returns. This wipes the letters of the previous
        // joint and keeps a pending paint from covering the new ones.
        RedrawWindow(hwndDraw, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    Selection_Draw(nullptr);
    Selection_Free(w);
    const Liaison& j = o->pLiaison[index];
    Selection_AddNodeNb(w, 3);
    // Node numbers outside the layer are skipped, here and for the letters. A joint with nodes 7,
    // -1 and 9 shows O at 7 and Y at 9.
    for (int k = 0; k < 3; k++)
        if (j.iNode[k] >= 0 && j.iNode[k] < w->iNbNode)
            Selection_AddNode(w, j.iNode[k], 1, 0, 0);
    Selection_Draw(nullptr);
    if (!hwndDraw)
        return;
    // The letters are drawn straight to the window, outside its painting, so they last only until
    // that area is repainted.
    HDC dc = GetDC(hwndDraw);
    SetBkMode(dc, TRANSPARENT);
    static const char* const kLetters[3] = {"O", "X", "Y"};
    for (int k = 0; k < 3; k++)
        if (j.iNode[k] >= 0 && j.iNode[k] < w->iNbNode)
            TextOut(dc, int(w->pNode[j.iNode[k]].sx) + 5, int(w->pNode[j.iNode[k]].sy) + 5, kLetters[k], 1);
    ReleaseDC(hwndDraw, dc);
}

// select is a list position, not a joint index. One past the end falls back to 0; -1 clears the
// selection, and the joint lookup then yields a negative index that ObjectLink_ShowJoint ignores.
void ObjectLink_FillList(HWND panel, int select = 0)
{
    SendMessage(List(panel), LB_RESETCONTENT, 0, 0);
    Object* o = ObjectLink_EditedObject();
    if (!o || o->iNbLiaison == 0)
        return;
    for (int i = 0; i < o->iNbLiaison; i++) {
        // The position returned may differ from i if the list sorts its strings, so the item data
        // is attached to that position.
        const LRESULT item = SendMessage(List(panel), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(o->pLiaison[i].szName));
        SendMessage(List(panel), LB_SETITEMDATA, WPARAM(item), i);
    }
    const int count = int(SendMessage(List(panel), LB_GETCOUNT, 0, 0));
    SendMessage(List(panel), LB_SETCURSEL, WPARAM(select < count ? select : 0), 0);
    ObjectLink_ShowJoint(JointOf(panel, SelectedItem(panel)));
}

// Case counts in the comparison. except is the joint being renamed, or -1 to check against all
// joints.
bool NameUsed(const Object* o, const char* name, int except)
{
    for (int i = 0; i < o->iNbLiaison; i++)
        if (i != except && std::strcmp(o->pLiaison[i].szName, name) == 0)
            return true;
    return false;
}

// Only opens the edit fields with a proposed name; the joints stay unchanged until
// ObjectLink_EndEdit is called with ok.
void ObjectLink_BeginEdit(HWND panel, int command)
{
    Object* o = ObjectLink_EditedObject();
    if (!o) {
        Refuse();
        return;
    }
    std::string proposal;
    const int item = SelectedItem(panel);
    if (command == IDC_LINK_NEW) {
        // The three selected nodes become the joint's nodes. The current joint's name is merely a
        // starting point, since OK refuses a name already in use.
        if (Working()->iNbSelection != 3) {
            Refuse();
            return;
        }
        if (item >= 0)
            proposal = o->pLiaison[JointOf(panel, item)].szName;
    } else {
        if (item < 0) {
            Refuse();
            return;
        }
        proposal = o->pLiaison[JointOf(panel, item)].szName;
    }
    // Set before the call because ObjectLink_ShowEditField reads it to decide on the replacement
    // field.
    iLinkEditCommand = command;
    ObjectLink_ShowEditField(panel, true);
    iLinkEditCommand = command;
    ShowWindow(GetDlgItem(panel, IDC_LINK_REPLACEMENT), command == IDC_LINK_REPLACE_ALL ? SW_SHOW : SW_HIDE);
    HWND field = GetDlgItem(panel, IDC_LINK_NAME);
    SendMessage(field, EM_LIMITTEXT, kJointNameMax, 0);
    SendDlgItemMessage(panel, IDC_LINK_REPLACEMENT, EM_LIMITTEXT, kJointNameMax, 0);
    SetWindowText(field, proposal.c_str());
    // For a deletion the name is shown only to confirm which joint goes, so it cannot be edited.
    EnableWindow(field, command != IDC_LINK_DELETE);
    SendMessage(field, EM_SETSEL, 0, -1);
    SetFocus(field);
}

// A return inside the switch leaves the edit fields open for another try; a break reaches the end
// and closes them.
void ObjectLink_EndEdit(HWND panel, bool ok)
{
    Object* o = ObjectLink_EditedObject();
    if (!ok || !o) {
        ObjectLink_ShowEditField(panel, false);
        return;
    }
    char text[kJointNameMax + 1] = "";
    GetDlgItemText(panel, IDC_LINK_NAME, text, sizeof text);
    const int item = SelectedItem(panel);
    switch (iLinkEditCommand) {
    case IDC_LINK_NEW: {
        if (!text[0] || NameUsed(o, text, -1)) {
            Refuse();
            SetFocus(GetDlgItem(panel, IDC_LINK_NAME));
            return;
        }
        const Layer* w = Working();
        // The selection may have changed since the edit began, so its size is tested again. The
        // first three nodes, in selection order, become O, X and Y.
        if (w->iNbSelection < 3 || !Liaison_Add(o, text, w->pSelection)) {
            Refuse();
            return;
        }
        bLinksModified = 1;
        const LRESULT added = SendMessage(List(panel), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        // Liaison_Add appends, so the new joint has the last index.
        SendMessage(List(panel), LB_SETITEMDATA, WPARAM(added), o->iNbLiaison - 1);
        SendMessage(List(panel), LB_SETCURSEL, WPARAM(added), 0);
        ObjectLink_ShowJoint(o->iNbLiaison - 1);
        break;
    }
    case IDC_LINK_DELETE:
        if (item < 0) {
            Refuse();
            return;
        }
        Liaison_Delete(o, JointOf(panel, item));
        bLinksModified = 1;
        // Liaison_Delete moves the last joint into the gap, which makes an item's stored index
        // stale; refilling the list renews them all.
        ObjectLink_FillList(panel);
        break;
    case IDC_LINK_RENAME: {
        if (!text[0]) {
            Refuse();
            return;
        }
        if (item < 0) {
            Refuse();
            break;
        }
        const int joint = JointOf(panel, item);
        // An unchanged name closes the fields without marking the joints as modified.
        if (std::strcmp(o->pLiaison[joint].szName, text) == 0)
            break;
        if (NameUsed(o, text, joint)) {
            Refuse();
            return;
        }
        Liaison_Rename(o, joint, text);
        bLinksModified = 1;
        // A list box has no message to change an item's text, so the item is removed and added
        // again, with its joint index attached anew.
        SendMessage(List(panel), LB_DELETESTRING, WPARAM(item), 0);
        const LRESULT added = SendMessage(List(panel), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        SendMessage(List(panel), LB_SETITEMDATA, WPARAM(added), joint);
        SendMessage(List(panel), LB_SETCURSEL, WPARAM(added), 0);
        break;
    }
    case IDC_LINK_REPLACE_ALL: {
        char replacement[kJointNameMax + 1] = "";
        GetDlgItemText(panel, IDC_LINK_REPLACEMENT, replacement, sizeof replacement);
        if (!text[0] || !replacement[0])
            return;
        for (int i = 0; i < o->iNbLiaison; i++) {
            // Only the first occurrence in each joint's name is replaced, and names without the
            // text keep their value.
            const std::string name = Liaison_ReplaceInName(o->pLiaison[i].szName, text, replacement);
            std::snprintf(o->pLiaison[i].szName, sizeof o->pLiaison[i].szName, "%s", name.c_str());
        }
        bLinksModified = 1;
        bDocumentModified = 1;
        ObjectLink_FillList(panel, item);
        break;
    }
    default: break;
    }
    ObjectLink_ShowEditField(panel, false);
}

// Makes the first selected node the object's node 0 by writing the object out in a new order and
// reading it back. With nothing selected, it just shows the current node 0.
void ObjectLink_SetHotSpot()
{
    Layer* w = Working();
    if (!w || iLinkWorkObjectIndex < 0)
        return;
    if (w->iNbSelection == 0) {
        const Object& o = w->pObject[iLinkWorkObjectIndex];
        Selection_Draw(nullptr);
        if (o.iNbNode > 0)
            Selection_AddNode(w, o.pNode[0], 0, 0, 1);
        Selection_Draw(nullptr);
        return;
    }
    // Must be read before Selection_Free empties the selection.
    const int chosen = w->pSelection[0];
    Selection_Draw(nullptr);
    Selection_Free(w);
    Object_AddToSelection(w, iLinkWorkObjectIndex, 0);
    for (int k = 0; k < w->iNbSelection; k++)
        if (w->pSelection[k] == chosen) {
            // Swaps the chosen node to the front: 0 1 2 3 with node 2 chosen becomes 2 1 0 3. If
            // the node is not part of the object, the order stays as it was.
            w->pSelection[k] = w->pSelection[0];
            w->pSelection[0] = chosen;
            break;
        }
    // Written in selection order and read back, the chosen node becomes node 0.
    w->uFlags |= LAYER_BLOC_MARK;
    void* bloc = nullptr;
    const int size = Model_LayerToBloc(&bloc, BLOC_MODE_SELECTION, INVALID_HANDLE_VALUE, nullptr, 0);
    w->uFlags &= ~uint32_t(LAYER_BLOC_MARK);
    // Leaves before Selection_Del, so a failed export does not cost the layer its nodes.
    if (size <= 0 || !bloc)
        return;
    Selection_Del();
    BlocSource source;
    BlocSource_Init(&source);
    source.pMemory = bloc;
    const BlocLayerMap map = BlocLayerMap(uint32_t(w->iNum) << 16 | BLOC_MAP_ALL);
    Model_BlocToLayer(&source, &map, 1);
    Model_FreeBloc(bloc);
    // The layer's contents were read in again, so the old index may no longer fit.
    iLinkWorkObjectIndex = FindCoveringObject();
    Selection_Free(w);
    if (w->iNbNode > 0)
        Selection_AddNode(w, 0, 0, 0, 1);
}

// Reads the stored entry to keep its other fields, exchanges its bloc for one made from the
// working layer, and writes it as a new entry.
void SaveToLibrary()
{
    LibraryEntry entry{};
    if (!ObjectBib_ReadEntry(&entry, iLibSelectedOffset, 0))
        return;
    // Measured while the entry still holds its old bloc; the size is needed after the deletion.
    const int oldOffset = iLibSelectedOffset, oldSize = ObjectBib_EntrySize(&entry);
    Model_FreeBloc(entry.pBloc);
    entry.pBloc = nullptr;
    Layer* w = Working();
    w->uFlags |= LAYER_BLOC_MARK;
    const int size = Model_LayerToBloc(&entry.pBloc, 0, INVALID_HANDLE_VALUE, nullptr, 0);
    w->uFlags &= ~uint32_t(LAYER_BLOC_MARK);
    if (size > 0) {
        entry.iBlocSize = size;
        // The new version is in the file before the old one goes.
        const int offset = ObjectBib_AppendEntry(&entry);
        if (offset > 0 && ObjectBib_DeleteEntry(oldOffset))
            iLibSelectedOffset = offset - oldSize;
    }
    ObjectBib_FreeEntry(&entry);
}

// Transfers only the joints, translating their node numbers through the model's selection. That
// selection must still be the one the object was exported with.
void SaveToModel()
{
    Layer* model = iLinkLayer >= 0 && pLayer ? pLayer[iLinkLayer] : nullptr;
    Object* edited = ObjectLink_EditedObject();
    if (!model || iLinkObjectIndex < 0 || iLinkObjectIndex >= model->iNbObject || !edited)
        return;
    Object& target = model->pObject[iLinkObjectIndex];
    if (target.pLiaison)
        ALLOCPTR(&target.pLiaison, 0, 0);
    target.pLiaison = nullptr;
    target.iNbLiaison = 0;
    if (edited->iNbLiaison == 0)
        return;
    // The working layer got the model's selected nodes in selection order.
    int kept = 0;
    for (int i = 0; i < edited->iNbLiaison; i++) {
        Liaison& j = edited->pLiaison[i];
        bool inside = true;
        for (int k = 0; k < 3; k++) {
            if (j.iNode[k] < 0 || j.iNode[k] >= model->iNbSelection)
                inside = false;
            else
                j.iNode[k] = model->pSelection[j.iNode[k]];
        }
        if (inside)
            edited->pLiaison[kept++] = j;
    }
    // The array changes owner instead of being copied. Clearing the edited object's pointer leaves
    // a single owner when the working layer is disposed of.
    target.pLiaison = edited->pLiaison;
    target.iNbLiaison = kept;
    edited->pLiaison = nullptr;
    edited->iNbLiaison = 0;
}

// Writes the joints back where the edited object came from.
void ObjectLink_Save()
{
    if (onLibrary)
        SaveToLibrary();
    else
        SaveToModel();
}

void ObjectLink_OnInitDialog(HWND panel)
{
    hwndObjectLink = panel;
    CommonDialog_SetPanelKeys(panel, IDC_LINK_OK, IDC_LINK_CANCEL);
    EnumChildWindows(panel, CommonDialog_SubClassControl,
                     SUBCLASS_BUTTON | SUBCLASS_EDIT | SUBCLASS_LISTBOX | SUBCLASS_COMBOBOX);
    // Cleared before the first possible failure, so that closing a panel that loaded nothing skips
    // the write-back and the context restore.
    loaded = false;
    onLibrary = bLinkOnLibrary == 1;
    iLinkWorkObjectIndex = -1;
    ObjectLink_ShowEditField(panel, false);
    if (onLibrary) {
        LibraryEntry entry{};
        // Offset 0 means that no library entry is selected.
        if (iLibSelectedOffset == 0 || !ObjectBib_ReadEntry(&entry, iLibSelectedOffset, 0)) {
            Refuse();
            return;
        }
        ObjectLink_LoadWorkLayer(&entry, nullptr);
        ObjectBib_FreeEntry(&entry);
    } else {
        int slot = -1, index = -1;
        // Exactly one object must match the selection; none or several are refused.
        if (Object_ObjectFlagBySelection(1, &slot, &index, OBJMARK_GENERAL) != 1) {
            iLinkLayer = iLinkObjectIndex = -1;
            Refuse();
            return;
        }
        iLinkLayer = slot;
        iLinkObjectIndex = index;
        // The marks are set only around the export and removed even when it yields no bloc.
        for (int s = iFirstLayer; s <= iLastLayer; s++)
            if (pLayer[s])
                pLayer[s]->uFlags |= LAYER_BLOC_MARK;
        void* bloc = nullptr;
        Model_LayerToBloc(&bloc, BLOC_MODE_SELECTION, INVALID_HANDLE_VALUE, nullptr, 0);
        for (int s = iFirstLayer; s <= iLastLayer; s++)
            if (pLayer[s])
                pLayer[s]->uFlags &= ~uint32_t(LAYER_BLOC_MARK);
        if (!bloc) {
            Refuse();
            return;
        }
        ObjectLink_LoadWorkLayer(nullptr, bloc);
        Model_FreeBloc(bloc);
        // Reordering nodes would break the translation through the model's selection in
        // SaveToModel, which writes back joints and not nodes.
        EnableWindow(GetDlgItem(panel, IDC_LINK_HOT_SPOT), FALSE);
    }
    Model_Calcul(0x41, &rectDrawWin);
    RECT inner = rectDrawWin;
    // Leaves a margin of 50 pixels on each side of the zoomed object.
    InflateRect(&inner, -50, -50);
    Model_ZoomExtents(&inner, 0);
    if (hwndDraw)
        InvalidateRect(hwndDraw, nullptr, FALSE);
    bFlag[XMODE_JOINTS] = 1;
    XToolBar_AllRedraw();
    bLayerBarWasVisible = hwndBarLayer && XDialog_IsVisible(hwndBarLayer);
    if (bLayerBarWasVisible)
        XDialog_SetVisible(hwndBarLayer, 0);
    iLinkWorkObjectIndex = FindCoveringObject();
    if (iLinkWorkObjectIndex < 0) {
        // The context is already swapped here and loaded is true, so OnDestroy still restores
        // everything.
        InvariantBox(__FILE__, __LINE__);
        return;
    }
    ObjectLink_FillList(panel);
    SetDlgItemText(panel, IDC_LINK_OBJECT, Working()->pObject[iLinkWorkObjectIndex].szName);
    bLinksModified = 0;
}

void ObjectLink_OnCommand(HWND panel, int id, int code)
{
    switch (id) {
    case IDC_LINK_LIST:
        if (code == LBN_SELCHANGE)
            ObjectLink_ShowJoint(JointOf(panel, SelectedItem(panel)));
        break;
    case IDC_LINK_NEW:
    case IDC_LINK_DELETE:
    case IDC_LINK_RENAME:
    case IDC_LINK_REPLACE_ALL: ObjectLink_BeginEdit(panel, id); break;
    case IDC_LINK_OK:
    case IDC_LINK_CANCEL: ObjectLink_EndEdit(panel, id == IDC_LINK_OK); break;
    case IDC_LINK_HOT_SPOT:
        ObjectLink_SetHotSpot();
        // The hot spot command may have reread the nodes, so they are recalculated before the
        // repaint.
        Model_Calcul(0x41, &rectDrawWin);
        if (hwndDraw)
            InvalidateRect(hwndDraw, nullptr, FALSE);
        break;
    default: break;
    }
}

// Saves and restores in a fixed order: render mode, write-back and context swap, then disposal of
// the working layer, which holds the joints until they are saved.
void OnDestroy()
{
    hwndObjectLink = nullptr;
    if (!loaded)
        return;
    if (pCurPov)
        pCurPov->iRenderMode = savedRenderMode;
    if (onLibrary) {
        // The library save exports the working layer, so it runs before the swap back.
        ObjectLink_Save();
        SwapModelContext(1);
    } else {
        // The model path swaps first, because the undo entry and the node translation need the
        // model's own context.
        SwapModelContext(1);
        Layer* model = iLinkLayer >= 0 ? pLayer[iLinkLayer] : nullptr;
        // If the undo entry is refused, the model keeps its former joints and the edits are
        // dropped.
        if (bLinksModified && model &&
            Undo_AddToUndo(model->iNum, 1, CMD_OBJECT_MANAGER, 1, UNDO_OBJECTS | UNDO_SELECTIONS, 1) != UNDO_REFUSED)
            ObjectLink_Save();
    }
    if (Layer* w = Working())
        Layer_HandleDispose(w);
    loaded = false;
    iLinkWorkObjectIndex = -1;
    if (hwndDraw)
        InvalidateRect(hwndDraw, nullptr, FALSE);
    bFlag[XMODE_JOINTS] = 0;
    XToolBar_AllRedraw();
    if (bLayerBarWasVisible)
        XDialog_SetVisible(hwndBarLayer, 1);
}

}  // namespace

// nodes must hold at least three numbers. Returns 0 with the count unchanged if the array cannot
// grow; names are cut to 39 characters, and duplicates are left for the caller to check.
int Liaison_Add(Object* object, const char* name, const int32_t* nodes)
{
    if (!ALLOCGROWRECORDS(&object->pLiaison, object->iNbLiaison, 1, int(sizeof(Liaison))))
        return 0;
    Liaison& j = object->pLiaison[object->iNbLiaison];
    j = Liaison{};
    j.iSize = int32_t(sizeof(Liaison));
    std::snprintf(j.szName, kJointNameMax + 1, "%s", name);
    for (int k = 0; k < 3; k++)
        j.iNode[k] = nodes[k];
    object->iNbLiaison++;
    bDocumentModified = 1;
    return 1;
}

// Fills the gap with the last joint, so order is not kept: deleting index 1 of A B C D leaves A D
// C. Indexes held elsewhere must be refreshed. The array is freed with its last joint.
void Liaison_Delete(Object* object, int index)
{
    if (index < 0 || index >= object->iNbLiaison)
        return;
    const int last = object->iNbLiaison - 1;
    if (index != last)
        object->pLiaison[index] = object->pLiaison[last];
    object->iNbLiaison = last;
    if (last == 0)
        ALLOCPTR(&object->pLiaison, 0, 0);
    bDocumentModified = 1;
}

// Does not check for duplicates; ObjectLink_EndEdit does that first with NameUsed.
void Liaison_Rename(Object* object, int index, const char* name)
{
    if (index < 0 || index >= object->iNbLiaison)
        return;
    std::snprintf(object->pLiaison[index].szName, kJointNameMax + 1, "%s", name);
    bDocumentModified = 1;
}

// Replacing "left" by "L" in "left_a_left" gives "L_a_left". The result is cut to 39 characters.
std::string Liaison_ReplaceInName(const std::string& name, const std::string& text, const std::string& replacement)
{
    std::string out = name;
    const size_t at = out.find(text);
    // An empty text is found at position 0, so without this test the replacement would be put in
    // front of the name.
    if (!text.empty() && at != std::string::npos)
        out.replace(at, text.size(), replacement);
    if (out.size() > size_t(kJointNameMax))
        out.resize(size_t(kJointNameMax));
    return out;
}

// The pointer leads into the working layer's object array; fetch it again after that layer is
// reloaded, as the hot spot command does.
Object* ObjectLink_EditedObject(void)
{
    Layer* w = Working();
    if (!loaded || !w || iLinkWorkObjectIndex < 0 || iLinkWorkObjectIndex >= w->iNbObject)
        return nullptr;
    return &w->pObject[iLinkWorkObjectIndex];
}

INT_PTR CALLBACK ObjectLink_DlgProc(HWND panel, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG: ObjectLink_OnInitDialog(panel); return TRUE;
    case WM_COMMAND: ObjectLink_OnCommand(panel, LOWORD(wParam), HIWORD(wParam)); return TRUE;
    // The write-back hangs on the window's destruction, so it happens however the panel is closed;
    // Cancel only ends the edit in progress.
    case WM_DESTROY: OnDestroy(); return TRUE;
    default: return FALSE;
    }
}
