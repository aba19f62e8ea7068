// Moving the selected nodes of the editable layers in place, repeating them at
// rhythmic offsets through a memory Bloc, and orienting facets through the
// Boolean plug-in. Each operation recomputes the extents of what it changed.
#include "model/seltransform.h"

#include <cmath>
#include <vector>

#include "model/alloc.h"
#include "model/bloc.h"
#include "model/extrema.h"
#include "model/geom.h"
#include "model/gridarea.h"
#include "model/layer.h"
#include "model/modelview.h"
#include "model/node.h"
#include "model/object.h"
#include "model/random.h"
#include "model/selcopy.h"
#include "model/selection.h"
#include "model/toolstate.h"
#include "model/undo.h"
#include "model/utils.h"

// The settings dialogs, set at start-up by the tools above this module.
namespace {
AlignerDialogProc pfnAlignerDialog = nullptr;
DuplicationDialogProc pfnDuplicationDialog = nullptr;
}  // namespace

void Selection_SetSettingsDialogs(AlignerDialogProc aligner, DuplicationDialogProc duplication)
{
    pfnAlignerDialog = aligner;
    pfnDuplicationDialog = duplication;
}

int bAlignOnX = 0, bAlignOnY = 0, bAlignOnZ = 0;
float flFroissageRadius = 1.0f;
int bFroissageX = 0, bFroissageY = 0, bFroissageZ = 0;
int iDuplicationNbCopy = 1;
int bDuplicationRhythm2 = 0;

namespace {

// A selection entry that names no node of the layer is skipped, never followed.
Node* SelectedNode(Layer* l, int i)
{
    int n = l->pSelection[i];
    return n >= 0 && n < l->iNbNode ? &l->pNode[n] : nullptr;
}

// Calls f on the selected nodes one at a time and recomputes the layer's extents once, after the
// last of them. An index listed twice is visited twice, so an f that adds to a coordinate moves
// that node twice. f receives a reference into pNode and must not add nodes to the layer, as the
// array could move under it.
template <class F> void ForEachSelected(F f)
{
    for (int s = iFirstLayer; s <= iLastLayer; s++) {
        Layer* l = pLayer[s];
        if (!SelCopy_Concerned(l))
            continue;
        for (int i = 0; i < l->iNbSelection; i++)
            if (Node* n = SelectedNode(l, i))
                f(*n);
        Model_CalculLayerWorldExtrema(l);
    }
}

float& Coord(Node& n, int axis) { return axis == 0 ? n.x : axis == 1 ? n.y : n.z; }

bool PickedAt(int slot, float* p) { return SelCopy_PickedPoint(slot, p); }

}  // namespace

void Selection_AlignOnGrid(int mode)
{
    for (int s = iFirstLayer; s <= iLastLayer; s++) {
        Layer* l = pLayer[s];
        if (!SelCopy_Concerned(l))
            continue;
        // Both start again with each layer: the first valid entry of this layer's selection fixes
        // the shift for the rest of it, so in mode 0 two layers may move by different amounts.
        bool first = true;
        float shift[3] = {0, 0, 0};
        for (int i = 0; i < l->iNbSelection; i++) {
            Node* n = SelectedNode(l, i);
            if (!n)
                continue;
            if (mode == 1 || first) {
                // The snap writes into the node itself, so the old position is kept to measure the
                // shift. In mode 0, if the first node goes from 1.2 to 1.0 along a grid axis, the
                // shift is -0.2 and a later node at 3.7 goes to 3.5, whether or not that lies on
                // the grid.
                Node before = *n;
                Draw_SnapToGrid(n);
                if (first)
                    for (int a = 0; a < 3; a++)
                        shift[a] = Coord(*n, a) - Coord(before, a);
                first = false;
                continue;
            }
            // The third coordinate never moves, whatever the snap did to it.
            const int axes[2] = {iGridAxisH, iGridAxisV};
            // An axis number outside 0 to 2 is passed over here, because Coord would take it for
            // z.
            for (int a : axes)
                if (a >= 0 && a <= 2)
                    Coord(*n, a) += shift[a];
        }
        Model_CalculLayerWorldExtrema(l);
    }
    SelCopy_Recalc();
}

void Selection_SetCoordinates(float x, float y, float z, int onX, int onY, int onZ)
{
    ForEachSelected([&](Node& n) {
        if (onX)
            n.x = x;
        if (onY)
            n.y = y;
        if (onZ)
            n.z = z;
    });
    SelCopy_Recalc();
}

void Selection_AlignOnXYZ(void)
{
    float p[3] = {0, 0, 0};
    PickedAt(0, p);
    // The dialog writes straight into the three global flags, which therefore keep their values
    // for the next call, while p is filled anew each time.
    if (pfnAlignerDialog && pfnAlignerDialog(&p[0], &bAlignOnX, &p[1], &bAlignOnY, &p[2], &bAlignOnZ) != IDOK)
        return;
    Selection_SetCoordinates(p[0], p[1], p[2], bAlignOnX, bAlignOnY, bAlignOnZ);
}

int Selection_AlignOnLine(int mode, const float* a, const float* b)
{
    for (int s = iFirstLayer; s <= iLastLayer; s++) {
        Layer* l = pLayer[s];
        if (!SelCopy_Concerned(l))
            continue;
        for (int i = 0; i < l->iNbSelection; i++) {
            int k = l->pSelection[i];
            if (k < 0 || k >= l->iNbNode)
                continue;
            float f[3];
            // The projection works on a copy and the results are written through pNode[k] afresh,
            // so no reference into the node array is held across Node_Add.
            const Node n = l->pNode[k];
            if (!Math_ProjectPointOnLine(n.x, n.y, n.z, a[0], a[1], a[2], b[0], b[1], b[2], &f[0], &f[1], &f[2]))
                return 0;
            if (mode == 0) {
                l->pNode[k].x = f[0];
                l->pNode[k].y = f[1];
                l->pNode[k].z = f[2];
            } else if (Node_Add(l, f[0], f[1], f[2], k, NODE_NONE, NODE_NONE, NODE_NONE, 0)) {
                // The added node is the last of the layer. Writing its index into the same slot
                // keeps the length and order of the selection, and the loop goes on to the next
                // original entry without ever projecting a node it has just added.
                l->pSelection[i] = l->iNbNode - 1;
            } else {
                return 0;
            }
        }
        Model_CalculLayerWorldExtrema(l);
        Layer_ShowNodeCount();
    }
    SelCopy_Recalc();
    return 1;
}

void Selection_AlignOnDirection(int mode)
{
    float a[3], b[3];
    if (!PickedAt(0, a) || !PickedAt(1, b)) {
        ErrorBeep(0, __FILE__, __LINE__);
        return;
    }
    Selection_AlignOnLine(mode, a, b);
}

void Selection_Froisser(void)
{
    const float r = flFroissageRadius;
    const int on[3] = {bFroissageX, bFroissageY, bFroissageZ};
    ForEachSelected([&](Node& n) {
        // The constant is 2/32767, so a draw of 0 gives -r, 32767 gives +r and 16384 gives almost
        // 0. Each enabled axis makes its own draw, so the coordinates move independently; a
        // disabled axis uses up no random number.
        for (int a = 0; a < 3; a++)
            if (on[a])
                Coord(n, a) += float(Random_Int(32768)) * r * 0.000061037019f - r;
    });
    SelCopy_Recalc();
}

int Selection_DuplicateRhythm(int copies, const float* step1, const float* step2, int rhythm2)
{
    if (copies < 1)
        return 0;
    // Layers of the Bloc, in the order the writer takes them.
    std::vector<int> nums;
    for (int s = iFirstLayer; s <= iLastLayer; s++) {
        Layer* l = pLayer[s];
        if (!l)
            continue;
        // The mark goes on each existing layer of the range, with or without a selection, and
        // comes off right after the Bloc is written, even when the writing failed, so it does not
        // outlive this step.
        l->uFlags |= LAYER_BLOC_MARK;
        // These are the layers to be entered for undo below. They are kept by number and looked up
        // again there, rather than held as pointers.
        if (l->iNbNode > 0 && l->iNbSelection > 0)
            nums.push_back(l->iNum);
    }
    WaitCursor(1);
    void* bloc = nullptr;
    Model_LayerToBloc(&bloc, BLOC_MODE_SELECTION, INVALID_HANDLE_VALUE, nullptr, 0);
    for (int s = iFirstLayer; s <= iLastLayer; s++)
        if (pLayer[s])
            pLayer[s]->uFlags &= ~uint32_t(LAYER_BLOC_MARK);
    WaitCursor(0);
    if (!bloc)
        return 0;

    // Undo is settled before the first copy is read, so a locked layer or a refusal ends the call
    // with the model's nodes untouched; the Bloc must be freed on both of these exits.
    // UNDO_WITHOUT_UNDO stops the asking for the remaining layers but lets the duplication go on.
    int group = 1;
    for (int num : nums) {
        Layer* l = Layer_GetPtr(num);
        if (!l || (l->uFlags & LAYER_LOCKED_FOREVER)) {
            Model_FreeBloc(bloc);
            return 0;
        }
        int answer = Undo_AddToUndo(num, group++, CMD_RHYTHMIC_DUPLICATION, 1, UNDO_ALL, 1);
        if (answer == UNDO_REFUSED) {
            Model_FreeBloc(bloc);
            return 0;
        }
        if (answer == UNDO_WITHOUT_UNDO)
            break;
    }

    // The originals are already in the Bloc, so their selection is no longer needed. Clearing it
    // now keeps the originals out of what bSelect selects as the copies are read.
    Selection_Free(nullptr);
    WaitCursor(1);
    Object_NameCacheScope(1);
    float offset[3] = {0, 0, 0};
    int ok = 1;
    for (int j = 0; j < copies && ok; j++) {
        // j counts from 0, so the second step serves the second, fourth and later even copies.
        // With steps of 10 and 5 along X and three copies, the offsets grow to 10, 15 and 25.
        const float* step = (rhythm2 && (j & 1)) ? step2 : step1;
        for (int a = 0; a < 3; a++)
            offset[a] += step[a];
        // The Bloc still holds the originals at their first position, so each pass passes the
        // whole accumulated offset and not just the latest step.
        BlocSource src;
        BlocSource_Init(&src);
        src.pMemory = bloc;
        src.dX = offset[0];
        src.dY = offset[1];
        src.dZ = offset[2];
        src.bSelect = 1;
        ok = Model_BlocToLayer(&src, nullptr, 1);
        // An abort is looked at after a copy has been read. The copies made so far stay, and the
        // clean-up below still runs.
        if (CheckUserAbort())
            break;
    }
    Object_NameCacheScope(0);
    WaitCursor(0);
    Model_FreeBloc(bloc);
    SelCopy_Recalc();
    return ok;
}

void Selection_RhythmicDuplication(void)
{
    float s1[3] = {0, 0, 0}, s2[3] = {0, 0, 0};
    // The first step is proposed from flMeasureDelta and the second starts at zero. Left at zero
    // with the second rhythm on, it puts the second copy exactly on the first.
    for (int a = 0; a < 3; a++)
        s1[a] = flMeasureDelta[a];
    if (pfnDuplicationDialog && pfnDuplicationDialog(&iDuplicationNbCopy, &s1[0], &s1[1], &s1[2], &s2[0], &s2[1],
                                                     &s2[2], &bDuplicationRhythm2) != IDOK)
        return;
    Selection_DuplicateRhythm(iDuplicationNbCopy, s1, s2, bDuplicationRhythm2);
}

void Selection_Translate(float dx, float dy, float dz)
{
    ForEachSelected([&](Node& n) {
        n.x += dx;
        n.y += dy;
        n.z += dz;
    });
    SelCopy_Recalc(false);
}

void Selection_Rotate(float angle, float ax, float ay, float az, float bx, float by, float bz)
{
    ForEachSelected([&](Node& n) {
        // A degenerate axis leaves the node where it is.
        Math_RotatePointAroundAxis(n.x, n.y, n.z, ax, ay, az, bx, by, bz, angle, &n.x, &n.y, &n.z);
    });
    SelCopy_Recalc(false);
}

void Selection_Scale(int mode, float sx, float sy, float sz, float cx, float cy, float cz)
{
    float c[3] = {cx, cy, cz};
    if (mode == 1) {
        // One centre serves all the concerned layers together, so they keep their places relative
        // to each other. Sums are in double, an index listed twice weighs twice, and an empty
        // selection leaves before the division.
        double sum[3] = {0, 0, 0};
        long count = 0;
        for (int s = iFirstLayer; s <= iLastLayer; s++) {
            Layer* l = pLayer[s];
            if (!SelCopy_Concerned(l))
                continue;
            for (int i = 0; i < l->iNbSelection; i++)
                if (Node* n = SelectedNode(l, i)) {
                    sum[0] += n->x;
                    sum[1] += n->y;
                    sum[2] += n->z;
                    count++;
                }
        }
        if (count == 0)
            return;
        for (int a = 0; a < 3; a++)
            c[a] = float(sum[a] / double(count));
    }
    const float f[3] = {sx, sy, sz};
    // The distance from the centre is multiplied, axis by axis: with centre 10 and factor 2, a
    // coordinate of 12 becomes 10 + 2 * (12 - 10) = 14.
    ForEachSelected([&](Node& n) {
        // In double so that a factor of 1 gives back the very same float.
        for (int a = 0; a < 3; a++)
            if (f[a] != 1.0f)
                Coord(n, a) = float(double(c[a]) + double(f[a]) * (double(Coord(n, a)) - double(c[a])));
    });
    SelCopy_Recalc(false);
}

namespace {
OrientMatProc (*findOrientMat)(void) = nullptr;
}

void Selection_SetOrientMatFinder(OrientMatProc (*finder)(void)) { findOrientMat = finder; }

void Selection_OrientMat(int command)
{
    OrientMatProc proc = findOrientMat ? findOrientMat() : nullptr;
    if (!proc)
        return;
    // Cleaning implies checking: CMD_OBJECT_CLEAN passes 1 and 1, CMD_OBJECT_CHECK passes 1 and 0,
    // and other commands pass 0 and 0. The plug-in also receives the command itself.
    const int check = command == CMD_OBJECT_CHECK || command == CMD_OBJECT_CLEAN ? 1 : 0;
    const int clean = command == CMD_OBJECT_CLEAN ? 1 : 0;
    for (int s = iFirstLayer; s <= iLastLayer; s++) {
        Layer* l = pLayer[s];
        if (!SelCopy_Concerned(l))
            continue;
        // The operation takes the layer's place in pLayer, not its pointer.
        proc(s, check, clean, command);
        SelCopy_Recalc(false);
    }
}
