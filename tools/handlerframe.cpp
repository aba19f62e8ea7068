// The handlers' common frame; see handlerframe.h.
#include "tools/handlerframe.h"

#include "skarnel/skarnel.h"

#include "model/extrema.h"
#include "model/layer.h"
#include "model/modelview.h"
#include "model/node.h"
#include "model/selection.h"
#include "model/undo.h"
#include "model/vector.h"
#include "sdk/velmora_model.h"

#include "views/draw.h"
#include "views/linestyle.h"
#include "views/selectiondraw.h"

#include "tools/interactive.h"

// Brackets the drawing work of a tool handler: the constructor registers the layer for undo, takes
// the DC and lifts the selection marks, the methods add nodes and segments through that DC, and
// the destructor puts the marks and the palette back. A handler must test open() first, since a
// refusal leaves the frame without a DC.
HandlerFrame::HandlerFrame(Layer* layer) : layer_(layer), segments_(layer)
{
    if (!layer_ || Interactive_AddToUndo(layer_) == UNDO_REFUSED)
        return;
    if (hwndDraw) {
        dc_ = GetDC(hwndDraw);
        if (dc_ && hPalette) {
            oldPalette_ = SelectPalette(dc_, hPalette, TRUE);
            RealizePalette(dc_);
        }
    }
    Selection_Draw(dc_);
    open_ = true;
}

HandlerFrame::~HandlerFrame()
{
    if (open_) {
        Layer_ShowNodeCount();
        Model_CalculLayerExtrema(layer_);
        Selection_Draw(dc_);
    }
    if (dc_) {
        // The old palette goes back into the DC before the DC is released.
        if (oldPalette_)
            SelectPalette(dc_, oldPalette_, TRUE);
        ReleaseDC(hwndDraw, dc_);
    }
}

int HandlerFrame::NewNode(float x, float y, float z)
{
    if (!Node_AddInteractive(layer_, x, y, z, dc_))
        return -1;
    // The node just added is the last one in the layer, hence iNbNode - 1.
    created_.push_back(layer_->iNbNode - 1);
    return layer_->iNbNode - 1;
}

int HandlerFrame::TakeOrCreate(ClickPoint& p)
{
    if (p.pLayerIfCurrent == layer_ && Model_IsValidNodeIndex(layer_, p.iNode)) {
        int position;
        if (!Node_FindInSelection(Layer_GetIndex(layer_), p.iNode, &position) &&
            !Selection_AddNode(layer_, p.iNode, 0, 0, 1))
            return -1;
        return p.iNode;
    }
    const int k = NewNode(p.x, p.y, p.z);
    // The point is rewritten to name the new node, so a second call with it reuses that node
    // instead of making another.
    if (k >= 0) {
        p.pLayerIfCurrent = layer_;
        p.pLayer = layer_;
        p.iNode = k;
    }
    return k;
}

int HandlerFrame::Segment(int a, int b)
{
    const int s = segments_.Add(a, b, 0, dc_);
    if (s >= 0)
        Vector_DrawOne(layer_, s, dc_);
    return s;
}

void HandlerFrame::Quad(int a, int b, int c, int d)
{
    Segment(a, b);
    Segment(b, c);
    Segment(c, d);
    Segment(d, a);
}
