// The model as the executable exports it to its plug-ins: the in-memory
// records of a layer and everything it owns, the constants plug-ins pass to
// the exported functions, and those functions and globals themselves, all
// with C linkage. Plug-ins resolve the names in the executable at load time.
// The model's own headers include this one for the records and constants and
// declare the same functions again beside the rest of their module, so that a
// declaration that drifts from this one fails the build.
#pragma once

#include <stdint.h>

#include "platform/windows.h"

#include "sdk/commandids.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---- records -------------------------------------------------------------------
// On 64 bits the pointer fields make some records wider than their stored
// forms, which the model's serialisers write field by field.
struct Cotation;        // dimension element, owned by the dimensions code
struct ObjectDataBase;  // an object's field store: one opaque block

// Layer flag bits (Layer.uFlags).
enum {
    LAYER_SHOWN = 0x1,  // belongs to the displayed group; the current layer always has it
    LAYER_LOCKED_FOREVER = 0x2,
    LAYER_BLOC_MARK = 0x4,   // marked for the next Bloc write
    LAYER_TOOL_MARK = 0x8,   // registered for undo during one tool run
    LAYER_CLIP_MASK = 0x30,  // perspective clip class
    LAYER_CLIP_OUTSIDE = 0x10,
    LAYER_CLIP_CROSSING = 0x20,
    LAYER_FACETS_CHANGED = 0x80,
    LAYER_COTATIONS_STALE = 0x100,
    LAYER_LOCKED_TEMP = 0x200,
    LAYER_SEGMENTS_CHANGED = 0x180  // what every segment change ORs in
};

enum {
    LAYER_FIRST_INTERNAL_NUM = 10000,  // internal layers 10000..10004 live in slots 0..4
    LAYER_NB_INTERNAL = 5,
    LAYER_MAX_USER_NUM = 999,
    LAYER_NAME_LEN = 40
};

// A point of a layer. Exactly the 24 bytes of its stored form.
typedef struct Node {
    float x, y, z;    // model units
    float sx, sy;     // screen position of the last projection, in pixels
    uint32_t uFlags;  // NODE_HIDDEN, NODE_OUT_OF_DEPTH
} Node;

enum {
    NODE_HIDDEN = 0x1,        // hidden in the current perspective view
    NODE_OUT_OF_DEPTH = 0x2,  // outside the depth range of the view pyramid
    NODE_NONE = 0x7FFFFFFF    // "no node" in neighbour lists and renumbering tables
};

// A segment: two node indices, a < b always. Exactly the 12 bytes of its stored form.
typedef struct Vector {
    int32_t a;
    int32_t b;
    uint32_t uFlags;  // VECTOR_SELECTED, VECTOR_RAY_A, VECTOR_RAY_B
} Vector;

enum {
    VECTOR_SELECTED = 0x1,
    VECTOR_RAY_A = 0x4,  // construction ray beyond node a
    VECTOR_RAY_B = 0x8   // construction ray beyond node b
};

// A polygon face. Up to four node references are inline in iNode; with
// FACET_OWN_LIST, iNode[0] holds the count and pNodeList the references
// (owned by the facet). A reference is the node index in bits 0-29 plus the
// edge bits: every reader masks with FACET_NODE_MASK.
typedef struct Layer Layer;
typedef struct Facet {
    uint16_t uFlags;
    uint16_t uSpare;  // copied with the record, not interpreted
    int32_t iColor;   // palette index
    int32_t iSpare;
    float flNear;           // near depth in the view frame (the BSP renderer keeps the radius here)
    float flFar;            // far depth in the view frame
    int16_t sScreenBox[4];  // least x, greatest x, least y, greatest y
    float flNormal[3];      // unit normal
    float flD;              // plane constant: normal . P + d = 0
    int32_t iNode[4];       // inline references, or iNode[0] = count with FACET_OWN_LIST
    int32_t* pNodeList;     // the references of a facet with FACET_OWN_LIST, else null
    Layer* pSourceLayer;    // render work layer only: layer of the facet this fragment was cut from
    int32_t iSourceFacet;   // render work layer only: index of that facet
} Facet;

enum {
    FACET_TRANSPARENT = 0x1,
    FACET_FLAG_2 = 0x2,  // carried along by copies, not interpreted
    FACET_OWN_LIST = 0x4,
    FACET_TRIANGLE = 0x8,
    FACET_WORK_MARK = 0x10,
    FACET_FLAG_20 = 0x20,  // carried along by copies, not interpreted
    FACET_MATERIAL_MASK = 0xC0,
    FACET_MATERIAL_SHIFT = 6,
    FACET_MAX_NODES = 16384
};

#define FACET_NODE_MASK 0x3FFFFFFFu
#define FACET_EDGE_VIRTUAL 0x40000000u
#define FACET_EDGE_SHARED 0x80000000u

// A joint of an object. Exactly the 60 bytes of its stored form.
typedef struct Liaison {
    int32_t iSize;  // always 60
    char szName[44];
    int32_t iNode[3];  // node indices in the object's layer
} Liaison;

// A named subset of a layer's nodes.
typedef struct Object {
    int32_t iSize;  // always 84 (the stored size)
    char szName[40];
    int32_t iId;
    uint32_t uFlags;  // OBJECT_ROOT, OBJECT_SELECTED...
    int32_t iNbNode;
    int32_t* pNode;  // owned
    int32_t iNbChild;
    int32_t* pChild;                   // indices of direct children in the same layer; null exactly when iNbChild is 0
    int32_t iType;                     // OBJECT_TYPE_*
    struct ObjectDataBase* pDataBase;  // field database block or null
    int32_t iNbLiaison;
    Liaison* pLiaison;
} Object;

enum { OBJECT_ROOT = 0x1, OBJECT_SELECTED = 0x4, OBJECT_SELECTED_MANAGER = 0x8, OBJECT_SELECTED_LIBRARY = 0x20 };

enum {
    OBJECT_TYPE_NONE = 0,
    OBJECT_TYPE_SPN = 1,
    OBJECT_TYPE_SPC = 2,
    OBJECT_TYPE_BEZ = 3,
    OBJECT_TYPE_CAM = 4,
    OBJECT_TYPE_LIT = 5,
    OBJECT_TYPE_SPF = 6,
    OBJECT_TYPE_SCF = 7
};

// One layer. The stored form (328 bytes) is written by Layer_ToStored.
struct Layer {
    int32_t iSize;  // always 328 (the stored size)
    int32_t iNum;   // 0..999 user layers, 10000..10004 internal layers
    char szName[LAYER_NAME_LEN];

    Node* pNode;
    int32_t iNbNode;
    int32_t iMaxNode;  // capacity, used by the render work layer only; 0 when pNode is freed
    Vector* pVector;
    int32_t iNbVector;
    Facet* pFacet;
    int32_t iNbFacet;
    int32_t iMaxFacet;  // capacity, like iMaxNode
    Object* pObject;
    int32_t iNbObject;
    struct Cotation* pCotation;
    int32_t iNbCotation;

    float* pExtraPoint;  // screen points (x, y pairs) where the perspective cuts segments
    int32_t iNbExtraPoint;
    float* pCameraCache;  // camera-space node positions, 3 floats per node; dropped when nodes are added

    int32_t* pSelection;  // selected node indices
    int32_t iNbSelection;
    int32_t* pSavedSelection;  // node selection put aside for a while
    int32_t iNbSavedSelection;
    int32_t* pFacetSelection;  // selected facet indices
    int32_t iNbFacetSelection;
    int32_t* pCotationSelection;
    int32_t iNbCotationSelection;
    uint8_t reserved1[20];

    int32_t iColor;        // palette index 0..255
    int32_t iScreenWidth;  // pixels, 1..100
    int32_t iPrintWidth;   // hundredths of a millimetre, 1..10000
    int32_t iLineType;     // 0 solid, t >= 1 the line style t - 1
    int32_t iPenNumber;    // 0..100

    float flMax[3];  // world box
    float flMin[3];
    float flSize[3];
    float flCenter[3];
    float flCamMax[3];  // camera-space box
    float flCamMin[3];
    int32_t iScreenBox[4];  // least x, greatest x, least y, greatest y; [0] = INT_MAX: no box

    uint32_t uFlags;     // LAYER_* bits
    int32_t iClipState;  // 0 not drawn, 1 crossing or no box, 2 wholly inside
    int32_t iTileX;      // tile position in the layer window
    int32_t iTileY;
    int32_t* pNodeMark;  // per-node work marks of curve and selection operations
    uint8_t reserved2[8];
    float flSmoothAngle;  // radians
    uint8_t reserved3[28];
};

// ---- layer combinations ----------------------------------------------------------
enum { COMBINAISON_STORED_SIZE = 56, COMBINAISON_NAME_SIZE = 40 };

// A named set of shown layers with a display mode. In memory the list
// pointer is 8 bytes wide; the stored form is 56 bytes.
typedef struct Combinaison {
    int32_t iSize;  // always 56
    char szName[COMBINAISON_NAME_SIZE];
    int32_t iNbLayer;
    int32_t* pLayerNum;  // layer numbers; the first becomes current when applied
    int32_t iLayerMode;  // 505, 506 or 507
} Combinaison;

// ---- constants of the exported functions -------------------------------------------
// View kinds (iLastShow).
enum {
    VIEW_TOP = 1,
    VIEW_RIGHT = 2,
    VIEW_FRONT = 3,
    VIEW_PERSPECTIVE = 4,
    VIEW_BOTTOM = 6,
    VIEW_LEFT = 7,
    VIEW_REAR = 8,
    VIEW_FOUR = 9
};

// Parts of a layer an undo entry copies (Undo_AddToUndo's mask).
enum {
    UNDO_NODES = 0x1,
    UNDO_VECTORS = 0x2,
    UNDO_FACETS = 0x4,
    UNDO_OBJECTS = 0x8,
    UNDO_COTATIONS = 0x10,
    UNDO_SELECTIONS = 0x20,
    UNDO_LAYER_ONLY = 0,  // the layer record alone: a layer being created
    UNDO_ALL_BUT_COTATIONS = ~UNDO_COTATIONS,
    UNDO_ALL = -1
};

// Commands undo treats apart, and the ids of the history items.
enum {
    UNDO_CMD_LAYER_CREATE = CMD_LAYER_NEW,
    UNDO_CMD_LAYER_TRASH = CMD_LAYER_TRASH,
    UNDO_HISTORY_UNDO_BASE = CMD_UNDO_SERIES,
    UNDO_HISTORY_REDO_BASE = CMD_REDO_SERIES
};

// Results of Undo_AddToUndo.
enum {
    UNDO_PUSHED = 0,        // or undo is off
    UNDO_WITHOUT_UNDO = 1,  // the user goes on unrecorded; both stacks were cleared
    UNDO_REFUSED = 2        // the user refused: change nothing
};

enum {
    BLOC_MAX_LAYERS = 999,   // a reader accepts 1 to 999 layer sections
    BLOC_NODE_SIZE = 12,     // x, y, z
    BLOC_VECTOR_SIZE = 12,   // a, b, flags
    BLOC_FACET_SIZE = 68,    // the stored facet record
    BLOC_MODE_SELECTION = 1  // Model_LayerToBloc: only the selected nodes
};

enum {
    OBJECT_RECORD_SIZE = 84,   // stored size of an Object
    LIAISON_RECORD_SIZE = 60,  // stored size of a Liaison
    OBJECT_NAME_MAX = 39       // characters of a name, without the terminator
};

// A file being rewritten through a temporary file beside it (SafeFile_*).
struct SafeFile {
    HANDLE handle;
    char temp[MAX_PATH];  // ".~name.<process>-<n>.tmp" beside the target
    char target[MAX_PATH];
    int existed;  // a file was at the target when the rewrite began
};

// ---- memory and small utilities ----------------------------------------------
// Allocates (old size 0), resizes (new bytes zeroed unless old size is -1) or
// frees (new size 0) the block held in *ppBlock. 1 on success; 0 after a
// warning box, with *ppBlock unchanged.
VAPI int AllocPtr2_(void* ppBlock, int oldSize, int newSize, const char* file, int line);
// A string-table text in one of five rotating buffers.
VAPI char* LS(int id);
// Dispatches every queued message without waiting; returns 0.
VAPI int KillTime(void);
// 1 and *value when text is a plain decimal number, else 0 with *value untouched.
VAPI int MyAtof(const char* text, float* value);

// ---- layer table ---------------------------------------------------------------
VAPI extern Layer** pLayer;  // slots 0..4 internal layers, then the user layers
VAPI extern Layer* pLayerCur;
VAPI extern int iFirstLayer;
VAPI extern int iLastLayer;

VAPI Layer* Layer_Create(int num, int beep);
VAPI void Layer_Delete(Layer* layer);
VAPI int Layer_FindNewNum(int num);
VAPI Layer* Layer_GetPtr(int num);
VAPI int Layer_ChangeCur(Layer* layer, int redraw);
VAPI int Layer_IsLocked(const Layer* layer);

// ---- nodes ---------------------------------------------------------------------
VAPI int Node_AddNb(Layer* layer, int n);
VAPI int Node_Add(Layer* layer, float x, float y, float z, int n1, int n2, int n3, int n4, int noGrow);

// ---- segments ------------------------------------------------------------------
VAPI int Vector_AddNb(Layer* layer, int n);
VAPI int Vector_Add(Layer* layer, int a, int b, int draw, HDC dc, int reuse, int noGrow);
// Four neighbours per node (-1 free), every segment once; the caller frees the
// table with AllocPtr2_. Null when some node cannot take its segments.
VAPI int* Vector_OldFashionVectorMakeTable(int slot);
VAPI int Vector_OldFashionVectorFindPlace(int* table, int node, int neighbour, int depth);

// ---- facets --------------------------------------------------------------------
VAPI int Facet_AddNb(Layer* layer, int n);
// Appends a facet of n nodes: n0..n3 inline for 3 or 4 nodes, else the list
// (allocated with AllocPtr2_), which the facet takes over.
VAPI int Facet_Add(Layer* layer, int setColor, int color, int n, int n0, int n1, int n2, int n3, int32_t* list,
                   int alreadyGrown, int reverse);
VAPI int Facet_Del(Layer* layer, int index, int shrink);
VAPI int Facet_Invert(Layer* layer, int index);

// ---- objects -------------------------------------------------------------------
// Appends an object to the layer. The node list (allocated with AllocPtr2_)
// belongs to the object from this call on, also when the call fails.
// Returns the new record (valid until the object array changes), or null.
VAPI Object* Object_Add(Layer* layer, const char* name, int32_t* nodes, int nbNode, int type, int noHierarchy);
// An object of the layer's node selection; null (after a beep or a No) when
// none is made.
VAPI Object* Object_CreateFromSelection(Layer* layer, const char* baseName, int noHierarchy, int ask);
// Opens (1) or closes (0) a scope of many object creations in a row.
VAPI void Object_NameCacheScope(int open);
// The object of `objects` whose node set is exactly `nodes` (in any order):
// 1 and its index in *index (may be null), else 0.
VAPI int Object_FindByNodeSet(const int32_t* nodes, int nbNode, const Object* objects, int nbObject, int* index);
// Frees the objects from `count` on (appended ones that refer only to each
// other) and lowers the count.
VAPI void Object_Truncate(Layer* layer, int count);

// ---- selection -----------------------------------------------------------------
// Grows the node selection array by n zeroed entries; the count is unchanged.
VAPI int Selection_AddNodeNb(Layer* layer, int n);
// Adds one node (-1: the last node). With checkDup an already selected node is
// removed when toggle is 1 and left alone otherwise. With noAlloc the caller
// reserved the room with Selection_AddNodeNb. 0 when the array cannot grow.
VAPI int Selection_AddNode(Layer* layer, int node, int noAlloc, int toggle, int checkDup);
// Clears the node, facet and dimension selections of a layer, or of every
// layer of the range when layer is null. Draws nothing.
VAPI void Selection_Free(Layer* layer);
// Deletes the selected nodes of every editable layer with what hangs on them.
VAPI void Selection_Del(void);
// Selects, in every unlocked layer, the facets whose nodes are all selected.
VAPI int Facet_CreateSelectionWithNodeSelection(void);
VAPI void FacetMerge_MergeFacetsOfSelection(int virtualOnly, int commonToVirtual, double tolerance, int report);

// ---- undo ----------------------------------------------------------------------
// Registers one layer before an operation changes it: UNDO_PUSHED,
// UNDO_WITHOUT_UNDO or UNDO_REFUSED.
VAPI int Undo_AddToUndo(int layerNum, int group, int command, int clearRedo, int mask, int checkBudget);

// ---- Bloc ----------------------------------------------------------------------
// Serialises the marked layers (BLOC_MODE_SELECTION: only the selected nodes)
// into a memory block (*out) and/or the file; the size of the memory form, 0
// when no layer qualifies, on failure or on Cancel.
VAPI int Model_LayerToBloc(void** out, int mode, HANDLE file, const char* progressText, int progress);
VAPI void Model_FreeBloc(void* bloc);

// ---- views, extents and units ----------------------------------------------------
VAPI extern int iLastShow;  // VIEW_*
// point: x, y, z in, screen x, y out (a Node or the first five floats of one).
// cam, when given, receives u, v, w (camera kinds only).
VAPI void Model_GetScreenCoord(Node* point, float* cam, const RECT* rect);
VAPI void Model_CalculLayerExtrema(Layer* layer);
VAPI extern int iWorldUnitCode;
// Derived globals: the model unit size and the screen pixels per centimetre.
VAPI void Metrics_CalculGlobales(void);
// Documents written on the Macintosh number the inch 8 and the foot 7: the
// code of ours (other codes pass unchanged).
VAPI int Metrics_UnitCodeFromMacintosh(int macCode);
VAPI extern Combinaison* pCombinaison;
VAPI extern int iNbCombinaison;

// ---- files ---------------------------------------------------------------------
// Creates the temporary file beside path. 1, or 0 with the system's error set.
VAPI int SafeFile_Open(struct SafeFile* file, const char* path);
// Puts the temporary file in the target's place. 1, or 0 with the system's
// error set and the temporary file removed.
VAPI int SafeFile_Commit(struct SafeFile* file);
// Closes and removes the temporary file; the target is untouched.
VAPI void SafeFile_Abandon(struct SafeFile* file);
// Tells the user that path was not written, why, and whether an earlier file
// there is intact.
VAPI void SafeFile_FailureBox(const char* path, DWORD error, int existed, const char* sourceFile, int sourceLine);

// ---- the interface's wait cursor --------------------------------------------------
// 1 push, 0 pop, 2 query the nesting count.
VAPI int WaitCursor(int mode);

#ifdef __cplusplus
}
#endif
