// Random and mutated Blocs through the reader, against a small model; the
// plain Bloc target and the one with the dimension codec registered share
// this. The first byte chooses the read options; the rest is the Bloc.
//
// A refused Bloc must leave the model exactly as it was. A Bloc that reads
// must leave every reference inside its layer, and the model it gave must
// come back whole from the writer and reader: written again after a read
// into an empty table, its Bloc is the same byte for byte.
//
// Run with a corpus folder: when it is empty it is seeded with real Blocs
// (whole layers, the selection writer, several layers, objects with fields
// and joints, and dimensions when the codec is there), written by the
// program's own writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless.h"

#include "model/alloc.h"
#include "model/bloc.h"
#include "model/facet.h"
#include "model/layer.h"
#include "model/node.h"
#include "model/object.h"
#include "model/objectdb.h"
#include "model/selection.h"
#include "model/vector.h"

#include "fuzz/fuzz_support.h"

namespace bloctarget {

// What the dimension target adds: dimensions in the seed model, and their
// references checked after a read. Null in the plain target.
inline void (*addDimensions)(Layer* square, Layer* triangle) = nullptr;
inline void (*checkDimensions)(const Layer* layer) = nullptr;

inline int32_t* List(std::initializer_list<int> nodes)
{
    int32_t* list = nullptr;
    ALLOCPTR(&list, 0, int(nodes.size() * 4));
    int i = 0;
    for (int n : nodes)
        list[i++] = n;
    return list;
}

// Two layers: a square with a facet, objects, a joint and a field; a
// triangle with an own-list facet.
inline void BuildModel()
{
    Layer_FreeTable();
    Layer_InitTable();
    Layer* a = Layer_Create(0, 0);
    const float xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (auto& p : xy)
        Node_Add(a, p[0], p[1], 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    for (int i = 0; i < 4; i++)
        Vector_Add(a, i, (i + 1) % 4, 0, nullptr, 0, 0);
    Facet_Add(a, 1, 3, 4, 0, 1, 2, 3, nullptr, 0, 0);
    Object_Add(a, "SQ", List({0, 1, 2, 3}), 4, 0, 0);
    Object_Add(a, "SPN", List({0, 1}), 2, 1, 0);
    Object& sq = a->pObject[0];
    ALLOCPTR(&sq.pLiaison, 0, int(sizeof(Liaison)));
    sq.iNbLiaison = 1;
    sq.pLiaison[0] = Liaison{60, "J", {0, 1, 2}};
    int v = 7;
    ObjectDataBase_CreateField(&sq.pDataBase, "g", 0, nullptr, 0);
    ObjectDataBase_CreateField(&sq.pDataBase, "g/v", 3, &v, 4);
    ObjectDataBase_CreateField(&sq.pDataBase, "s", 100, "text", 0);

    Layer* b = Layer_Create(5, 0);
    for (int i = 0; i < 5; i++)
        Node_Add(b, float(i), float(i * i), 1, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    Facet_Add(b, 1, 4, 5, 0, 0, 0, 0, List({0, 1, 2, 3, 4}), 0, 0);
    Facet_Add(b, 1, 4, 3, 0, 2, 4, 0, nullptr, 0, 0);
    if (addDimensions)
        addDimensions(a, b);
    pLayerCur = a;
}

inline std::string Fingerprint()
{
    std::string f;
    for (int s = iFirstLayer; s <= iLastLayer; s++) {
        const Layer* l = pLayer[s];
        char line[128];
        std::snprintf(line, sizeof line, "%d:%d/%d/%d/%d/%d/%d;", l->iNum, l->iNbNode, l->iNbVector, l->iNbFacet,
                      l->iNbObject, l->iNbSelection, l->iNbCotation);
        f += line;
        if (l->iNbNode > 0)
            f.append(reinterpret_cast<const char*>(l->pNode), size_t(l->iNbNode) * sizeof(Node));
    }
    return f;
}

// The Bloc of every layer, whole, in memory.
inline std::string WholeBloc(int mode = 0)
{
    for (int s = iFirstLayer; s <= iLastLayer; s++)
        pLayer[s]->uFlags |= LAYER_BLOC_MARK;
    void* bloc = nullptr;
    int size = Model_LayerToBloc(&bloc, mode, INVALID_HANDLE_VALUE, nullptr, 0);
    std::string bytes;
    if (bloc) {
        bytes.assign(static_cast<const char*>(bloc), size_t(size));
        Model_FreeBloc(bloc);
    }
    return bytes;
}

inline void SeedCorpus(const std::string& folder)
{
    auto seed = [&folder](const char* name, uint8_t options, int mode) {
        const std::string bloc = WholeBloc(mode);
        if (!bloc.empty())
            fuzz::Seed(folder, name, std::string(1, char(options)) + bloc);
    };
    BuildModel();
    seed("whole", 0, 0);
    seed("whole-transform", 0x0C, 0);
    Layer* a = Layer_GetPtr(0);
    for (int i : {2, 0, 1})
        Selection_AddNode(a, i, 0, 0, 0);
    Layer* b = Layer_GetPtr(5);
    for (int i : {4, 2, 0})
        Selection_AddNode(b, i, 0, 0, 0);
    seed("selection", 0x02, 1);
}

inline void CheckRead()
{
    fuzz::CheckModel();
    if (checkDimensions)
        for (int s = 0; s <= iLastLayer; s++)
            if (pLayer[s])
                checkDimensions(pLayer[s]);
}

inline int Initialize(int* argc, char*** argv) { return fuzz::Initialize(argc, argv, SeedCorpus); }

inline int TestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    uint8_t options = data[0];
    BuildModel();
    std::string before = Fingerprint();

    void* bloc = Model_BlocFromBytes(data + 1, size - 1);
    if (!bloc)
        return 0;
    BlocSource src;
    BlocSource_Init(&src);
    src.pMemory = bloc;
    src.bSelect = options & 1;
    src.bTransform = (options >> 2) & 1;
    src.bFit = (options >> 3) & 1;
    src.bSkipObjects = (options >> 4) & 1;
    src.iRefNode = (options >> 5) & 1 ? 0 : -1;
    src.flAngle[1] = 0.5f;
    src.iUnit = (options >> 7) & 1;
    // Bit 1 reads through a map into layer 5; bit 6 reads two copies' room.
    const BlocLayerMap map[1] = {(5u << 16) | BLOC_MAP_ALL};
    int copies = (options >> 6) & 1 ? 2 : 1;
    int ok = Model_BlocToLayer(&src, (options >> 1) & 1 ? map : nullptr, copies);
    Model_FreeBloc(bloc);
    if (!ok) {
        fuzz::Check(Fingerprint() == before, "a refused Bloc changed the model");
    } else {
        CheckRead();
        // What the read gave comes back whole through the writer and reader.
        const std::string written = WholeBloc();
        fuzz::Check(!written.empty(), "the writer refused a model the reader made");
        Layer_FreeTable();
        Layer_InitTable();
        void* again = Model_BlocFromBytes(written.data(), written.size());
        BlocSource_Init(&src);
        src.pMemory = again;
        fuzz::Check(Model_BlocToLayer(&src, nullptr, 1) == 1, "the reader refused what the writer wrote");
        Model_FreeBloc(again);
        CheckRead();
        fuzz::Check(WholeBloc() == written, "a Bloc read back is written otherwise");
    }
    Headless_Reset();
    return 0;
}

}  // namespace bloctarget
