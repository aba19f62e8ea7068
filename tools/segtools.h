// Handlers of the construction tools on nodes and segments: nodes, segments
// and construction lines, rectangles, intersections, openings, cuts and
// divisions, built from the running tool's picked points.
#pragma once

#include "tools/interactive.h"

extern "C" {
// Settings of the constrained segment (dialog 322).
extern float flConstrainedSegAngle, flConstrainedSegLength, flConstrainedSegAltitude;
// The two lengths of the triangle on a picked base (dialog 318).
extern float flTriangulationL1, flTriangulationL2;
}

int Interactive_CreateNode(const Script* step);
int Interactive_CreateSegment(const Script* step);
int Interactive_DeleteSegment(const Script* step);
int Interactive_CreateParallelSegment(const Script* step);
int Interactive_CreatePerpendicularSegment(const Script* step);
int Interactive_CreateRectangleByDiagonal(const Script* step);
int Interactive_CreateRectangleThreePoints(const Script* step);
int Interactive_MoveSegmentEnd(const Script* step);
int Interactive_CreateSegmentByAngle(const Script* step);
int Interactive_CreateSegmentByTriangulation(const Script* step);
int Interactive_IntersectSegments(const Script* step);
int Interactive_IntersectSegmentsClean(const Script* step);
int Interactive_OpenSegmentNodes(const Script* step);
int Interactive_OpenSegmentEnds(const Script* step);
int Interactive_CutSegmentFirst(const Script* step);
int Interactive_CutSegmentSecond(const Script* step);
int Interactive_DivideSegment(const Script* step);

// Next/previous keys of the waiting point step (commands 569, 570).
int Interactive_KeySwapFirstPoints(const Script* step, int command);
int Interactive_KeyCycleNode(const Script* step, int command);
int Interactive_KeyCircleSegments(const Script* step, int command);
int Interactive_KeySplineFactor(const Script* step, int command);
int Interactive_KeySplitCount(const Script* step, int command);

// Dialog 318 "Créer une triangulation" on the two lengths of a triangle over
// a base of length d: IDOK only for a real triangle.
int Triangulation_EditLengths(float d, float* l1, float* l2);
