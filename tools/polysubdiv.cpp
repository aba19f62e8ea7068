// Division of a polyline (a chain of segments from a clicked node) into
// equal parts by number or by length: the division points become an
// "EQUI" object and, when asked, nodes of the polyline itself.
#include "tools/polysubdiv.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "skarnel/skarnel.h"

#include "model/alloc.h"
#include "model/extrema.h"
#include "model/layer.h"
#include "model/object.h"
#include "model/utils.h"
#include "model/vector.h"
#include "sdk/commandids.h"
#include "sdk/velmora_model.h"

#include "views/appwindow.h"
#include "views/commondialog.h"
#include "views/draw.h"
#include "views/gesture.h"
#include "views/numfield.h"

#include "tools/curvestrings.h"
#include "tools/fieldcheck.h"
#include "tools/splinesettings.h"
#include "tools/toolstrings.h"

// Cuts a chain of segments at chosen distances from its start node. PolySplit_ByCount and
// PolySplit_ByLength trace the chain for its total length, turn the request into a rising list of
// distances and pass it to Divide, which traces again, places the points and builds the objects.
// bPolySplitInsertNodes, read when Divide runs, decides whether the segments are rebuilt through
// the new points. The settings dialog stands apart: it edits variables its caller passes in and
// starts no division.
int bPolySplitInsertNodes = 1;

namespace {

enum {
    kDialog = 178,
    kRadioByCount = 300,
    kRadioByLength = 301,
    kFieldCount = 302,
    kFieldLength = 303,
    kCheckInsert = 304,
};

// A division point within this distance of a node of the polyline is that node.
constexpr double kOnNode = 0.00001;
// More parts than this are refused: a tiny length would never finish.
constexpr double kMaxParts = 1e6;

double Length(const Layer* layer, int a, int b)
{
    const Node& p = layer->pNode[a];
    const Node& q = layer->pNode[b];
    const double d[3] = {double(q.x) - p.x, double(q.y) - p.y, double(q.z) - p.z};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

void Status(const char* text)
{
    if (hwndStatus)
        SendMessage(hwndStatus, XSB_SETTEXT, STATUS_PROMPT, reinterpret_cast<LPARAM>(text));
}

void MakeObject(Layer* layer, const char* name, const std::vector<int>& nodes)
{
    // An object is a set: a closed chain lists its start node twice.
    std::vector<int32_t> set;
    // Keeps the first occurrence of each node, so the chain order survives: 4, 7, 9, 4 becomes 4,
    // 7, 9.
    for (int k : nodes)
        if (std::find(set.begin(), set.end(), k) == set.end())
            set.push_back(k);
    int32_t* list = nullptr;
    if (set.empty() || !ALLOCPTR(&list, 0, int64_t(set.size()) * 4))
        return;
    std::copy(set.begin(), set.end(), list);
    Object_Add(layer, name, list, int(set.size()), Object_TypeFromName(name), 0);
}

// Divides at the lengths from the start (increasing, the first 0).
int Divide(Layer* layer, int start, const std::vector<double>& targets, bool byLength)
{
    std::vector<int> list;
    double total = 0.0;
    if (!PolySplit_TracePolyline(layer, start, &list, &total))
        return 0;
    const int m = int(list.size()) - 1;
    const bool closed = list.back() == list.front();
    std::vector<double> cum(size_t(m) + 1, 0.0);
    // cum[i] is the distance from the start to list[i], so segment i covers cum[i] to cum[i + 1].
    for (int i = 0; i < m; ++i)
        cum[size_t(i) + 1] = cum[size_t(i)] + Length(layer, list[size_t(i)], list[size_t(i) + 1]);
    const bool insert = bPolySplitInsertNodes != 0;
    // The old segments can go now because list already holds the node order; the chain gathered
    // below is joined afresh at the end. Without insertion they stay, and the new nodes are only
    // gathered in EQUI.
    if (insert)
        for (int i = 0; i < m; ++i)
            Vector_Delete(layer, list[size_t(i)], list[size_t(i) + 1], 0);

    std::vector<int> chain{list[0]}, division{list[0]};
    int seg = 0;
    // Target 0 is the start node, already in both lists. For nodes A, B, C at 0, 4 and 10 with
    // targets 0, 5, 10, the first search passes B, adds N at 5 and stops; the second reaches C.
    // The chain becomes A, B, N, C and the division A, N, C.
    for (size_t j = 1; j < targets.size(); ++j) {
        const double d = targets[j];
        while (seg < m) {
            const double end = cum[size_t(seg) + 1];
            const int endNode = list[size_t(seg) + 1];
            if (std::fabs(end - d) < kOnNode) {
                ++seg;
                chain.push_back(endNode);
                // The end of a closed chain is the start node, already the first division point.
                // The chain still takes it, so that the closing segment is made again.
                if (!(closed && seg == m))
                    division.push_back(endNode);
                break;
            }
            if (d < end) {
                // Fraction of the way along the original segment: a target of 5 between 4 and 10
                // gives 1/6. seg does not advance here, since the next target may fall in the same
                // segment.
                const double f = (d - cum[size_t(seg)]) / (end - cum[size_t(seg)]);
                const Node& a = layer->pNode[list[size_t(seg)]];
                const Node& b = layer->pNode[endNode];
                // The coordinates are worked out before Node_Add, because a and b refer into the
                // node array, which that call may have to enlarge.
                const float x = float(a.x + f * (b.x - a.x)), y = float(a.y + f * (b.y - a.y)),
                            z = float(a.z + f * (b.z - a.z));
                if (!Node_Add(layer, x, y, z, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0))
                    return 0;
                Model_GetScreenCoord(&layer->pNode[layer->iNbNode - 1], nullptr, &rectDrawWin);
                chain.push_back(layer->iNbNode - 1);
                division.push_back(layer->iNbNode - 1);
                break;
            }
            ++seg;
            chain.push_back(endNode);
        }
    }
    // By length the chain goes on to the end of the polyline.
    if (byLength)
        for (int i = seg + 1; i <= m; ++i)
            chain.push_back(list[size_t(i)]);
    if (insert) {
        VectorReuse segments(layer);
        // An equal pair would join a node to itself.
        for (size_t i = 1; i < chain.size(); ++i)
            if (chain[i] != chain[i - 1])
                segments.Add(chain[i - 1], chain[i]);
        MakeObject(layer, LS(STR_TAG_PGN), chain);
    }
    MakeObject(layer, "EQUI", division);
    char text[300];
    std::snprintf(text, sizeof text, "%s %.5f", LS(STR_POLYSPLIT_LENGTH), total);
    Status(text);
    Layer_ShowNodeCount();
    Model_CalculLayerExtrema(layer);
    return 1;
}

// Dialog 178 on the caller's variables.
struct Fields {
    int* insert;
    int* byLength;
    int* count;
    float* length;
} fields;

INT_PTR CALLBACK Proc(HWND dialog, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_HELP: PostMessage(hwndMain, WM_COMMAND, CMD_HELP, 0); return TRUE;
    case WM_INITDIALOG:
        EnumChildWindows(dialog, CommonDialog_SubClassControl, SUBCLASS_EDIT | SUBCLASS_BUTTON);
        Edit_SetInt(dialog, kFieldCount, *fields.count);
        Edit_SetFloat(dialog, kFieldLength, *fields.length, 1, 8);
        CheckDlgButton(dialog, kCheckInsert, *fields.insert ? BST_CHECKED : BST_UNCHECKED);
        // CheckRadioButton clears the whole id range it is given, so the two radio ids must stay
        // next to each other.
        CheckRadioButton(dialog, kRadioByCount, kRadioByLength, *fields.byLength ? kRadioByLength : kRadioByCount);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            int count;
            // Returning without EndDialog keeps the dialog open for a correction. Both fields must
            // be valid whichever radio button is chosen.
            if (!Edit_GetInt(dialog, kFieldCount, &count, 2, 2147483647, 1))
                return TRUE;
            *fields.count = count;
            // A part of zero length or below has no end.
            if (!Field_GetPositiveFloat(dialog, kFieldLength, fields.length, 1, HUGE_VALF))
                return TRUE;
            *fields.insert = IsDlgButtonChecked(dialog, kCheckInsert) == BST_CHECKED;
            *fields.byLength = IsDlgButtonChecked(dialog, kRadioByLength) == BST_CHECKED;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace

int PolySplit_TracePolyline(Layer* layer, int start, std::vector<int>* list, double* length)
{
    if (!layer || !list || start < 0 || start >= layer->iNbNode)
        return 0;
    int restart = 1;
    int next = Vector_NextNeighbour(layer, start, &restart);
    if (next < 0)
        return 0;
    std::vector<int> out{start};
    double total = 0.0;
    int previous = -1, current = start;
    while (true) {
        total += Length(layer, current, next);
        out.push_back(next);
        // A closed chain through every node has iNbNode + 1 entries, the start being listed twice.
        // A longer list means the walk is circling without meeting the start, as when a tail leads
        // into a loop.
        if (next == start || int(out.size()) > layer->iNbNode + 1)
            break;
        if (!Selection_NextChainNode(layer, &previous, &current, &next) || next < 0)
            break;
    }
    // The caller's list and length are written only after this test, so a refused walk leaves them
    // as they were.
    if (int(out.size()) > layer->iNbNode + 1)
        return 0;
    *list = out;
    if (length)
        *length = total;
    return 1;
}

int PolySplit_ByCount(Layer* layer, int start, int n)
{
    std::vector<int> list;
    double total = 0.0;
    if (n < 1 || !PolySplit_TracePolyline(layer, start, &list, &total))
        return 0;
    std::vector<double> targets;
    // Both ends are included: a total of 10 in 4 parts gives 0, 2.5, 5, 7.5, 10.
    for (int j = 0; j <= n; ++j)
        targets.push_back(total * j / n);
    return Divide(layer, start, targets, false);
}

int PolySplit_ByLength(Layer* layer, int start, float length)
{
    std::vector<int> list;
    double total = 0.0;
    if (!PolySplit_TracePolyline(layer, start, &list, &total))
        return 0;
    // Written as a negated comparison so that NaN is refused as well.
    if (!(length > 0.0f) || !std::isfinite(length) || total / length > kMaxParts) {
        ErrorBeep(0, __FILE__, __LINE__);
        return 0;
    }
    // An equal length is refused too, as it would yield only the two ends.
    if (length >= total) {
        char text[300];
        std::snprintf(text, sizeof text, "%s %.3f > %.3f", LS(STR_POLYSPLIT_TOO_LONG), double(length), total);
        Status(text);
        ErrorBeep(0, __FILE__, __LINE__);
        return 0;
    }
    std::vector<double> targets;
    // The margin keeps a last point that rounding pushes just past the end: with a total of 1 and
    // length 0.1f, k = 10 gives about 1.000000015, which still counts. When the length does not
    // fit evenly the remainder stays undivided: 10 by 3 stops at 9.
    for (int k = 0; double(k) * length <= total * (1 + 1e-7); ++k)
        targets.push_back(double(k) * length);
    return Divide(layer, start, targets, true);
}

int PolySplit_EditSettings(int* insert, int* byLength, int* count, float* length)
{
    if (!insert || !byLength || !count || !length)
        return IDCANCEL;
    // Proc reaches the caller's variables through this shared structure, so it must be filled
    // before the dialog opens, and the pointers must stay valid until it closes.
    fields = Fields{insert, byLength, count, length};
    HINSTANCE module = GetModuleHandle(nullptr);
    return CommonDialog_DialogBox(module, module, kDialog, Utils_GetBoxOwner(), Proc);
}
