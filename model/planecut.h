// Bringing the selection onto a plane: projecting it along the current
// projection system (moving it or a joined copy), and cutting the selected
// part of the model by the current working plane.
#pragma once

#include "sdk/velmora_model.h"

#ifdef __cplusplus
extern "C" {
#endif

extern int bProjectionMove;    // 1: project a copy of the selection; 0: move the nodes
extern int bProjectionLinked;  // copy mode: a segment from each node to its copy
extern int iProjectionFacet;   // copy mode: -1 no facets, 3 triangles, 4 quadrilaterals
extern int bCutProfileOnly;    // the cut only builds the section profile

// Along pProj[iCurProj]; a beep when there is none.
void Selection_Project(void);
// By pPlan[iCurPlan]; a beep for a missing or degenerate plane.
void Selection_CutByPlane(void);

#ifdef __cplusplus
}
#endif
