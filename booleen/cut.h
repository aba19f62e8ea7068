// Cut records of the intersection (see cut.cpp).
#pragma once

int BoolCut_New(int node, int fromFirst);
// The merge root of a cut, every record visited pointed at it.
int BoolCut_Find(int c);
// The node's cut (its merge root, written back), made when it has none.
int BoolCut_OfNode(int node, int facet);
// BoolCut_OfNode, marked kept (live 3).
int BoolCut_Keep(int node, int facet);
// The node's cut (its merge root), -1 when it has none.
int BoolCut_Existing(int node);
// The node itself without a cut, else the node of its cut's root.
int BoolCut_NodeOf(int node);
int BoolCut_OnPlane(int cut, int plane);
void BoolCut_AddEdge(int cut, int edge);
// The facets list and the partner list, each value kept once.
void BoolCut_AddToFirstList(int c, int value);
void BoolCut_AddToSecondList(int c, int value);
// Merges two cuts; both variables name the survivor. -15 when they are apart.
void BoolCut_Merge(int* r1, int* r2);
void BoolCut_Free(int cut);
// Frees a provisional cut and the node made for it.
void BoolCut_FreeWithNode(int cut);
