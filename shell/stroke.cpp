// Gestures: strokes drawn inverted as they grow, coded into eight directions
// and recognised by the edit distance between code chains. The stored
// gestures are those of the key bindings, one per command row.
#include "shell/stroke.h"

#include <cfloat>
#include <cstdlib>
#include <cstring>

#include "model/alloc.h"
#include "model/utils.h"

#include "shell/accelerator.h"
#include "shell/commandrows.h"

namespace {

// Inverting 2-pixel pen: drawing the same pieces twice leaves the window as it was.
struct InvertPen {
    HWND window;
    HDC dc;
    HPEN pen, old;
    int oldRop;
    explicit InvertPen(HWND hwnd) : window(hwnd)
    {
        dc = GetDC(window);
        pen = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
        old = dc ? static_cast<HPEN>(SelectObject(dc, pen)) : nullptr;
        oldRop = dc ? SetROP2(dc, R2_NOT) : 0;
    }
    ~InvertPen()
    {
        if (dc) {
            SetROP2(dc, oldRop);
            SelectObject(dc, old);
        }
        DeleteObject(pen);
        if (dc)
            ReleaseDC(window, dc);
    }
    void Line(POINT a, POINT b) const
    {
        if (!dc)
            return;
        MoveToEx(dc, a.x, a.y, nullptr);
        LineTo(dc, b.x, b.y);
    }
};

// Waits about ms while every pending message is handled, so the program
// stays responsive during a playback.
void WaitPumping(DWORD ms)
{
    const DWORD start = GetTickCount();
    for (;;) {
        KillTime();
        if (GetTickCount() - start >= ms)
            break;
        Sleep(10);
    }
}

// Edit distance of two code chains, the cost of a substitution being the
// plain difference of the codes; `column` holds drawnCount + 1 ints twice.
int EditDistance(const int32_t* stored, int m, const int32_t* drawn, int n, int* column)
{
    int* previous = column;
    int* current = column + n + 1;
    for (int k = 0; k <= n; ++k)
        previous[k] = k;
    for (int i = 1; i <= m; ++i) {
        current[0] = i;
        for (int k = 1; k <= n; ++k) {
            int best = previous[k - 1] + std::abs(stored[i - 1] - drawn[k - 1]);
            if (previous[k] + 1 < best)
                best = previous[k] + 1;
            if (current[k - 1] + 1 < best)
                best = current[k - 1] + 1;
            current[k] = best;
        }
        int* t = previous;
        previous = current;
        current = t;
    }
    return previous[n];
}

// The drawing window's gesture under way.
Stroke strokeGesture{};

}  // namespace

extern "C" {

void Stroke_AddPoint(HWND window, Stroke* stroke, int x, int y)
{
    const int count = stroke->count;
    if (count >= 0x7FFFFFFF / static_cast<int>(sizeof(POINT)) - 1)
        return;
    if (!ALLOCPTR(&stroke->points, count * static_cast<int>(sizeof(POINT)),
                  (count + 1) * static_cast<int>(sizeof(POINT))))
        return;
    stroke->points[count] = POINT{x, y};
    stroke->count = count + 1;
    if (stroke->count >= 2)
        InvertPen(window).Line(stroke->points[count - 1], stroke->points[count]);
}

void Stroke_Draw(HWND window, const Stroke* stroke, int animate)
{
    if (!stroke || stroke->count < 2 || !stroke->points)
        return;
    for (int i = 1; i < stroke->count; ++i) {
        // A fresh context per piece: the messages handled while waiting may
        // repaint the window.
        InvertPen(window).Line(stroke->points[i - 1], stroke->points[i]);
        if (animate == 1)
            WaitPumping(100);
    }
}

void Stroke_Free(Stroke* stroke)
{
    if (!stroke)
        return;
    if (stroke->points)
        ALLOCPTR(&stroke->points, 0, 0);
    if (stroke->codes)
        ALLOCPTR(&stroke->codes, 0, 0);
    stroke->count = 0;
}

int Stroke_DirectionCode(int dx, int dy)
{
    if (dx == 0)
        return dy > 0 ? 4 : 0;
    // Single precision, as the stored gestures were coded.
    const float slope = static_cast<float>(dy) / static_cast<float>(dx);
    if (slope > 2.414213f)
        return dx > 0 ? 4 : 0;
    if (slope > 0.414213f)
        return dx > 0 ? 3 : 7;
    if (slope > -0.414213f)
        return dx > 0 ? 2 : 6;
    return dx > 0 ? 1 : 5;
}

int Stroke_CalculDirections(Stroke* stroke)
{
    if (!stroke || stroke->count < 2 || !stroke->points)
        return 0;
    const int n = stroke->count - 1;
    if (stroke->codes)
        ALLOCPTR(&stroke->codes, 0, 0);
    if (!ALLOCPTR(&stroke->codes, 0, n * static_cast<int>(sizeof(int32_t))))
        return 0;
    for (int i = 0; i < n; ++i) {
        const int64_t dx = static_cast<int64_t>(stroke->points[i + 1].x) - stroke->points[i].x;
        const int64_t dy = static_cast<int64_t>(stroke->points[i + 1].y) - stroke->points[i].y;
        // Halving keeps both signs and the slope when a step overflows int.
        if (dx > 0x3FFFFFFF || dx < -0x3FFFFFFF || dy > 0x3FFFFFFF || dy < -0x3FFFFFFF)
            stroke->codes[i] = Stroke_DirectionCode(static_cast<int>(dx / 4), static_cast<int>(dy / 4));
        else
            stroke->codes[i] = Stroke_DirectionCode(static_cast<int>(dx), static_cast<int>(dy));
    }
    return n;
}

float Stroke_Distance(const int32_t* stored, int storedCount, const int32_t* drawn, int drawnCount)
{
    if (storedCount + drawnCount <= 0)
        return 0.0f;
    int* column = static_cast<int*>(std::malloc(sizeof(int) * 2 * (static_cast<size_t>(drawnCount) + 1)));
    if (!column)
        return FLT_MAX;
    const int d = EditDistance(stored, storedCount, drawn, drawnCount, column);
    std::free(column);
    return static_cast<float>(d) / static_cast<float>(storedCount + drawnCount);
}

int Stroke_Recognize(const Stroke* stroke)
{
    const int rows = cmdrows::count();
    if (rows <= 0 || !stroke || stroke->count < 2 || !stroke->codes)
        return -1;
    bool anyStored = false;
    for (int j = 0; j < rows && !anyStored; ++j) {
        const Stroke* s = Accelerator_GetStroke(j);
        anyStored = s && s->count >= 2 && s->codes;
    }
    if (!anyStored)
        return -1;
    const int n = stroke->count - 1;
    // One work buffer for the whole call, reused for every command.
    int* column = nullptr;
    if (!ALLOCPTR(&column, 0, static_cast<int>(sizeof(int)) * 2 * (n + 1)))
        return -1;
    float best = FLT_MAX;
    int bestRow = -1, ties = 0;
    for (int j = 0; j < rows; ++j) {
        const Stroke* s = Accelerator_GetStroke(j);
        if (!s || s->count < 2 || !s->codes)
            continue;
        const int m = s->count - 1;
        const float score =
            static_cast<float>(EditDistance(s->codes, m, stroke->codes, n, column)) / static_cast<float>(m + n);
        if (score < best) {
            best = score;
            bestRow = j;
            ties = 1;
        } else if (score == best) {
            ++ties;
        }
    }
    ALLOCPTR(&column, 0, 0);
    return ties == 1 && best < 0.4f ? bestRow : -1;
}

void Stroke_GestureAddPoint(HWND window, int x, int y) { Stroke_AddPoint(window, &strokeGesture, x, y); }

void Stroke_GestureErase(HWND window) { Stroke_Draw(window, &strokeGesture, 0); }

int Stroke_GestureRecognize(void)
{
    Stroke_CalculDirections(&strokeGesture);
    const int row = Stroke_Recognize(&strokeGesture);
    Stroke_Free(&strokeGesture);
    return row < 0 ? 0 : cmdrows::row(row)->id;
}

}  // extern "C"
