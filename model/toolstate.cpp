// The state the running tool shares with the drawing window and the model,
// the collected points and the pick history; see toolstate.h.
#include "model/toolstate.h"

#include <cstddef>
#include <cstring>

#include "model/alloc.h"
#include "model/extrema.h"
#include "model/modelview.h"
#include "sdk/velmora_model.h"

// Holds the shared tool state as plain globals, along with two stores of picked points. The
// collected list is a heap array with iNbPickPoint as its bound, while the history is a fixed
// array of five copies shifted at each push. Records in both carry raw layer pointers, so a reader
// goes through ClickPoint_NodeLayer before using a node's layer. A view change refreshes screen
// positions in the collected list only.
int bInteractiveShot = 1;
int bPolishMode = 0;
int bToolRunning = 0;
int bToolPickMode = 0;
int iToolPickFlags = 0;
int iToolPickParam = 0;
int bToolFeedbackDrawn = 0;
int iToolCursor = 0;
int iToolStepFlags = 0;
int iToolStepParam2 = 0;
int64_t i64ToolStepParam1 = 0;
int* piToolStepVariable = nullptr;
int bToolPolishCapable = 0;
int iMouseTimerDelay = 1000;
DWORD dwMouseDownTick = 0;
int iJointCycleCommand = 0;
int iNbCircleSegment = 36;

ClickPoint* pPickPoint = nullptr;
int iNbPickPoint = 0;

int iPolyAutoMode = -1;
float flPolyAutoDxMin = 0.0f, flPolyAutoDxMax = 0.0f;
float flPolyAutoDyMin = 0.0f, flPolyAutoDyMax = 0.0f;
float flPolyAutoLenMin = 0.0f, flPolyAutoLenMax = 0.0f;

ClickPoint pickHistory[5];
float flMeasureDelta[3] = {0.0f, 0.0f, 0.0f};

static_assert(sizeof(MatchSystem) == MATCH_SYSTEM_SIZE, "the snap settings are stored whole");
static_assert(offsetof(MatchSystem, bMatchEpureConstrained) == 48 && offsetof(MatchSystem, iMatchAperture) == 60 &&
                  offsetof(MatchSystem, iMatchDivisions) == 68,
              "stored offsets of the snap settings");

namespace {
constexpr MatchSystem DefaultMatchSystem()
{
    // Value initialisation zeroes the reserved words too, so the block stored whole has no
    // undefined bytes.
    MatchSystem m{};
    m.bMatchNode = 1;
    m.iMatchForceMode = MATCH_DIVISION;
    m.iMatchAperture = 5;
    m.iMatchDivisions = 2;
    return m;
}
}  // namespace

// Constant-initialised: the preferences take the built-in values before anything runs.
constinit MatchSystem sMatchSystem = DefaultMatchSystem();

void Match_SetDefaults(void) { sMatchSystem = DefaultMatchSystem(); }

// Zero or a negative stored value gives 1; no upper limit is applied here.
int Match_Aperture(void) { return sMatchSystem.iMatchAperture > 0 ? sMatchSystem.iMatchAperture : 1; }

int Interactive_AddPoint(const ClickPoint* point)
{
    if (!ALLOCGROWRECORDS(&pPickPoint, iNbPickPoint, 1, static_cast<int>(sizeof(ClickPoint))))
        return 0;
    // Taken after the growth, which may move the array; the count rises last, so a failed growth
    // leaves the list as it was.
    ClickPoint& slot = pPickPoint[iNbPickPoint];
    if (point)
        slot = *point;
    else
        slot = ClickPoint{};
    iNbPickPoint++;
    return 1;
}

void Interactive_TruncatePoints(int n)
{
    if (n < 0)
        n = 0;
    // Only the count drops and the memory stays allocated: with 3 points, n = 5 keeps 3 and n = -1
    // keeps none.
    if (n < iNbPickPoint)
        iNbPickPoint = n;
}

void Interactive_FreePoints(void)
{
    if (pPickPoint)
        ALLOCPTR(&pPickPoint, 0, 0);
    pPickPoint = nullptr;
    iNbPickPoint = 0;
}

void ToolState_ReprojectPoints(const RECT* rect)
{
    if (!bToolRunning || !rect)
        return;
    for (int i = 0; i < iNbPickPoint; ++i) {
        // The projection works on a Node, so a temporary carries the coordinates and only its
        // screen position is copied back.
        Node n{};
        n.x = pPickPoint[i].x;
        n.y = pPickPoint[i].y;
        n.z = pPickPoint[i].z;
        Model_GetScreenCoord(&n, nullptr, rect);
        pPickPoint[i].sx = n.sx;
        pPickPoint[i].sy = n.sy;
    }
}

int Draw_ToolMovesSelection(int pickFlags, int) { return (pickFlags & (0x8 | 0x200 | 0x400 | 0x800)) ? 1 : 0; }

void Draw_PushPoint(const ClickPoint* point)
{
    if (!point)
        return;
    const ClickPoint copy = *point;  // the point may be a slot of the history itself
    // Slots 0 to 3 move to 1 to 4 and the oldest is lost; the ranges overlap, hence memmove.
    std::memmove(&pickHistory[1], &pickHistory[0], 4 * sizeof(ClickPoint));
    pickHistory[0] = copy;
}

Layer* ClickPoint_NodeLayer(const ClickPoint* point)
{
    return point && Model_IsValidNodeIndex(point->pLayer, point->iNode) ? point->pLayer : nullptr;
}

// The caller must pass a valid layer and index, as neither is checked here.
void ClickPoint_FromNode(ClickPoint* out, Layer* layer, int n)
{
    const Node& node = layer->pNode[n];
    *out = ClickPoint{};
    out->x = node.x;
    out->y = node.y;
    out->z = node.z;
    out->sx = node.sx;
    out->sy = node.sy;
    out->iNode = n;
    out->pLayer = layer;
    out->pLayerIfCurrent = layer == pLayerCur ? layer : nullptr;
    out->iHitKind = HIT_NODE;
}

int Draw_PushNodePoint(Layer* layer, int n)
{
    if (!layer)
        return 0;
    // With 10 nodes, -1 becomes 9 and -10 becomes 0, while -11 becomes -1 and is refused below.
    if (n < 0)
        n += layer->iNbNode;
    if (n < 0 || n >= layer->iNbNode)
        return 0;
    ClickPoint p;
    ClickPoint_FromNode(&p, layer, n);
    Draw_PushPoint(&p);
    return 1;
}
