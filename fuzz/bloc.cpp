// Random and mutated Blocs through the reader, against a small model. The
// first byte chooses the read options; the rest is the Bloc. A refused Bloc
// must leave the model exactly as it was.
//
// Run with a corpus folder: when it is empty it is seeded with real Blocs
// (whole layers, the selection writer, several layers, objects with fields
// and joints), written by the program's own writer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/corpus.h"
#include "model/alloc.h"
#include "model/bloc.h"
#include "model/facet.h"
#include "model/layer.h"
#include "model/node.h"
#include "model/object.h"
#include "model/objectdb.h"
#include "model/selection.h"
#include "model/vector.h"
#include "platform/headless.h"

namespace {

int32_t* List(std::initializer_list<int> nodes)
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
void BuildModel()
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
    pLayerCur = a;
}

std::string Fingerprint()
{
    std::string f;
    for (int s = iFirstLayer; s <= iLastLayer; s++) {
        const Layer* l = pLayer[s];
        char line[128];
        std::snprintf(line, sizeof line, "%d:%d/%d/%d/%d/%d;", l->iNum, l->iNbNode, l->iNbVector, l->iNbFacet,
                      l->iNbObject, l->iNbSelection);
        f += line;
        if (l->iNbNode > 0)
            f.append(reinterpret_cast<const char*>(l->pNode), size_t(l->iNbNode) * sizeof(Node));
    }
    return f;
}

void WriteSeed(const std::string& dir, const char* name, uint8_t options, int mode)
{
    for (int s = iFirstLayer; s <= iLastLayer; s++)
        pLayer[s]->uFlags |= LAYER_BLOC_MARK;
    void* bloc = nullptr;
    int size = Model_LayerToBloc(&bloc, mode, INVALID_HANDLE_VALUE, nullptr, 0);
    if (!bloc)
        return;
    std::string path = dir + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fputc(options, f);
        std::fwrite(bloc, 1, size_t(size), f);
        std::fclose(f);
    }
    Model_FreeBloc(bloc);
}

void SeedCorpus(const std::string& dir)
{
    if (!Fuzz_CorpusIsEmpty(dir))
        return;
    BuildModel();
    WriteSeed(dir, "whole", 0, 0);
    WriteSeed(dir, "whole-transform", 0x0C, 0);
    Layer* a = Layer_GetPtr(0);
    for (int i : {2, 0, 1})
        Selection_AddNode(a, i, 0, 0, 0);
    Layer* b = Layer_GetPtr(5);
    for (int i : {4, 2, 0})
        Selection_AddNode(b, i, 0, 0, 0);
    WriteSeed(dir, "selection", 0x02, 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Platform_Init("headless");
    Layer_InitTable();
    for (int i = 1; i < *argc; i++)
        if ((*argv)[i][0] != '-')
            SeedCorpus((*argv)[i]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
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
    if (!ok && Fingerprint() != before)
        __builtin_trap();
    Model_FreeBloc(bloc);
    Headless_Reset();
    return 0;
}
