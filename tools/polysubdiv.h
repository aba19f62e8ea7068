// Division of a polyline from one of its nodes into equal parts.
#pragma once

#include "sdk/velmora_model.h"

#ifdef __cplusplus
#include <vector>

extern int bPolySplitInsertNodes;  // the division points become nodes of the polyline

// The polyline from the start node, the start listed again at the end of a
// closed one, and its length. 0 when the start node has no segment or the
// walk grows longer than the layer's node count.
int PolySplit_TracePolyline(Layer* layer, int start, std::vector<int>* list, double* length);
// 1 when done, 0 when nothing was done (a length not below the polyline's is
// reported in the status bar with a beep; counts or lengths of zero or below
// are refused).
int PolySplit_ByCount(Layer* layer, int start, int n);
int PolySplit_ByLength(Layer* layer, int start, float length);
// Dialog 178 on the caller's variables; IDOK or IDCANCEL.
int PolySplit_EditSettings(int* insert, int* byLength, int* count, float* length);
#endif
