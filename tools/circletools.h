// Handlers of the circle and arc tools (circles by centre, edge or diameter,
// circles and arcs through three points, arcs by radius) and of the circle
// constructions (fillet, intersections of circles and lines, tangents), all
// in the plane of the current view, with their settings.
#pragma once

#include "tools/interactive.h"

extern "C" {
// Fillet settings.
extern float flCongeRadius;  // radius of the fillet arc
extern int iCongeNbVertex;   // vertices of the arc, its two tangent points included (2 or more)
extern int bCongeInward;     // the other arc of the circle
}

int Interactive_CreateCircle(const Script* step);
int Interactive_CreateCircleThreePoints(const Script* step);
int Interactive_CreateArcByRadius(const Script* step);

int Interactive_Fillet(const Script* step);
int Interactive_CircleCircleIntersections(const Script* step);
int Interactive_CircleLineIntersections(const Script* step);
int Interactive_TangentsToCircle(const Script* step);
int Interactive_TangentsToTwoCircles(const Script* step);
