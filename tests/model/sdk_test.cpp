// Plug-ins find the executable's model interface by name at load time: every
// name they use must be exported with C linkage (the test program is linked
// like the executable).
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "sdk/velmora.h"

TEST(Sdk, ModelInterfaceIsExportedByName) {
    const char* names[] = {"AllocPtr2_",        "LS",
                           "KillTime",          "MyAtof",
                           "FloatToString",     "Edit_GetFloat",
                           "Edit_SetFloat",     "Layer_Create",
                           "Layer_Delete",      "Layer_FindNewNum",
                           "Layer_GetPtr",      "Layer_ChangeCur",
                           "Layer_IsLocked",    "Layer_Ok",
                           "Node_Add",          "Node_AddNb",
                           "Vector_Add",        "Vector_AddNb",
                           "Facet_Add",         "Facet_AddNb",
                           "Facet_AddNbByNum",  "Facet_Del",
                           "Facet_Invert",      "Facet_Divide",
                           "Facet_LayerDivide", "Facet_SetLayerVirtualFlag",
                           "FacetMerge_MergeFacetsOfLayer",
                           "Model_LayerToBloc", "Model_BlocToLayer",
                           "Model_Optimize",    "Undo_AddToUndo",
                           "Metrics_CalculCurrentModelUnitToCm",
                           "Imperial_Evaluate", "Object_Add",
                           "Object_CreateFromSelection",
                           "Selection_AddNode", "Selection_Free",
                           "Selection_Elevation",
                           "Model_GetScreenCoord", "Model_GetWorldCoord",
                           "Model_CalculLayerExtrema", "Model_Calcul",
                           "Pov_Add",           "pLayer",
                           "pLayerCur",         "iFirstLayer",
                           "iLastLayer",        "iNbLayer",
                           "pCombinaison",      "iNbCombinaison",
                           "iWorldUnitCode",    "pVar",
                           "iNbVar",            "iLastShow",
                           "rectDrawWin",       "hwndDraw",
                           "pCurPov",           "pPov",
                           "iNbPov",            "Model_FreeBloc",
                           "Vector_OldFashionVectorFindPlace",
                           "Facet_CreateSelectionWithNodeSelection",
                           "FacetMerge_MergeFacetsOfSelection",
                           "Selection_AddNodeNb", "Selection_Draw",
                           "Selection_Del",     "Object_FindByNodeSet",
                           "CommonDialog_DialogBox",
                           "CommonDialog_SubClassControl",
                           "WaitCursor",        "hwndMain",
                           "Facet_Del",         "Layer_GetPtr"};
    for (const char* name : names) EXPECT_NE(dlsym(RTLD_DEFAULT, name), nullptr) << name;
}
