// Library entries and their insertion; see objlib.h.
#include "tools/objlib.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "model/alloc.h"
#include "model/bloc.h"
#include "model/extrema.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/modelview.h"
#include "model/object.h"
#include "model/objselect.h"
#include "model/selection.h"
#include "model/toolstate.h"
#include "model/undo.h"
#include "model/utils.h"
#include "sdk/commandids.h"

#include "views/draw.h"
#include "views/grid.h"
#include "views/paint.h"
#include "views/pov.h"
#include "views/render/opengl.h"
#include "views/selectiondraw.h"

// Turns a selection into a library entry, and renames, previews and inserts such entries; the
// geometry travels as a Bloc held in memory. Building, renaming and previewing read the Bloc into
// a working layer while the user's layers are put aside, so these steps never edit the user's
// model. Insertion instead reads the loaded entry straight into the current layer, after
// registering an undo. The scale, rotation, unit and placement settings defined here apply to
// insertion alone.
int iLibSelectedOffset = 0;
int bLibConvertUnits = 1;
int bLibOnSelection = 0;
float flLibScale[3] = {1.0f, 1.0f, 1.0f};
float flLibRotation[3] = {0.0f, 0.0f, 0.0f};
int iLibPreviewDelay = 500;

namespace {

constexpr int kWorkingSlot = 2;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kPreviewSmoothAngle = 1.3089969f;  // 75 degrees

// The working layer as the whole layer range, while the user's are put aside.
class WorkingContext {
  public:
    // The user's context has to be swapped out before the layer range is narrowed, or the narrowed
    // range would be what is put aside.
    WorkingContext()
    {
        SwapModelContext(0);
        iFirstLayer = iLastLayer = kWorkingSlot;
    }
    ~WorkingContext()
    {
        // The working layer is disposed of before the swap, while pLayer still refers to the
        // working context.
        if (Layer* w = Working())
            Layer_HandleDispose(w);
        SwapModelContext(1);
    }
    // A copy would run the destructor twice and swap the contexts back twice.
    WorkingContext(const WorkingContext&) = delete;
    WorkingContext& operator=(const WorkingContext&) = delete;
    static Layer* Working() { return pLayer ? pLayer[kWorkingSlot] : nullptr; }
};

// The layer number goes into the upper 16 bits: number 3 gives 0x30000, combined with
// BLOC_MAP_ALL.
BlocLayerMap MapTo(const Layer* layer) { return BlocLayerMap(uint32_t(layer->iNum) << 16 | BLOC_MAP_ALL); }

// A plain read of a memory Bloc into the working layer.
bool ReadIntoWorking(void* bloc)
{
    Layer* w = WorkingContext::Working();
    if (!w || !bloc)
        return false;
    BlocSource source;
    BlocSource_Init(&source);
    source.pMemory = bloc;
    const BlocLayerMap map = MapTo(w);
    // Reading does not take the Bloc over: the caller still owns it and frees it when needed.
    return Model_BlocToLayer(&source, &map, 1) == 1;
}

// The working layer whole as a new memory Bloc into the entry.
bool StoreWorking(LibraryEntry* entry)
{
    Layer* w = WorkingContext::Working();
    // Marks choose the layers that are written, so all others are cleared first and the working
    // layer alone is marked for the call.
    for (int s = 0; pLayer && s <= iLastLayer; s++)
        if (pLayer[s])
            pLayer[s]->uFlags &= ~uint32_t(LAYER_BLOC_MARK);
    w->uFlags |= LAYER_BLOC_MARK;
    void* bloc = nullptr;
    const int size = Model_LayerToBloc(&bloc, 0, INVALID_HANDLE_VALUE, nullptr, 0);
    w->uFlags &= ~uint32_t(LAYER_BLOC_MARK);
    if (size <= 0 || !bloc)
        return false;
    // The entry takes over the new Bloc, and its previous pointer is overwritten without being
    // freed. Callers must have released the old Bloc first. A failure returns earlier and leaves
    // both fields unchanged.
    entry->pBloc = bloc;
    entry->iBlocSize = size;
    return true;
}

// The objects covering every node of the working layer take the name.
int NameCoveringObjects(const char* name)
{
    Layer* w = WorkingContext::Working();
    int named = 0;
    // Covering is judged by count alone: an object with as many nodes as the layer. All such
    // objects are renamed, unlike ObjectBib_BuildEntry, which names only the first.
    for (int i = 0; i < w->iNbObject; i++)
        if (w->pObject[i].iNbNode == w->iNbNode) {
            std::snprintf(w->pObject[i].szName, sizeof w->pObject[i].szName, "%s", name);
            named++;
        }
    Object_IndexDrop(w);
    return named;
}

}  // namespace

// A name not in the list comes back unchanged, even with a '#' in it. Otherwise the number after
// the largest one in use for the same base is taken: with "Chair" and "Chair#4" present, both
// "Chair" and "Chair#4" give "Chair#5". Gaps are not filled, and the first number given is 1.
std::string ObjectBib_MakeUniqueName(const std::vector<std::string>& names, const std::string& name)
{
    const std::string base = name.substr(0, name.find('#'));
    bool taken = false;
    long largest = 0;
    for (const std::string& n : names) {
        if (n == name)
            taken = true;
        const size_t hash = n.find('#');
        // The whole part before '#' must equal the base, so "Chairs#9" does not count for "Chair".
        if (hash != std::string::npos && n.compare(0, hash, base) == 0 && hash == base.size()) {
            // Text after '#' that is no number reads as 0 and never raises the largest.
            const long k = std::strtol(n.c_str() + hash + 1, nullptr, 10);
            if (k > largest)
                largest = k;
        }
    }
    if (!taken)
        return name;
    // The base gives way to the number: cutting the number off would give the taken name back.
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "#%ld", largest + 1);
    std::string unique = base.substr(0, size_t(OBJECT_NAME_MAX) - std::strlen(suffix));
    unique += suffix;
    return unique;
}

int ObjectBib_BuildEntry(LibraryEntry* entry, const char* name)
{
    // What the entry held is freed before the reset clears its pointers.
    ObjectBib_FreeEntry(entry);
    *entry = LibraryEntry{};
    entry->iHeaderSize = LIBENTRY_HEADER_SIZE;
    std::snprintf(entry->szName, sizeof entry->szName, "%s", name);
    Pov view = pCurPov ? *pCurPov : povPers;
    view.iViewKind = iLastShow;
    // The stored view keeps no list of the user's layers, as those mean nothing beside the entry's
    // own.
    view.iNbLayer = 0;
    view.pLayerList = nullptr;
    view.iLayerMode = LAYER_MODE_ALL;
    Pov_ToStored(&view, entry->pov);
    entry->iUnitCode = iWorldUnitCode;

    // All the user's layers are marked, and the selection mode limits what is written to their
    // selected nodes. The marks are removed before the result is tested, so a failure leaves none
    // behind.
    for (int s = iFirstLayer; pLayer && s <= iLastLayer; s++)
        if (pLayer[s])
            pLayer[s]->uFlags |= LAYER_BLOC_MARK;
    void* selection = nullptr;
    const int size = Model_LayerToBloc(&selection, BLOC_MODE_SELECTION, INVALID_HANDLE_VALUE, nullptr, 0);
    for (int s = iFirstLayer; pLayer && s <= iLastLayer; s++)
        if (pLayer[s])
            pLayer[s]->uFlags &= ~uint32_t(LAYER_BLOC_MARK);
    if (size <= 0 || !selection)
        return 0;

    // Opened only now, because the selection had to be written while the user's layers were still
    // in place.
    WorkingContext context;
    const bool read = ReadIntoWorking(selection);
    Model_FreeBloc(selection);
    Layer* w = WorkingContext::Working();
    if (!read || !w || w->iNbNode == 0)
        return 0;
    // Only the first covering object keeps the name; one is made when there is none.
    bool covered = false;
    for (int i = 0; i < w->iNbObject && !covered; i++)
        if (w->pObject[i].iNbNode == w->iNbNode) {
            std::snprintf(w->pObject[i].szName, sizeof w->pObject[i].szName, "%s", name);
            covered = true;
        }
    Object_IndexDrop(w);
    if (!covered) {
        int32_t* nodes = nullptr;
        if (!ALLOCPTR(&nodes, 0, w->iNbNode * 4))
            return 0;
        // The list 0, 1, 2 and so on names each node of the layer, so the new object covers it
        // whole.
        for (int k = 0; k < w->iNbNode; k++)
            nodes[k] = k;
        Object_Add(w, name, nodes, w->iNbNode, Object_TypeFromName(name), 0);
    }
    // The result is settled before the context's destructor disposes of the working layer and
    // brings the user's back.
    return StoreWorking(entry) ? 1 : 0;
}

int ObjectBib_RenameEntry(LibraryEntry* entry, const char* name)
{
    if (!entry->pBloc)
        return 0;
    WorkingContext context;
    const bool read = ReadIntoWorking(entry->pBloc);
    if (!read)
        return 0;
    // The old Bloc goes only after it has been read, so a failed read leaves the entry as it was.
    // Clearing the fields means that a failed store leaves an entry without a Bloc, not one with a
    // dangling pointer. The entry's own szName is not changed here.
    Model_FreeBloc(entry->pBloc);
    entry->pBloc = nullptr;
    entry->iBlocSize = 0;
    NameCoveringObjects(name);
    return StoreWorking(entry) ? 1 : 0;
}

namespace {

// The OpenGL renderer draws the preview off screen: the drawing window's
// context is put aside, one is made on a bitmap of the preview's size, and
// the picture is copied into `dc`. The drawing window gets its context back.
bool PaintWithOpenGL(HDC dc, const RECT* rect)
{
    // The bitmap spans from 0 to the right and bottom edges, not just the rectangle's own size, so
    // the picture can be drawn and copied at the same coordinates as in `dc`.
    const int width = rect->right, height = rect->bottom;
    if (width <= 0 || height <= 0)
        return false;
    const bool windowHadContext = wglGetCurrentContext() != nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC memory = CreateCompatibleDC(dc);
    void* bits = nullptr;
    HBITMAP dib = memory ? CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    bool drawn = false;
    if (dib) {
        HGDIOBJ old = SelectObject(memory, dib);
        OpenGL_ReleaseContext();
        if (OpenGL_CreateContext(memory, OPENGL_KIND_BITMAP)) {
            Draw_PaintModel(nullptr, memory, rect, PAINT_FULL, rect);
            GdiFlush();
            BitBlt(dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, memory, rect->left,
                   rect->top, SRCCOPY);
            OpenGL_ReleaseContext();
            drawn = true;
        }
        // A bitmap cannot be deleted while it is selected into a device context, so the old object
        // goes back first.
        SelectObject(memory, old);
        DeleteObject(dib);
    }
    if (memory)
        DeleteDC(memory);
    // Done whether or not the drawing succeeded, but only if a context was current at the start.
    if (windowHadContext && hwndDraw) {
        HDC window = GetDC(hwndDraw);
        OpenGL_CreateContext(window, OPENGL_KIND_WINDOW);
        ReleaseDC(hwndDraw, window);
    }
    return drawn;
}

}  // namespace

int ObjectBib_RenderPreview(HDC dc, const RECT* rect)
{
    if (!bLibEntryLoaded || !sLibEntry.pBloc || !dc)
        return 0;
    Pov* const shown = pCurPov;
    const int axes = bShowAxe2D;
    const int draftingLines = sMatchSystem.bMatchEpure;
    int drawn = 0;
    bool openGL = false;
    {
        // The inner block ends the working context before the saved settings and point of view are
        // put back below.
        WorkingContext context;
        Pov_FromStored(&povPers, sLibEntry.pov);
        povPers.pLayerList = nullptr;
        povPers.iNbLayer = 0;
        pCurPov = &povPers;
        // Only view kinds 1 to 8 are accepted from the stored view; others fall back to 4.
        iLastShow = povPers.iViewKind >= 1 && povPers.iViewKind <= 8 ? povPers.iViewKind : 4;
        bGridVisible = 0;
        bShowAxe2D = 0;
        Layer* w = WorkingContext::Working();
        if (w && ReadIntoWorking(sLibEntry.pBloc)) {
            w->iScreenWidth = 1;
            w->iColor = 0;
            w->iLineType = 0;
            w->uFlags |= LAYER_SHOWN;
            Model_Calcul(0x41, rect);
            RECT inner = *rect;
            // Leaves a margin of 10 pixels on each side: a 200 by 150 preview is fitted into 180
            // by 130.
            InflateRect(&inner, -10, -10);
            Model_ZoomExtents(&inner, 0);
            sMatchSystem.bMatchEpure = 0;
            openGL = povPers.iRenderMode == RENDER_OPENGL;
            if (openGL) {
                w->flSmoothAngle = kPreviewSmoothAngle;
                drawn = PaintWithOpenGL(dc, rect);
            } else {
                Draw_PaintModel(nullptr, dc, rect, PAINT_FULL, rect);
                drawn = 1;
            }
            sMatchSystem.bMatchEpure = draftingLines;
        }
    }
    bShowAxe2D = axes;
    pCurPov = shown;
    // The lights follow the user's point of view again.
    if (openGL)
        OpenGL_SetLights();
    return drawn;
}

int ObjectBib_CapturePreview(HWND preview, LibraryEntry* entry)
{
    RECT r{};
    GetClientRect(preview, &r);
    const int width = r.right, height = r.bottom;
    if (width <= 0 || height <= 0)
        return 0;
    BITMAPINFO info{};
    BITMAPINFOHEADER& h = info.bmiHeader;
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = 16;
    h.biCompression = BI_RGB;
    // This is also the number of bytes copied from the bitmap, so it must agree with the rows of
    // the DIB, which are padded to 4 bytes: 101 pixels of 16 bits take 202 bytes and occupy 204.
    h.biSizeImage = DWORD(LibraryEntry_PictureBytes(width, height));
    HDC source = GetDC(preview);
    HDC memory = CreateCompatibleDC(source);
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    int taken = 0;
    if (dib && bits) {
        HGDIOBJ old = SelectObject(memory, dib);
        BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
        // GDI may still be holding the copy in its batch; the flush completes it before the bits
        // are read directly.
        GdiFlush();
        void* copy = nullptr;
        if (ALLOCPTR(&copy, 0, int(h.biSizeImage))) {
            std::memcpy(copy, bits, h.biSizeImage);
            // The previous picture is given up only once the new copy has its memory, so a failed
            // allocation keeps the old one.
            if (entry->pPicture)
                ALLOCPTR(&entry->pPicture, 0, 0);
            entry->pPicture = copy;
            entry->bPreview = 1;
            entry->bmiHeader = h;
            taken = 1;
        }
        SelectObject(memory, old);
    }
    if (dib)
        DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(preview, source);
    return taken;
}

int ObjectBib_InsertEntry(void)
{
    if (!bLibEntryLoaded || !sLibEntry.pBloc || !pLayerCur)
        return 0;
    BlocSource source;
    BlocSource_Init(&source);
    source.pMemory = sLibEntry.pBloc;
    source.bTransform = 1;
    source.iRefNode = 0;  // the entry's hot spot lands on the insertion point
    for (int a = 0; a < 3; a++) {
        source.flScale[a] = flLibScale[a];
        source.flAngle[a] = flLibRotation[a] * kDegreesToRadians;
    }
    // With conversion off, the world's own unit is given as the source unit, so sizes are taken as
    // they are.
    source.iUnit = bLibConvertUnits ? sLibEntry.iUnitCode : iWorldUnitCode;
    source.bSelect = 1;
    const BlocLayerMap map = MapTo(pLayerCur);
    // Registered before the model or the selection changes, so a refusal can return with both
    // intact.
    if (Undo_AddToUndo(pLayerCur->iNum, 1, CMD_LIBRARY_MANAGER, 1, UNDO_ALL, 1) == UNDO_REFUSED)
        return 0;

    bool anySelection = false;
    if (bLibOnSelection) {
        for (int s = iFirstLayer; s <= iLastLayer; s++)
            if (pLayer[s] && pLayer[s]->iNbSelection > 0)
                anySelection = true;
        // With nothing selected the option is switched off for later calls too, and one copy is
        // placed at the last click.
        if (!anySelection)
            bLibOnSelection = 0;
    }
    Selection_Draw(nullptr);
    if (anySelection) {
        // Every selection is put aside first: the copies become the new one.
        std::vector<std::vector<int32_t>> saved(size_t(iLastLayer + 1));
        for (int s = iFirstLayer; s <= iLastLayer; s++)
            if (pLayer[s])
                saved[size_t(s)].assign(pLayer[s]->pSelection, pLayer[s]->pSelection + pLayer[s]->iNbSelection);
        // Clearing comes after saving and before the first copy, as source.bSelect makes each copy
        // part of the new selection. Two selected nodes give two copies, one on each.
        Selection_Free(nullptr);
        for (int s = iFirstLayer; s <= iLastLayer; s++) {
            for (int32_t node : saved[size_t(s)]) {
                // Looked up again for each node, because the copy before it may have enlarged the
                // layer's node array and moved it.
                const Node& at = pLayer[s]->pNode[node];
                source.dX = at.x;
                source.dY = at.y;
                source.dZ = at.z;
                // A failed read or a user abort stops the series. Copies already made stay, so the
                // model is still recalculated and 1 is returned.
                if (Model_BlocToLayer(&source, &map, 1) != 1 || CheckUserAbort()) {
                    Model_Calcul(5, &rectDrawWin);
                    return 1;
                }
            }
        }
    } else {
        Selection_Free(nullptr);
        source.dX = pickHistory[0].x;
        source.dY = pickHistory[0].y;
        source.dZ = pickHistory[0].z;
        Model_BlocToLayer(&source, &map, 1);
    }
    Model_Calcul(5, &rectDrawWin);
    return 1;
}
