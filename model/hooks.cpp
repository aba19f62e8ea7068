// The hooks of model/hooks.h with their defaults: the behaviour of a program
// that has no windows, no document and no progress window.
#include "model/hooks.h"

#include "model/undo.h"

namespace {

// Supplies stand-alone answers for the hooks and the table through which the model calls them. The
// small functions do nothing or return a fixed neutral result, except DefaultButton, which works
// out its answer from the box's flags. Model_DefaultHooks gathers them in a constant table, and
// Model_Hooks hands out one writable copy of it, whose members the upper layers replace. Assigning
// the constant table to that copy undoes their changes.
HWND NoWindow(void) { return nullptr; }

const RECT* NoRect(void)
{
    // Static, because the caller keeps a pointer to it after the return.
    static const RECT empty = {0, 0, 0, 0};
    return &empty;
}

void Nothing(void) {}
const char* NoName(int) { return nullptr; }
void NoKeys(MSG*) {}
void NoSegment(Layer*, int, HDC) {}
void NoSegmentBetween(Layer*, int, int, int, int, HDC) {}
int NobodyToAsk(int, const char*, const char*, int, void*, int, float, float) { return IDCANCEL; }
const char* NoProduct(void) { return ""; }
void NoProgressOpen(HWND, int) {}
void NoProgressText(const char*) {}
void NoProgressPos(int) {}
int NeverCancelled(void) { return 0; }

void NoCotationFree(Layer*, int) {}
void NoCotationArray(Cotation**, int) {}
int NoCotationRemap(Layer*, const int*, int) { return 1; }
int NoCotationUndo(Layer*, UndoEntry* entry)
{
    // Cleared so that the entry does not keep whatever pointer it held before; entry itself must
    // not be null.
    entry->pCotation = nullptr;
    return 1;
}
int NoCotationBlocSize(Layer*, int, const int*, int) { return 0; }
int NoCotation(Layer*, int) { return 0; }
int NoCotationFrame(Layer*, int, POINT*) { return 0; }
const int32_t* NoCotationNodes(Layer*, int, int* count)
{
    // The count is zeroed along with the null result, so a loop over the nodes runs zero times.
    if (count)
        *count = 0;
    return nullptr;
}
int NoCotationSelect(Layer*, int, int, int) { return 0; }
int NoCotationDraw(HDC) { return 1; }

void NoNodeMark(Layer*, int, HDC) {}
void NoNodeMarks(const Layer*, const int*, int) {}
int AsFound(Layer*, const int32_t*, int) { return 0; }
int DefaultButton(HWND, const char*, const char*, UINT flags)
{
    // One row per MB_ type in the order of its value, from MB_OK (0) to MB_RETRYCANCEL (5); a 0
    // marks a button the box does not have.
    static const int kButtons[][3] = {
        {IDOK, 0, 0},     {IDOK, IDCANCEL, 0},   {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
        {IDYES, IDNO, 0}, {IDRETRY, IDCANCEL, 0}};
    UINT kind = flags & MB_TYPEMASK;
    // A type beyond the table is answered like MB_OK.
    if (kind >= sizeof kButtons / sizeof kButtons[0])
        kind = 0;
    // MB_DEFBUTTON1, 2 and 3 are 0, 0x100 and 0x200, so the shift gives a column: MB_YESNO |
    // MB_DEFBUTTON2 reads row 4, column 1, which is IDNO.
    UINT button = (flags & MB_DEFMASK) >> 8;
    // A default button the box lacks, such as the third of MB_YESNO, falls back to the first.
    if (button > 2 || kButtons[kind][button] == 0)
        button = 0;
    return kButtons[kind][button];
}

}  // namespace

const ModelHooks& Model_DefaultHooks(void)
{
    static const ModelHooks defaults = {
        .drawWindow = NoWindow,
        .drawRect = NoRect,
        .mainWindow = NoWindow,
        .statusBar = NoWindow,
        .stampBar = NoWindow,
        .dropDisplayList = Nothing,
        .commandName = NoName,
        .translateKeys = NoKeys,
        .productName = NoProduct,
        .drawSegment = NoSegment,
        .drawSegmentBetween = NoSegmentBetween,
        .repostCursor = Nothing,
        .removeHiddenFacets = Nothing,
        .layersRenumbered = Nothing,
        .editValue = NobodyToAsk,
        .progressOpen = NoProgressOpen,
        .progressText = NoProgressText,
        .progressPos = NoProgressPos,
        .progressCancelled = NeverCancelled,
        .progressClose = Nothing,
        .cotationFreeAll = NoCotationFree,
        .cotationFreeArray = NoCotationArray,
        .cotationRemapNodes = NoCotationRemap,
        .cotationCopyToUndo = NoCotationUndo,
        .cotationBlocSize = NoCotationBlocSize,
        .cotationIsVisible = NoCotation,
        .cotationScreenFrame = NoCotationFrame,
        .cotationNodes = NoCotationNodes,
        .cotationAddToSelection = NoCotationSelect,
        .cotationSelectNodesOfSelection = Nothing,
        .cotationSelectionToDialog = Nothing,
        .cotationDrawSelection = NoCotationDraw,
        .drawSelection = Nothing,
        .drawNodeMark = NoNodeMark,
        .invertNodeMarks = NoNodeMarks,
        .chooseRingDirection = AsFound,
        .messageBox = DefaultButton,
    };
    return defaults;
}

ModelHooks& Model_Hooks(void)
{
    // Copied from the defaults on the first call only, so later calls return the same object with
    // the members assigned since. Being local, it is ready even when called while other globals
    // are still being initialised.
    static ModelHooks hooks = Model_DefaultHooks();
    return hooks;
}
