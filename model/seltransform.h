// Moving the selected nodes of the editable layers in place (grid, given
// coordinates, a direction, crumpling, translation, rotation, scaling),
// repeating them with a rhythm, and handing facet orientation to the
// Boolean plug-in. The settings the dialogs edit live here.
#pragma once

#include "sdk/velmora_model.h"

#ifdef __cplusplus
extern "C" {
#endif

extern int bAlignOnX, bAlignOnY, bAlignOnZ;  // coordinates "Aligner sur X-Y-Z" sets (initially 0)
extern float flFroissageRadius;              // crumple amplitude (1.0)
extern int bFroissageX, bFroissageY, bFroissageZ;
extern int iDuplicationNbCopy;   // copies of the rhythmic duplication (1)
extern int bDuplicationRhythm2;  // odd copies use the second step (0)

// Mode 1 snaps every selected node to the grid; mode 0 snaps the first
// selected node of each layer and moves the others by the same in-plane offset.
void Selection_AlignOnGrid(int mode);
// Dialog on the newest picked point and the three flags, then
// Selection_SetCoordinates. Cancel changes nothing.
void Selection_AlignOnXYZ(void);
// Every selected node takes the values of the coordinates whose flag is 1.
void Selection_SetCoordinates(float x, float y, float z, int onX, int onY, int onZ);
// Along the line through the two newest picked points.
void Selection_AlignOnDirection(int mode);
// Mode 0 moves each selected node to its foot on AB; mode 1 adds a node at
// the foot joined to it, which replaces it in the selection. 0 when AB is too
// short (the nodes done so far stay changed, the view is not recomputed).
int Selection_AlignOnLine(int mode, const float* a, const float* b);
void Selection_Froisser(void);
// Dialog, then Selection_DuplicateRhythm with the settings.
void Selection_RhythmicDuplication(void);
// Copies of the selection of every layer of the range at growing offsets:
// step 1, or step 2 for odd copies when rhythm2 is 1. 1 when all were made.
int Selection_DuplicateRhythm(int copies, const float* step1, const float* step2, int rhythm2);
void Selection_Translate(float dx, float dy, float dz);
void Selection_Rotate(float angle, float ax, float ay, float az, float bx, float by, float bz);
// Mode 1: about the centroid of all selected nodes of the concerned layers.
void Selection_Scale(int mode, float sx, float sy, float sz, float cx, float cy, float cz);
// CMD_ORIENT_NORMALS, CMD_OBJECT_CHECK, CMD_OBJECT_CLEAN through the Boolean plug-in's orientation operation;
// nothing without the plug-in.
void Selection_OrientMat(int command);

// The extension operation table is the shell's: at start-up it gives the call
// that finds the orientation entry (null when no plug-in offers one).
typedef void (*OrientMatProc)(int layerIndex, int check, int clean, int command);
// The dialogs of the alignment and of the rhythmic duplication (IDOK or
// IDCANCEL); without them the operations act on the values as they are.
typedef int (*AlignerDialogProc)(float* x, int* onX, float* y, int* onY, float* z, int* onZ);
typedef int (*DuplicationDialogProc)(int* copies, float* x1, float* y1, float* z1, float* x2, float* y2, float* z2,
                                     int* rhythm2);
void Selection_SetSettingsDialogs(AlignerDialogProc aligner, DuplicationDialogProc duplication);
void Selection_SetOrientMatFinder(OrientMatProc (*finder)(void));

#ifdef __cplusplus
}
#endif
