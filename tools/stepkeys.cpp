// Next and previous keys (Space, Shift+Space) of the step that waits for a
// point: each handler changes the tool's input or a setting in place and
// redraws the rubber-band feedback, so alternatives show without a click.
#include <climits>
#include <cstdio>

#include "model/objselect.h"
#include "sdk/statusbar.h"
#include "sdk/velmora_model.h"

#include "views/pick.h"
#include "views/xor.h"

#include "tools/segtools.h"
#include "tools/splinesettings.h"

namespace {

// Key handlers that alter the first picked points or a curve setting while a tool is waiting.
// Where the feedback is refreshed, EraseFeedback comes before the change and DrawFeedback after
// it, so the old figure is removed with the values it was drawn from; keep that order. The
// handlers share the pick list and the settings globals with the tools, and return 1 even when
// there was nothing to change.
void EraseFeedback() { Draw_XorToolFeedback(nullptr, 1, -1, -1); }

void DrawFeedback() { Draw_XorToolFeedback(nullptr, 0, -1, -1); }

// Values shown stay in part 2 until the node count is written again.
void ShowValue(const char* text) { Draw_StatusText(STATUS_NODES, text); }

// Rebuilds the oldest picked point from a node. Without a picked point, a layer or a valid node
// index, the pick list stays as it is.
void SetFirstPoint(Layer* layer, int node)
{
    if (iNbPickPoint < 1 || !layer || node < 0 || node >= layer->iNbNode)
        return;
    ClickPoint p;
    ClickPoint_FromNode(&p, layer, node);
    pPickPoint[0] = p;
}

// A selected node.
struct Entry {
    // A null layer means that no entry was found.
    Layer* layer;
    int node;
};

}  // namespace

int Interactive_KeySwapFirstPoints(const Script*, int)
{
    if (iNbPickPoint < 2)
        return 1;
    EraseFeedback();
    const ClickPoint t = pPickPoint[0];
    pPickPoint[0] = pPickPoint[1];
    pPickPoint[1] = t;
    DrawFeedback();
    return 1;
}

// Moves the first point to another candidate: a joint of the selected object when joint matching
// is on, otherwise the next or previous selected node over all layers.
int Interactive_KeyCycleNode(const Script*, int command)
{
    if (iNbPickPoint < 1)
        return 1;
    int slot = -1, index = -1;
    // The slot is checked against the layer range before it indexes pLayer, and at least one joint
    // must exist for the indices chosen below to be valid.
    if (sMatchSystem.bMatchJoint == 1 && Object_ObjectFlagBySelection(1, &slot, &index, OBJMARK_GENERAL) == 1 &&
        slot >= iFirstLayer && slot <= iLastLayer && pLayer[slot]->pObject[index].iNbLiaison > 0) {
        // Here Draw_CycleJoint makes the choice, and the picked point is not touched in this
        // handler.
        if (iAnchorMatch == 1) {
            Draw_CycleJoint(command);
            return 1;
        }
        Layer* layer = pLayer[slot];
        const Object& o = layer->pObject[index];
        const int grabbed = pPickPoint[0].iNode;
        int chosen;
        if (command == CMD_TOOL_NEXT) {
            // Several joints may start at the same node, so the step goes past the last match.
            // With start nodes 7, 7, 9 and node 7 grabbed, the last match is 1 and joint 2 is
            // chosen; no match, or a match at the end, gives joint 0.
            int lastMatch = -1;
            for (int j = 0; j < o.iNbLiaison; ++j)
                if (o.pLiaison[j].iNode[0] == grabbed)
                    lastMatch = j;
            chosen = lastMatch >= 0 && lastMatch + 1 < o.iNbLiaison ? lastMatch + 1 : 0;
        } else {
            int firstFromEnd = -1;
            for (int j = o.iNbLiaison - 1; j >= 0 && firstFromEnd < 0; --j)
                if (o.pLiaison[j].iNode[0] == grabbed)
                    firstFromEnd = j;
            chosen = firstFromEnd > 0 ? firstFromEnd - 1 : o.iNbLiaison - 1;
        }
        EraseFeedback();
        SetFirstPoint(layer, o.pLiaison[chosen].iNode[0]);
        DrawFeedback();
        return 1;
    }
    Entry found{nullptr, -1}, firstEntry{nullptr, -1}, previous{nullptr, -1};
    bool seen = false, done = false;
    // Entries are ordered by layer, then by place in the selection. If layer 2 selects 4 and 8 and
    // layer 5 selects 1, next goes from 8 to node 1 of layer 5.
    for (int i = iFirstLayer; i <= iLastLayer && !done; ++i) {
        Layer* layer = pLayer[i];
        for (int s = 0; layer && s < layer->iNbSelection && !done; ++s) {
            const Entry e{layer, layer->pSelection[s]};
            if (!firstEntry.layer)
                firstEntry = e;
            const bool isPoint = pPickPoint[0].pLayer == layer && pPickPoint[0].iNode == e.node;
            if (command == CMD_TOOL_NEXT) {
                if (seen) {
                    found = e;
                    done = true;
                } else if (isPoint) {
                    seen = true;
                }
            } else if (isPoint) {
                found = previous;
                done = true;
            }
            previous = e;
        }
    }
    // Nothing found means that the point was at the end of the walk or is not selected; next then
    // wraps to the first entry.
    if (!found.layer) {
        if (command == CMD_TOOL_NEXT) {
            found = firstEntry;
        } else {
            // Past the front: the last selected node of the last layer with a selection.
            for (int i = iLastLayer; i >= iFirstLayer && !found.layer; --i) {
                Layer* layer = pLayer[i];
                if (layer && layer->iNbSelection > 0)
                    found = Entry{layer, layer->pSelection[layer->iNbSelection - 1]};
            }
        }
    }
    // With no selection at all, leave before the feedback is erased.
    if (!found.layer)
        return 1;
    EraseFeedback();
    SetFirstPoint(found.layer, found.node);
    DrawFeedback();
    return 1;
}

int Interactive_KeyCircleSegments(const Script*, int command)
{
    EraseFeedback();
    if (command == CMD_TOOL_NEXT) {
        // The keys stop at 3 and 9999 segments.
        if (iNbCircleSegment < 9999)
            iNbCircleSegment++;
    } else if (iNbCircleSegment > 3) {
        iNbCircleSegment--;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%2i", iNbCircleSegment);
    ShowValue(text);
    DrawFeedback();
    return 1;
}

int Interactive_KeySplineFactor(const Script*, int command)
{
    EraseFeedback();
    if (command == CMD_TOOL_NEXT) {
        flSplineDrawStep *= 1.1f;
        if (flSplineDrawStep > 1.0f)
            flSplineDrawStep = 1.0f;
    } else {
        // Never finer than the settings dialog allows: one span would
        // otherwise take more points than it can be given there.
        const float finest = 1.0f / static_cast<float>(kSplineMaxPointsPerSpan);
        // This factor is about 1 / 1.1, so next followed by previous returns to nearly the same
        // step: 0.05, 0.055, 0.05.
        flSplineDrawStep *= 0.9090909f;
        if (flSplineDrawStep < finest)
            flSplineDrawStep = finest;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", flSplineDrawStep);
    ShowValue(text);
    DrawFeedback();
    return 1;
}

int Interactive_KeySplitCount(const Script*, int command)
{
    if (command == CMD_TOOL_NEXT) {
        // The test keeps the increment from overflowing; downwards the key stops at 2, the
        // dialog's own minimum.
        if (iPolySplitNbSegment < INT_MAX)
            iPolySplitNbSegment++;
    } else if (iPolySplitNbSegment > 2)
        iPolySplitNbSegment--;
    char text[16];
    std::snprintf(text, sizeof text, "%.3i", iPolySplitNbSegment);
    ShowValue(text);
    return 1;
}
