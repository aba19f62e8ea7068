// The settings dialogs of the marks and of the selection: the node marks'
// style (360), automatic selection (373), the selected facets' colour and
// transparency (370), the coplanar merge (450), and the question asked
// before a tool makes facets of what it drew.
#pragma once

#include "platform/windows.h"

#ifdef __cplusplus
extern "C" {
#endif

// Dialog templates and their controls.
enum {
    DLG_NODE_STYLE = 360,
    IDC_NODE_CROSS = 1275,
    IDC_NODE_SQUARE = 1276,
    IDC_NODE_COLOUR = 1277,
    IDC_NODE_CROSS_PICTURE = 1280,
    IDC_NODE_SQUARE_PICTURE = 1281,

    DLG_AUTOSELECT = 373,
    IDC_AUTOSELECT_NODES = 1397,
    IDC_AUTOSELECT_FACETS = 1398,
    IDC_AUTOSELECT_CURVES = 1399,
    IDC_AUTOSELECT_OBJECTS = 1400,
    IDC_AUTOSELECT_COTATIONS = 1401,
    IDC_AUTOSELECT_ON = 1402,

    DLG_FACET_ATTRIBUTES = 370,
    IDC_FACET_TRANSPARENT = 1337,
    IDC_FACET_COLOUR = 1339,

    DLG_FACET_MERGE = 450,
    IDC_MERGE_VIRTUAL_ONLY = 1476,
    IDC_MERGE_ALL_EDGES = 1477,
    IDC_MERGE_COMMON_TO_VIRTUAL = 1478,
    IDC_MERGE_TOLERANCE = 1479
};

// iNodeStyle and iNodeColour, written only on OK. IDOK or IDCANCEL.
int NodeStyle_Dialog(void);
// iAutoSelectFlags, written only on OK.
int Selection_AutoSelectSettingsDialog(void);
// The colour and transparency of the selected facets of the unlocked layers,
// showing what they share; on OK only what was touched changes.
int FacetAttr_Dialog(void);
// The three merge settings; written back only on OK.
int FacetMerge_OptionsDialog(int* virtualOnly, int* commonToVirtual, double* tolerance);
// At the end of a tool's outline: facets of the selection as the automatic
// facets setting says (1 always, 2 after asking, otherwise never). Returns
// how many facets were made.
int Facet_AutoCreateFromSelection(void);

#ifdef __cplusplus
}
#endif
