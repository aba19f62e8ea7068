// Small services of the engine's stages: the dominant axis of a normal, the box
// cost, byte bit sets, and the diagnostic drawing that lets the user watch
// open edges, cut lines and faulty facets appear on the drawing window. The
// drawing goes through a sink, so that tests can see what would be drawn.
#include <cmath>
#include <initializer_list>

#include "booleen/booleen.h"
#include "booleen/engine.h"

// ---- axes ---------------------------------------------------------------------------------

int Bool_DominantAxis(const double n[3])
{
    // A tie goes to the lower axis: (1, 1, 0) gives 0 and (0, -2, 2) gives 1. A zero normal gives
    // 0.
    const double ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
    if (ax >= ay && ax >= az)
        return 0;
    return ay >= az ? 1 : 2;
}

// The three come out in cyclic order, so u, v, w keep the handedness of x, y, z: k = 1 gives u =
// 2, v = 0, w = 1.
void Bool_OtherAxes(int k, int* u, int* v, int* w)
{
    *w = k;
    *u = (k + 1) % 3;
    *v = (k + 2) % 3;
}

double Bool_BoxVolume(const float min[3], const float max[3])
{
    // Widened to double before the subtraction, so the differences are not rounded to float. A box
    // of 2 x 3 x 4 costs 2400, and one that is flat along an axis costs 0.
    return (double(max[0]) - min[0]) * (double(max[1]) - min[1]) * (double(max[2]) - min[2]) * 100.0;
}

// ---- bit sets ----------------------------------------------------------------------------------

int BitSet_Test(const uint8_t* set, int i) { return (set[i >> 3] >> (i & 7)) & 1; }
// Bit i lives in byte i / 8: i = 10 sets bit 2 of byte 1. The length is not known here, so the
// caller's array must reach byte i >> 3.
void BitSet_Set(uint8_t* set, int i) { set[i >> 3] = static_cast<uint8_t>(set[i >> 3] | (1u << (i & 7))); }
void BitSet_Clear(uint8_t* set, int i) { set[i >> 3] = static_cast<uint8_t>(set[i >> 3] & ~(1u << (i & 7))); }

// ---- diagnostic drawing ----------------------------------------------------------------------------

HDC hBoolDC = nullptr;
HPEN hBoolOldPen = nullptr;
HPEN hPenBlack = nullptr, hPenDot = nullptr, hPenGrey = nullptr, hPenWhite = nullptr, hPenGreen = nullptr;

namespace {

// The pen the drawing window's context holds, as a BOOL_PEN_* value.
int iCurrentPen = BOOL_PEN_BLACK;

// The default also takes BOOL_PEN_BLACK. The handles are null outside BoolDebug_OpenPens and
// BoolDebug_ClosePens, so the result can be null.
HPEN PenOf(int pen)
{
    switch (pen) {
    case BOOL_PEN_DOT: return hPenDot;
    case BOOL_PEN_GREY: return hPenGrey;
    case BOOL_PEN_WHITE: return hPenWhite;
    case BOOL_PEN_GREEN: return hPenGreen;
    default: return hPenBlack;
    }
}

void ScreenPoint(const float p[3], int* sx, int* sy)
{
    Node n = {};
    n.x = p[0];
    n.y = p[1];
    n.z = p[2];
    Model_GetScreenCoord(&n, nullptr, &rectDrawWin);
    *sx = static_cast<int>(std::lround(n.sx));
    *sy = static_cast<int>(std::lround(n.sy));
}

void WindowLine(int pen, const float p[3], const float q[3])
{
    // There is no context before BoolDebug_OpenPens or after BoolDebug_ClosePens; lines asked for
    // then are dropped.
    if (!hBoolDC)
        return;
    HPEN h = PenOf(pen);
    if (h)
        SelectObject(hBoolDC, h);
    int x1, y1, x2, y2;
    ScreenPoint(p, &x1, &y1);
    ScreenPoint(q, &x2, &y2);
    MoveToEx(hBoolDC, x1, y1, nullptr);
    LineTo(hBoolDC, x2, y2);
}

const BoolDrawSink kWindowSink = {WindowLine};
const BoolDrawSink* pSink = &kWindowSink;

// Hands back the caller's buffer so that the call can stand inside an argument list; two points in
// one call need two buffers.
const float* NodePoint(int node, float out[3])
{
    const BoolNode& n = pBoolNode[node];
    out[0] = n.x;
    out[1] = n.y;
    out[2] = n.z;
    return out;
}

}  // namespace

// The pointer is kept, not the sink's contents, so the sink must outlive its use. Null brings the
// window drawing back.
extern "C" void BoolDebug_SetSink(const BoolDrawSink* sink) { pSink = sink ? sink : &kWindowSink; }

void BoolDebug_OpenPens(void)
{
    hBoolDC = GetDC(hwndDraw);
    hPenBlack = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    hPenDot = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    hPenGrey = CreatePen(PS_SOLID, 1, RGB(0xC0, 0xC0, 0xC0));
    hPenWhite = CreatePen(PS_SOLID, 1, RGB(0xFF, 0xFF, 0xFF));
    hPenGreen = CreatePen(PS_SOLID, 1, RGB(0, 0xFF, 0));
    // SelectObject returns the pen the context held before, which BoolDebug_ClosePens has to put
    // back.
    hBoolOldPen = hBoolDC ? static_cast<HPEN>(SelectObject(hBoolDC, hPenBlack)) : nullptr;
    iCurrentPen = BOOL_PEN_BLACK;
}

void BoolDebug_ClosePens(void)
{
    // A pen must not be deleted while a context holds it, so the old pen goes back before the
    // loop.
    if (hBoolDC && hBoolOldPen)
        SelectObject(hBoolDC, hBoolOldPen);
    for (HPEN* pen : {&hPenBlack, &hPenDot, &hPenGrey, &hPenWhite, &hPenGreen}) {
        if (*pen)
            DeleteObject(*pen);
        *pen = nullptr;
    }
    if (hBoolDC)
        ReleaseDC(hwndDraw, hBoolDC);
    hBoolDC = nullptr;
    hBoolOldPen = nullptr;
}

// Only notes the pen; the sink gets it with each line, and WindowLine selects it then.
void BoolDebug_SelectPen(int pen) { iCurrentPen = pen; }

void BoolDebug_LinePoints(const float p[3], const float q[3])
{
    if (pSink->line)
        pSink->line(iCurrentPen, p, q);
}

void BoolDebug_Line(int p, int q)
{
    float a[3], b[3];
    BoolDebug_LinePoints(NodePoint(p, a), NodePoint(q, b));
}

void BoolDebug_DrawEdge(int edge)
{
    const BoolEdge& e = pBoolEdge[edge];
    BoolDebug_Line(e.nodeLow, e.nodeHigh);
}

void BoolDebug_DrawEdgeDotted(int edge)
{
    BoolDebug_SelectPen(BOOL_PEN_DOT);
    BoolDebug_DrawEdge(edge);
}

void BoolDebug_DrawFacet(int facet)
{
    const BoolFacet* f = BoolFacet_Get(facet);
    for (int i = 0; i < f->nEdge; i++)
        if (f->edge[i] > 0)
            BoolDebug_DrawEdge(f->edge[i]);
}

void BoolDebug_DrawFacetChain(int facet)
{
    // A chain is finite: it is threaded through the facets' own links.
    for (int guard = 0; facet > 0 && guard <= iNbBoolFacet; guard++) {
        BoolDebug_DrawFacet(facet);
        // The next facet of the chain is in self; a link of zero or less ends the walk.
        facet = BoolFacet_Get(facet)->self;
    }
}

void BoolDebug_ShowFacet(int facet, int n)
{
    BoolDebug_SelectPen(BOOL_PEN_DOT);
    // n = 3 draws the facet six times, and n = 0 not at all. The dotted pen stays chosen
    // afterwards.
    for (int i = 0; i < 2 * n; i++)
        BoolDebug_DrawFacet(facet);
}
