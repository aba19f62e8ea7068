// The Boolean plug-in's face towards the host: its three records handed out
// by MainEntryPoint, the three operations the host calls (Boolean operation,
// measures, orient/check/clean), the dialog of a Boolean operation, and the
// driver that runs the engine's stages in order.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sdk/plugin_entry.h"

#include "booleen/booleen.h"
#include "booleen/engine.h"
#include "booleen/orient.h"

namespace {

// Each exported operation turns layer and object indices from the host into temporary BoolObjects,
// hands them to the engine through globals such as iBoolAction, and reads the outcome back from
// iBoolResult and pBoolResult. MainEntryPoint announces these exports by name. Booleen_Do adds a
// dialog between conversion and computation, so its choices must be stored before Boolean_Compute
// runs. The orient operation has no operands to convert; it prepares a drawing context and pen in
// globals and runs directly on the layer.
struct Record {
    const char* entry;
    int32_t operation;
};

// The entry strings must match the exported function names below, since nothing else in the table
// ties a record to its function.
constexpr Record kRecords[] = {
    {"Booleen_OrientMat", PLUGIN_OP_ORIENT},
    {"Booleen_Contenance", PLUGIN_OP_MEASURE},
    {"Booleen_Do", PLUGIN_OP_BOOLEAN},
};
// Must equal the length of kRecords: it bounds the copy loop and answers the host's size query.
constexpr int kRecordCount = 3;

enum {
    DLG_BOOLEAN = 103,
    IDC_OPEN_A = 1000,
    IDC_OPEN_B = 1001,
    IDC_DEST_LAYER = 1002,
    IDC_NAME_A = 1003,
    IDC_NAME_B = 1004,
    IDC_OPTIMISE = 1005,
};

// Filled by CopyName before the dialog opens and read when it initialises.
char szBoolNameA[40];
char szBoolNameB[40];
// Keeps its value between operations, so the dialog proposes the previous choice again.
int bBoolOptimise = 1;
int iBoolDestLayer = 0;

// BoolOp (command - 492) to the engine's action.
constexpr int kActionOfOp[7] = {BOOL_UNION,        BOOL_INTERSECTION, BOOL_A_MINUS_B,     BOOL_ENVELOPE,
                                BOOL_INV_ENVELOPE, BOOL_PROFILE,      BOOL_SYM_DIFFERENCE};

// Looks at iBoolResult alone; a warning in iBoolWarning does not count as a failure.
bool Failed() { return iBoolResult != BOOL_OK; }

void InternalErrorBox(const char* caption) { MessageBox(GetFocus(), "Boolean_ObjectToBoolObject", caption, MB_OK); }

// Clearing the pointer makes a second call harmless, so every exit path may free without tracking
// what is still held.
void FreeObject(BoolObject** object)
{
    if (*object)
        AllocPtr2_(object, 0, 0, __FILE__, __LINE__);
    *object = nullptr;
}

// Converts an object; on failure shows the internal-error box unless the
// conversion already told the user why (an operand past the engine's limits).
bool Convert(int layer, int object, BoolObject** out, const char* caption)
{
    // Cleared first, or a code left by an earlier operation would look like a reason already shown
    // and suppress the box.
    iBoolResult = BOOL_OK;
    if (Boolean_ObjectToBoolObject(layer, object, out))
        return true;
    if (!Failed())
        InternalErrorBox(caption);
    return false;
}

void CopyName(char* to, int layer, int object)
{
    // Zeroing all 40 bytes and copying at most 39 keeps the name terminated: a name of 50
    // characters is cut to 39.
    std::memset(to, 0, 40);
    const char* name = pLayer[layer]->pObject[object].szName;
    std::memcpy(to, name, strnlen(name, 39));
}

}  // namespace

// ---- the records -------------------------------------------------------------------------

extern "C" VAPI int MainEntryPoint(unsigned char* records, int count)
{
    // A library that could not read its own version block offers nothing.
    if (!PlugIn_EnsureAttached())
        return 0;
    // A null buffer is the host asking how many records to make room for.
    if (!records)
        return kRecordCount;
    // Clamps to the table: 2 gives 2, 5 gives 3 and a negative count gives 0.
    const int copied = count < kRecordCount ? (count > 0 ? count : 0) : kRecordCount;
    for (int i = 0; i < copied; i++)
        PluginRecord_Store(records + i * PLUGIN_RECORD_SIZE, kRecords[i].entry, "", "", kRecords[i].operation);
    return copied;
}

// ---- dialog 103 ------------------------------------------------------------------------------------

static INT_PTR CALLBACK BoolDialog_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        EnumChildWindows(dialog, CommonDialog_SubClassControl, SUBCLASS_EDIT);
        iBoolDestLayer = Layer_FindNewNum(-1);
        SetDlgItemInt(dialog, IDC_DEST_LAYER, UINT(iBoolDestLayer), TRUE);
        // The boxes start from the openness Booleen_Do measured on the operands just before
        // opening the dialog.
        CheckDlgButton(dialog, IDC_OPEN_A, bOuvertA ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, IDC_OPEN_B, bOuvertB ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, IDC_OPTIMISE, bBoolOptimise ? BST_CHECKED : BST_UNCHECKED);
        SetDlgItemText(dialog, IDC_NAME_A, szBoolNameA);
        SetDlgItemText(dialog, IDC_NAME_B, szBoolNameB);
        SetFocus(GetDlgItem(dialog, IDC_DEST_LAYER));
        // FALSE tells Windows to leave the focus where SetFocus just put it; TRUE would let it
        // choose the default control.
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK && HIWORD(wParam) == 0) {
            // What the user leaves ticked replaces the measured openness.
            bOuvertA = IsDlgButtonChecked(dialog, IDC_OPEN_A) == BST_CHECKED;
            bOuvertB = IsDlgButtonChecked(dialog, IDC_OPEN_B) == BST_CHECKED;
            bBoolOptimise = IsDlgButtonChecked(dialog, IDC_OPTIMISE) == BST_CHECKED;
            char text[51] = "";
            GetDlgItemText(dialog, IDC_DEST_LAYER, text, sizeof text);
            // Text that does not start with a number gives layer 0.
            iBoolDestLayer = std::atoi(text);
            Layer* existing = Layer_GetPtr(iBoolDestLayer);
            // A locked destination keeps the dialog open for another number; a layer that does not
            // exist yet is accepted.
            if (existing && Layer_IsLocked(existing) == 1) {
                SetFocus(GetDlgItem(dialog, IDC_DEST_LAYER));
                MessageBeep(0);
                return TRUE;
            }
            // Booleen_Do goes on only with 1; 2 marks a cancel.
            EndDialog(dialog, 1);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 2);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

static int BoolDialog_Open(void)
{
    PlugIn_EnsureAttached();
    return CommonDialog_DialogBox(hModuleLib, hModuleLib, DLG_BOOLEAN, hwndMain, BoolDialog_Proc);
}

// ---- the exports ---------------------------------------------------------------------------------

extern "C" VAPI int Booleen_Do(int op, int layerA, int objectA, int layerB, int objectB, int command)
{
    BoolObject *a = nullptr, *b = nullptr;
    bOuvertA = bOuvertB = 0;
    if (!Convert(layerA, objectA, &a, "Erreur interne 1"))
        return 0;
    CopyName(szBoolNameA, layerA, objectA);
    // The conversion used for this test is thrown away and made again, so whatever Boolean_IsOpen
    // does to its operand cannot reach the computation.
    const int openA = Boolean_IsOpen(a);
    FreeObject(&a);
    if (!Convert(layerA, objectA, &a, "Erreur interne 2"))
        return 0;
    if (!Convert(layerB, objectB, &b, "Erreur interne 3")) {
        FreeObject(&a);
        return 0;
    }
    CopyName(szBoolNameB, layerB, objectB);
    const int openB = Boolean_IsOpen(b);
    FreeObject(&b);
    if (!Convert(layerB, objectB, &b, "Erreur interne 4")) {
        FreeObject(&a);
        return 0;
    }
    // Stored after the last conversion and before the dialog, which displays both flags.
    bOuvertA = openA;
    bOuvertB = openB;
    if (BoolDialog_Open() != 1) {
        FreeObject(&a);
        FreeObject(&b);
        return 0;
    }
    WaitCursor(1);
    // For example, command 494 arrives as op 2 and selects BOOL_A_MINUS_B.
    if (op >= 0 && op <= 6)
        iBoolAction = kActionOfOp[op];
    // The outcome stays in globals, so the operands can be freed before it is examined.
    Boolean_Compute(a, b);
    FreeObject(&a);
    FreeObject(&b);
    int done = 0;
    if (iBoolResult == BOOL_OK) {
        // Read before the result is turned into a host object, so later calls cannot disturb the
        // warning.
        const int dropped = iBoolWarning == BOOL_ERR_FOUR_EDGES;
        Boolean_BoolObjectToObject(iBoolDestLayer, pBoolResult, command);
        // The facet merge below works on the selection, which must therefore hold facets and not
        // just nodes.
        Facet_CreateSelectionWithNodeSelection();
        if (bBoolOptimise)
            FacetMerge_MergeFacetsOfSelection(1, 0, 1e-7, 0);
        WaitCursor(0);
        if (dropped)
            Bool_WarningBox();
        done = 1;
    } else {
        WaitCursor(0);
        Bool_ErrorBox();
    }
    // Bool_End empties a bad result but keeps its block, so it is released here after success and
    // failure alike.
    FreeObject(&pBoolResult);
    return done;
}

extern "C" VAPI int Booleen_Contenance(int layer, int object, float* volume, float* cubeSide, float* centre)
{
    BoolObject* o = nullptr;
    if (!Convert(layer, object, &o, "Erreur interne"))
        return 0;
    WaitCursor(1);
    iBoolAction = BOOL_MEASURE;
    // Measuring takes a single operand; the second is null.
    Boolean_Compute(o, nullptr);
    WaitCursor(0);
    FreeObject(&o);
    // On failure the function returns before writing through the caller's output pointers.
    if (iBoolResult != BOOL_OK) {
        Bool_ErrorBox();
        return 0;
    }
    *volume = static_cast<float>(flBoolVolume);
    *cubeSide = static_cast<float>(flBoolCubeSide);
    for (int k = 0; k < 3; k++)
        centre[k] = flBoolCentre[k];
    return 1;
}

extern "C" VAPI void Booleen_OrientMat(int layer, int check, int clean, int command)
{
    WaitCursor(1);
    hBoolDC = GetDC(hwndDraw);
    hPenBlack = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
    // The previous pen is remembered because a pen must be deselected before it can be deleted.
    hBoolOldPen = hBoolDC ? static_cast<HPEN>(SelectObject(hBoolDC, hPenBlack)) : nullptr;
    BoolOrient_SetCommand(command);
    BoolOrient_Run(layer, check, clean);
    // Order matters: restore the old pen, delete ours, then release the context.
    if (hBoolDC && hBoolOldPen)
        SelectObject(hBoolDC, hBoolOldPen);
    DeleteObject(hPenBlack);
    hPenBlack = nullptr;
    if (hBoolDC)
        ReleaseDC(hwndDraw, hBoolDC);
    hBoolDC = nullptr;
    hBoolOldPen = nullptr;
    WaitCursor(0);
}
