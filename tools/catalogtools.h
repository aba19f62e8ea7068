// The view, plane, measuring, selection and patch tools: their handlers,
// their scripts' table and the string ids they show.
#pragma once

#include "tools/interactive.h"

enum {
    STR_DELAUNAY_QUESTION = 25110,  // "Voulez-vous créer des arêtes ?"
    STR_DELAUNAY_CAPTION = 25120,   // "Triangulation Delaunay"
    STR_DELAUNAY_LEFT_OUT = 29600,  // "%d noeud(s) superposé(s) ... laissé(s) de côté"
    STR_NAME_LABEL = 25470,         // "Nom  :"
    STR_PLAN_COLLINEAR = 25780,
    STR_PLAN_CAPTION = 25790,
    STR_NAME_EXISTS = 25800,
    STR_PROJ_COLLINEAR = 25810,
    STR_PROJ_NULL_DIRECTION = 25820,
    STR_PROJ_PARALLEL = 25830,
    STR_PROJ_CAPTION = 25840,
    STR_IMPOSSIBLE = 25850,
    STR_ERROR = 25860,
    STR_MEASURE_ANGLE = 25050,  // "Angle"
    STR_DISTANCE = 26120,
    STR_DEGREES = 26130,
    // Prompts.
    STR_CLICK_PLANE_1 = 29500,
    STR_CLICK_PLANE_2 = 29510,
    STR_CLICK_PLANE_3 = 29520,
    STR_CLICK_PROJ_1 = 29530,
    STR_CLICK_PROJ_2 = 29540,
    STR_CLICK_EYE = 29180,
    STR_CLICK_TARGET = 29190,
    STR_CLICK_CAMERA = 29560,
    STR_CLICK_PATCH_NODE = 29570,  // "Cliquer le noeud n°"
    STR_CLICK_SELECTION_NODE = 29580,
    STR_CLICK_POLYLINE_START = 29590,
};

// View and plane tools.
int Interactive_SetGridOrigin(const Script* step);
int Interactive_CreatePlan(const Script* step);
int Interactive_CreateProj(const Script* step);
int Interactive_SetSightLine(const Script* step);
int Interactive_UseGeometricCamera(const Script* step);
// Constructions on a plane and the measures.
int Interactive_IntersectLinePlane(const Script* step);
int Interactive_PerpendicularToPlane(const Script* step);
int Interactive_MeasureLength(const Script* step);
int Interactive_MeasureAngle(const Script* step);
// Selection, patch, wall, tubing and polyline split.
int Interactive_SelectInPolygon(const Script* step);
int Interactive_SelectByContour(const Script* step);
int Interactive_CreatePatch(const Script* step);
int Interactive_EndThickPolygon(const Script* step);
int Interactive_Tube(const Script* step);
int Interactive_SplitPolyline(const Script* step);

// The patch settings the patch tool reads (dialog 327).
extern "C" {
extern int iPatchStepX, iPatchStepY, bPatchLinks, iPatchFacetSides;
}
