// Surfaces built by repeating the node selection: extrusion by storeys,
// revolution about an axis, covering by an apex and tubing along a path of
// segments, with links and side facets between successive copies.
#pragma once

#include "sdk/velmora_model.h"

#ifdef __cplusplus
extern "C" {
#endif

extern int iElevationNbStorey;               // storeys of the extrusion (1)
extern float flElevationStep[3];             // shift from one storey to the next
extern int bElevationLinks;                  // join successive storeys by segments (1)
extern int iElevation_Facette;               // -1 no side facets, 3 triangles, 4 quadrilaterals (3)
extern float flRevolutionArc;                // degrees (360)
extern int iRevolutionNbStep;                // copies (4)
extern int bRevolutionLinks;                 // (1)
extern int iRevolutionFacet;                 // <= 0 no side facets, else 3 triangles or 4 quadrilaterals (4)
extern float flCouvrageAltitude;             // apex above the centroid (0)
extern int bCouvrageLinks, bCouvrageFacets;  // (1, 1)
extern int bTubeScaleProfile, bTubeScaleLinear;
extern float flTubeScaleCoef[3];  // final factors X, Y, Z (1)
extern int bTubeRotateProfile, bTubeRotateLinear;
extern float flTubeRotateAngle;  // degrees
extern int bTubeOnNode, bTubeAlignProfile;
extern int bTubeLinks, bTubeFacets, bTubeFacet3Sides;

// The revolution's axis and copies, as its dialog edits them.
typedef struct RevolutionSettings {
    int bOrthogonal;    // 1: axis kAxis through the centre; 0: the free axis point1 -> point2
    int iAxis;          // 0 Z, 1 X, 2 Y
    float flCentre[2];  // Z: x, y; X: y, z; Y: x, z
    float flPoint1[3];
    float flPoint2[3];
    float flArc;  // degrees
    int iNbStep;
    float flShift[3];  // per step
    int bLinks;
    int iFacet;  // <= 0 none, 3 triangles, 4 quadrilaterals
} RevolutionSettings;

// Extrudes the selection of every editable layer by storeys; facets 1 adds
// side facets of iElevation_Facette sides. 1 when every copy was made.
int Selection_Elevation(int storeys, float dx, float dy, float dz, int links, int facets);
// The settings dialog on the defaults of the current view, then Selection_Revolve.
void Selection_Revolution(void);
// The revolution's settings dialog (IDOK or IDCANCEL) on its 17 values;
// without it the revolution runs with the values as they are.
typedef int (*RevolutionDialogProc)(int* orthogonal, float* axis, float* c1, float* c2, float* x1, float* y1, float* z1,
                                    float* x2, float* y2, float* z2, float* arc, int* steps, float* dx, float* dy,
                                    float* dz, int* links, int* facet);
void Selection_SetRevolutionDialog(RevolutionDialogProc dialog);
// 0 for a refused axis or step count (nothing changed) or a failed copy.
int Selection_Revolve(const RevolutionSettings* settings);
// The defaults the dialog opens with: the axis normal to the view, the two
// newest picked points, the current arc, steps, links and facets.
void Revolution_GetDefaults(RevolutionSettings* settings);
void Selection_Couvrage(void);
// Sweeps the selection of `profile` along the chain of segments of `path`
// from node `start`. pickedNode NODE_NONE: the reference is the centroid.
// 0 after a refusal (beep, nothing changed) or a failed copy.
int Selection_Tubage(Layer* profile, Layer* path, int start, Layer* pickedLayer, int pickedNode);

#ifdef __cplusplus
}
#endif
