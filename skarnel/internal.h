// What the library's modules share: the drawing resources made at load time,
// the error box, the lists of bars and what walks them, and each family's
// start-up registration.
#pragma once

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "skarnel/skarnel.h"

namespace skarnel {

struct Resources {
    HBITMAP closeBox = nullptr;
    HBRUSH lightGray = nullptr;
    HBRUSH gray = nullptr;
    HBRUSH activeCaption = nullptr;
    HBRUSH inactiveCaption = nullptr;
    HBRUSH shadow = nullptr;
    HBRUSH gauge = nullptr;
    HBRUSH pattern = nullptr;
    HCURSOR arrow = nullptr;
    HFONT statusFont = nullptr;
    HFONT smallFont = nullptr;
    HFONT comboFont = nullptr;
    char pilotTitle[256] = {};
};
extern Resources res;

// The library's broken-invariant box: the source name as text, the line as
// caption, a warning icon, owned by the focus window. Returns 0.
int errorBox(const char* source, int line);

// The control block's lists of bar windows (toolbars, dialog bars), grown
// and shrunk through the shared allocator.
int windowListIndex(HWND const* list, int count, HWND window);
bool windowListAppend(HWND** list, int32_t* count, HWND window, const char* source);
void windowListRemove(HWND** list, int32_t* count, int index, const char* source);

// One of those lists with the record each of its bars keeps (XToolBarInfo,
// XDialogInfo: a record with an item array `items` of `itemCount` entries).
template <typename Info> struct BarList {
    HWND* XControl::*bars;
    int32_t XControl::*count;
    Info* (*record)(HWND bar);
    const char* source;  // for the error boxes
};

// Calls f(bar, record) for each bar of the list that has its record.
template <typename Info, typename F> void forEachBar(const BarList<Info>& list, F f)
{
    if (!pCtrl)
        return;
    for (int i = 0; i < pCtrl->*list.count; ++i) {
        HWND bar = (pCtrl->*list.bars)[i];
        if (Info* r = list.record(bar))
            f(bar, r);
    }
}

// Deletes the list's bars from the first, each through deleteOne, which
// takes it off the list; 0 as soon as one is refused.
template <typename Info> int deleteAllBars(const BarList<Info>& list, int (*deleteOne)(HWND bar))
{
    while (pCtrl && pCtrl->*list.count > 0)
        if (!deleteOne((pCtrl->*list.bars)[0]))
            return 0;
    return 1;
}

// The records of the list's bars into out (the count of bars when out is
// null), each with a copy of its item array that the caller owns and frees
// with Skarnel_FreePtr. A bar without its record, or an item array that
// cannot be copied, gives the box and 0: no record goes out announcing
// items it does not carry. The copies made before are left for the caller
// to free.
template <typename Info> int copyBarRecords(const BarList<Info>& list, Info* out, int line)
{
    if (!pCtrl)
        return 0;
    if (!out)
        return pCtrl->*list.count;
    for (int i = 0; i < pCtrl->*list.count; ++i) {
        const Info* r = list.record((pCtrl->*list.bars)[i]);
        if (!r)
            return errorBox(list.source, line);
        out[i] = *r;
        out[i].items = nullptr;
        if (r->itemCount > 0 && r->items) {
            constexpr int64_t kItemSize = sizeof *r->items;
            const int64_t bytes = int64_t{r->itemCount} * kItemSize;
            // A size an int cannot hold goes to the allocator as a refused one.
            if (!AllocPtr2_(&out[i].items, 0, bytes > INT_MAX ? -1 : static_cast<int>(bytes), list.source, line))
                return errorBox(list.source, line);
            std::memcpy(out[i].items, r->items, static_cast<size_t>(bytes));
        }
    }
    return 1;
}

// Where floating bars are kept: the host's free client area (less the docked
// bars and the status bar), two pixels in, with inclusive edges. Each bar has
// a place of its own in that area, taken where it was put (created, loaded,
// dragged): its distances to the nearer of the left and right edges and to
// the nearer of the top and bottom edges. Every layout puts it back there,
// so that it keeps its place relative to the main window, then shifts it,
// keeping its size, until it is inside. A bar the smaller window pushed in
// thus goes back to its place when the window grows again, rather than
// staying where it was pushed, on top of the bars around it.
class FreeArea {
  public:
    FreeArea();
    bool valid() const { return valid_; }
    // Puts the frame rectangle of `bar` (screen coordinates) at its place in
    // this area; returns whether it moved.
    bool keepInside(HWND bar, RECT* frame) const;
    // Remembers this area as the one where bars put meanwhile are placed.
    void remember() const;
    // A new host has had no layout yet, and its bars no place.
    static void forget();

  private:
    bool valid_ = false;
    RECT now_{};  // screen coordinates, inclusive
};

bool Ownerwin_RegisterClasses();
bool Dock_RegisterClass();
// The outline of a toolbar being dragged (screen coordinates).
extern VAPI_TEST RECT dragOutline;
bool StatusBar_RegisterClass();

}  // namespace skarnel

inline HINSTANCE Skarnel_ModuleHandle()
{
    return Resources_ModuleOfAddress(reinterpret_cast<const void*>(&Skarnel_Init));
}
