// A large grid layer for the benchmarks: nodes on a 1000-wide grid with two
// segments per node, filled straight into the arrays (building is not what
// is measured).
#pragma once

#include "model/alloc.h"
#include "sdk/velmora_model.h"

inline void Bench_FillGrid(Layer* l, int nodes, int segments)
{
    ALLOCPTR(&l->pNode, 0, nodes * int(sizeof(Node)));
    for (int i = 0; i < nodes; i++)
        l->pNode[i] = Node{float(i % 1000), float(i / 1000), 0, 0, 0, 0};
    l->iNbNode = nodes;
    ALLOCPTR(&l->pVector, 0, segments * int(sizeof(Vector)));
    for (int i = 0; i < segments; i++) {
        int a = (i / 2) % (nodes - 1001);
        l->pVector[i] = Vector{a, a + ((i & 1) ? 1000 : 1), 0};
    }
    l->iNbVector = segments;
}
