// Joint matching while an object is dragged: the dragged object's joint and
// the joint of another object under the cursor whose frames the drag would
// bring together, and the cycling through other candidate pairs.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "model/objselect.h"
#include "sdk/commandids.h"
#include "sdk/velmora_model.h"

#include "views/draw.h"
#include "views/pick.h"
#include "views/xor.h"

// Finds a pair of joints and hands back two frames, each an origin with two direction vectors, for
// the caller to align. Command 0 takes the joint nearest the hovered node and the one at the
// grabbed node; the other commands walk the candidate pairs from the position kept in search.
// Draw_CycleJoint only records a command and reposts the cursor. iAnchorMatch holds the outcome of
// the last search, and a failure clears it.
int iAnchorMatch = 0;

namespace {

// Where the last search stopped: target object, position in its node list,
// target joint, source joint.
struct SearchPosition {
    int object = 0, position = 0, target = 0, source = 0;
} search;

// Confirming does not step first: the walk starts at the stored position itself. With no match on
// record it returns 0 at once.
const int kConfirm = 1;

// Joints and picks hold node indices that may not fit the layer, so they are checked here before
// pNode is read.
bool ValidNode(const Layer* layer, int k) { return k >= 0 && k < layer->iNbNode; }

// The joint's first node is the origin, and the directions run from it to the second and third.
// They are plain differences, not unit vectors. If an index is invalid, nothing is written.
bool Frame(const Layer* layer, const Liaison& joint, float* origin, float* dir1, float* dir2)
{
    for (int i = 0; i < 3; ++i)
        if (!ValidNode(layer, joint.iNode[i]))
            return false;
    const Node& a = layer->pNode[joint.iNode[0]];
    const Node& b = layer->pNode[joint.iNode[1]];
    const Node& c = layer->pNode[joint.iNode[2]];
    origin[0] = a.x, origin[1] = a.y, origin[2] = a.z;
    dir1[0] = b.x - a.x, dir1[1] = b.y - a.y, dir1[2] = b.z - a.z;
    dir2[0] = c.x - a.x, dir2[1] = c.y - a.y, dir2[2] = c.z - a.z;
    return true;
}

// The square root is left out because distances are only compared with each other.
double Distance2(const Node& a, const Node& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

bool Fail()
{
    iAnchorMatch = 0;
    return false;
}

// The stored position may come from another layer or another dragged object, so each index is
// checked against the current counts. A count of zero is treated as 1, which lets the starting
// index 0 pass.
bool Fits(const Layer* hovered, const Object& dragged)
{
    if (search.object < 0 || search.object >= hovered->iNbObject)
        return false;
    const Object& t = hovered->pObject[search.object];
    return search.position >= 0 && search.position < (t.iNbNode > 0 ? t.iNbNode : 1) && search.target >= 0 &&
           search.target < (t.iNbLiaison > 0 ? t.iNbLiaison : 1) && search.source >= 0 &&
           search.source < (dragged.iNbLiaison > 0 ? dragged.iNbLiaison : 1);
}

// The quadruples (target object, position of H in it, target joint, source
// joint) in order, from the stored position forwards or backwards; the
// first pair of joints with different names is kept.
bool Cycle(const Layer* hovered, int hoveredNode, int draggedIndex, const Object& dragged, bool forward)
{
    const int objects = hovered->iNbObject;
    const int nSource = dragged.iNbLiaison;
    SearchPosition p = search;
    bool first = true;
    // The loop makes more rounds than there are objects, so the starting object is walked again
    // from its far end and pairs before the starting position are reached too. With 3 objects and
    // a start at 1 the order forwards is 1, 2, 0, 1, 2.
    for (int visited = 0; visited < objects + 2; ++visited) {
        // Adding the count before the second remainder wraps negative indices: with 3 objects, -1
        // becomes 2. Both this and decode divide by counts that the caller has already checked to
        // be above zero.
        const int o = ((p.object % objects) + objects) % objects;
        const Object& t = hovered->pObject[o];
        const bool usable = o != draggedIndex && t.iNbLiaison > 0;
        const int positions = t.iNbNode;
        if (usable) {
            // Within one object the positions, target joints and source joints
            // are walked as one counter of mixed radix.
            const long total = static_cast<long>(positions) * t.iNbLiaison * nSource;
            // The source joint turns fastest and the position slowest. With 2 source and 3 target
            // joints, position 1, target 2, source 1 is (1 * 3 + 2) * 2 + 1 = 11, and decoding 11
            // gives the same three back.
            auto decode = [&](long i, SearchPosition* out) {
                out->object = o;
                out->source = static_cast<int>(i % nSource);
                out->target = static_cast<int>((i / nSource) % t.iNbLiaison);
                out->position = static_cast<int>(i / (static_cast<long>(nSource) * t.iNbLiaison));
            };
            long i;
            if (first)
                i = (static_cast<long>(p.position) * t.iNbLiaison + p.target) * nSource + p.source;
            else
                i = forward ? 0 : total - 1;
            for (; i >= 0 && i < total; i += forward ? 1 : -1) {
                SearchPosition q;
                decode(i, &q);
                // The hovered node has to belong to the target object; positions holding another
                // node are passed over.
                if (t.pNode[q.position] != hoveredNode)
                    continue;
                if (std::strncmp(t.pLiaison[q.target].szName, dragged.pLiaison[q.source].szName,
                                 sizeof t.pLiaison[q.target].szName) == 0)
                    continue;
                search = q;
                return true;
            }
        }
        first = false;
        p.object = o + (forward ? 1 : -1);
    }
    return false;
}

}  // namespace

int Draw_FindMatchingJoint(const ClickPoint* pick, int command, float* srcOrigin, float* srcDir1, float* srcDir2,
                           float* dstOrigin, float* dstDir1, float* dstDir2)
{
    if (command == kConfirm && iAnchorMatch == 0)
        return 0;
    Layer* hovered = ClickPoint_NodeLayer(pick);
    if (sMatchSystem.bMatchJoint != 1 || !pick || pick->iHitKind != HIT_NODE || !hovered || hovered->iNbObject <= 0 ||
        !ValidNode(hovered, pick->iNode))
        return Fail();
    int slot = -1, index = -1;
    if (Object_ObjectFlagBySelection(1, &slot, &index, OBJMARK_GENERAL) != 1 || slot < iFirstLayer || slot > iLastLayer)
        return Fail();
    Layer* draggedLayer = pLayer[slot];
    if (index < 0 || index >= draggedLayer->iNbObject)
        return Fail();
    const Object& dragged = draggedLayer->pObject[index];
    if (dragged.iNbLiaison <= 0)
        return Fail();
    const int h = pick->iNode;
    // An index excludes an object only within its own layer, so -1 stands for a hovered layer that
    // does not contain the dragged object.
    const int draggedIndex = draggedLayer == hovered ? index : -1;

    if (command == 0) {
        double best = DBL_MAX;
        int bestObject = -1, bestJoint = -1;
        for (int o = 0; o < hovered->iNbObject; ++o) {
            const Object& t = hovered->pObject[o];
            bool holds = false;
            // Only joints of objects that contain the hovered node compete, measured from the
            // joint's first node. On equal distances the first one found stays.
            for (int k = 0; k < t.iNbNode && !holds; ++k)
                holds = t.pNode[k] == h;
            for (int j = 0; holds && j < t.iNbLiaison; ++j) {
                const int a = t.pLiaison[j].iNode[0];
                if (!ValidNode(hovered, a))
                    continue;
                const double d = Distance2(hovered->pNode[a], hovered->pNode[h]);
                if (d < best) {
                    best = d;
                    bestObject = o;
                    bestJoint = j;
                }
            }
        }
        if (bestObject < 0 || iNbPickPoint < 1)
            return Fail();
        // The drag has to start on the first node of one of the object's joints, and the lowest
        // such joint is used. Grabbed anywhere else, the object has no match.
        const int grabbed = pPickPoint[0].iNode;
        int source = -1;
        for (int j = 0; j < dragged.iNbLiaison && source < 0; ++j)
            if (dragged.pLiaison[j].iNode[0] == grabbed)
                source = j;
        if (source < 0)
            return Fail();
        search.target = bestJoint;
        search.source = source;
        if (!Frame(draggedLayer, dragged.pLiaison[search.source], srcOrigin, srcDir1, srcDir2) ||
            !Frame(hovered, hovered->pObject[bestObject].pLiaison[bestJoint], dstOrigin, dstDir1, dstDir2))
            return Fail();
        iAnchorMatch = 1;
        return 1;
    }

    // The range check comes before the step, since the carry below reads the target object through
    // search.object.
    if (!Fits(hovered, dragged))
        search = SearchPosition{};
    if (command == CMD_TOOL_NEXT)
        search.source += 1;
    else if (command == CMD_TOOL_PREVIOUS)
        search.source -= 1;
    // A source index stepped past either end carries into the joint before.
    const bool forward = command != CMD_TOOL_PREVIOUS;
    if (search.source >= dragged.iNbLiaison || search.source < 0) {
        const int n = dragged.iNbLiaison;
        // With 2 source joints, stepping on from target 1, source 1 gives source 2, which wraps to
        // 0 and raises the target to 2. Stepping back from target 1, source 0 gives source 1 and
        // target 0.
        search.source = ((search.source % n) + n) % n;
        search.target += forward ? 1 : -1;
        const Object& t = hovered->pObject[search.object];
        if (search.target >= t.iNbLiaison || search.target < 0) {
            const int m = t.iNbLiaison > 0 ? t.iNbLiaison : 1;
            search.target = ((search.target % m) + m) % m;
            search.position += forward ? 1 : -1;
            if (search.position >= t.iNbNode || search.position < 0) {
                search.position = forward ? 0 : (t.iNbNode > 0 ? t.iNbNode - 1 : 0);
                search.object += forward ? 1 : -1;
                if (search.object >= hovered->iNbObject || search.object < 0)
                    search.object = forward ? 0 : hovered->iNbObject - 1;
            }
        }
    }
    if (!Cycle(hovered, h, draggedIndex, dragged, forward))
        return Fail();
    const Object& target = hovered->pObject[search.object];
    // The source frame may already be written when the target frame fails, so the outputs count
    // only when 1 is returned.
    if (!Frame(draggedLayer, dragged.pLiaison[search.source], srcOrigin, srcDir1, srcDir2) ||
        !Frame(hovered, target.pLiaison[search.target], dstOrigin, dstDir1, dstDir2))
        return Fail();
    iAnchorMatch = 1;
    return 1;
}

void Draw_CycleJoint(int command)
{
    Layer* layer = ClickPoint_NodeLayer(&pickCur);
    if (!(iToolPickFlags & 0x8) || iNbPickPoint < 1 || sMatchSystem.bMatchJoint != 1 || pickCur.iHitKind != HIT_NODE ||
        !layer || layer->iNbObject <= 0)
        return;
    iJointCycleCommand = command;
    Draw_RepostCursor();
}
