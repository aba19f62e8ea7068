// The triangulation command around the Delaunay module.
#pragma once

// The plane of the current view as two axes (0 x, 1 y, 2 z); 0 when there is
// none (a camera view without a grid plane).
int Delaunay_ViewPlane(int* u, int* v);
// Command 446: asks whether the triangle sides become segments, then
// triangulates the current layer's selected nodes (all nodes without a
// selection) in the view plane. 1 when the layer changed; 0 on Cancel or a
// refusal (beep). Nodes left out for sharing a position with another are
// counted in a message.
int Delaunay_Triangulate(void);
