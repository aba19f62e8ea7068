// Dimension elements ("cotes") of a layer: the record, its per-kind style
// extension and owned memory, and the life cycle of the layer's dimension
// array and dimension selection (copy, free, delete, renumbering after node
// deletion, outline upkeep of hatches and fills).
#pragma once

#include <stdint.h>

#include "platform/windows.h"

#include "sdk/velmora_model.h"

#include "tools/clickpoint.h"

// Kinds. 4 and 5 only exist while a chain is being created.
enum {
    COTATION_HORIZONTAL = 0,
    COTATION_VERTICAL = 1,
    COTATION_REAL = 2,
    COTATION_PROJECTED = 3,
    COTATION_REF_HORIZONTAL = 4,
    COTATION_REF_VERTICAL = 5,
    COTATION_HATCH = 6,
    COTATION_FILL = 7,
    COTATION_ANGLE = 8,
    COTATION_TEXT = 9,
    COTATION_NB_KIND = 10
};

enum {
    COTATION_RECORD_SIZE = 76,  // stored record, also the value of iSize
    COTATION_FLAG_BLOC = 0x1,   // written by a selection-mode Bloc
    COTATION_POINT_SIZE = 12    // designator point: 3 floats
};

// Node entries of hatches and fills carry bit 30 (no segment to the next
// node); readers mask the two top bits off.
#define COTATION_NODE_MASK 0x3FFFFFFF
#define COTATION_NO_EDGE 0x40000000

// Where the owned references sit in the stored extension (byte offsets, -1
// when the kind has none).
struct CotationExtLayout {
    int32_t iSize;        // bytes of the extension, 0 for kinds that store none
    int32_t iText;        // text reference of its text style
    int32_t iPoints;      // designator point reference
    int32_t iPointCount;  // designator point count
};

// One dimension. The extension holds the stored little-endian bytes of the
// kind's style blocks; its reference slots stay 0 in memory (the Bloc
// writer fills them in), the owned text and designator points live in pText
// and pPoint.
struct Cotation {
    int32_t iSize;  // 76
    int32_t iKind;
    int32_t iView;            // view kind current at creation
    float flDisplacement[3];  // text (or hatch handle) displacement, model units
    POINT ptFrame[4];         // screen quadrilateral of the last drawing
    int32_t iNbNode;
    int32_t* piNode;
    uint8_t* pExt;
    int32_t iFlags;
    int32_t iUnused;  // kept and stored as it stands
    char* pText;      // owned text of the text style, or null
    float* pPoint;    // owned designator points, 3 floats each, or null
};

#ifdef __cplusplus
extern "C" {
#endif

extern char szCotationIndex[8];
// Scale of the dimension drawing in the view (texts, arrows); kept in the document.
extern float flCotationViewScale;

// Layout of a kind's extension; a zeroed layout for kinds without one.
CotationExtLayout Cotation_ExtLayout(int kind);
// Designator point count stored in the extension (0 when the kind has none).
int Cotation_GetPointCount(const Cotation* c);
void Cotation_SetPointCount(Cotation* c, int count);
// A fresh extension of the kind's size with its size field set; 0 on failure.
int Cotation_NewExt(Cotation* c);

int Cotation_Copy(Cotation* dst, const Cotation* src);
int Cotation_Free(Cotation* c);
void Cotation_FreeAll(Layer* layer, int withSelection);
// Frees count dimensions and the array itself (undo copies).
void Cotation_FreeArray(Cotation** cotations, int count);
// Frees the dimensions from `count` on and shortens the array's count.
void Cotation_Truncate(Layer* layer, int count);
// Appends a deep copy of the template; its index or -1.
int Cotation_Append(Layer* layer, const Cotation* model);
int Cotation_Delete(Layer* layer, int index, int fixSelection);
int Cotation_RemapNodes(Layer* layer, const int* newIndex, int which);
int Cotation_CheckFillEdges(Layer* layer);
int Cotation_FindEdgeStart(const Cotation* c, int a, int b);
// Positions of the edge's two entries in .first/.second of the result.
typedef struct CotationEdge {
    int32_t iFirst;
    int32_t iSecond;
} CotationEdge;
CotationEdge Cotation_FindPolygonEdge(Layer* layer, int index, int a, int b, int* direction);
int Cotation_InsertNodeAfter(Cotation* c, int node, int value);
void Cotation_InsertNodesInPolygons(Layer* layer, const int* dims, int nDims, const int* nodes, int nNodes, int a,
                                    int b);
// Replaces the first "\I" of *text by szCotationIndex (the text may move).
int Cotation_InsertIndexText(char** text);
// text is an 8-byte field like szCotationIndex.
void Cotation_IncrementIndex(char* text);

// Appends the dimensions made from n picked points in the style of the
// template (kind, displacement, extension and text; its nodes are ignored).
// a is the node count of kinds 0 to 3 and 7. 1 when made (or when a chain
// has too few points to make any), 0 when refused.
int Cotation_AddWithStyle(Layer* layer, int a, int select, int n, const ClickPoint* points, const Cotation* style);

// Selection and the small queries of the selection tools. A dimension shows
// (and can be picked) only in the view kind it was made in, when the point
// of view shows its family.
int Cotation_IsVisible(Layer* layer, int index);
int Cotation_GetScreenFrame(Layer* layer, int index, POINT* frame);
const int32_t* Cotation_GetNodes(Layer* layer, int index, int* count);
int Cotation_IsSameNodes(Layer* layer, int i, int j);
void Cotation_ClearSelection(Layer* layer);
int Cotation_AddToSelection(Layer* layer, int index, int selectNodes, int toggle);
int Cotation_IsSelected(int slot, int index, int* position);
int Cotation_CreateSelectionWithNodeSelection(void);
void Cotation_SelectNodesOfSelection(void);
// Frames of the selected dimensions of the current view, in XOR; the
// drawing window's DC when dc is null.
int Cotation_DrawSelection(HDC dc);

#ifdef __cplusplus
}
#endif
