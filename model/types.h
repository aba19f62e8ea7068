// In-memory records of the model: a layer and everything it owns (nodes,
// segments, facets, objects and their joints). Plain structures shared by the
// executable and the plug-ins; on 64 bits the pointer fields make some records
// wider than their stored forms, which the serialisers of layer.h, node.h,
// vector.h, facet.h and object.h write field by field.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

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

#ifdef __cplusplus
}
#endif
