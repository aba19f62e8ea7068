// Random and mutated native documents through the reader. A document that is
// read must give a model whose references stay inside their layers and that
// saves and reads again; one that is refused must leave one empty layer 0.
//
// Run with a corpus folder: when it is empty it is seeded with documents the
// program's own writer makes (geometry with objects, views, palettes,
// variables, combinations, planes and projections).
#include "shell/natif.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <unistd.h>

#include "platform/headless.h"

#include "model/alloc.h"
#include "model/combinaison.h"
#include "model/facet.h"
#include "model/layer.h"
#include "model/node.h"
#include "model/object.h"
#include "model/variable.h"
#include "model/vector.h"

#include "views/draw.h"
#include "views/linestyle.h"
#include "views/pal.h"
#include "views/plan.h"
#include "views/pov.h"

namespace {

// Path prefix carrying the process id, so fuzzers running side by side do not overwrite each
// other's files. It is set once at start, and each input derives two file names from it.
std::string scratch;

// Resets the global model before each input, before the seed is built and before the second read,
// so leftovers of an earlier document cannot make a later read look right.
void EmptyDocument()
{
    Layer_DeleteAll();
    Pov_FreeAll();
    Combinaison_FreeAll();
    Plan_FreeAll();
    Proj_FreeAll();
    Variable_PurgeModelVariables();
    // Palettes and line styles are not cleared above, so they are loaded only when their tables
    // are empty.
    if (iNbPalette == 0)
        Pal_LoadStandard();
    if (iNbLineStyle == 0)
        EditLine_InitDefaultStyles();
    // The view list has just been freed, so the current view is set to the separate povPers, not
    // to an entry of that list.
    Pov_SetDefaults(&povPers);
    pCurPov = &povPers;
}

void BuildModel()
{
    EmptyDocument();
    Layer* a = Layer_GetPtr(0);
    const float xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (auto& p : xy)
        Node_Add(a, p[0], p[1], 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    // The modulo closes the outline: 0-1, 1-2, 2-3, then 3-0.
    for (int i = 0; i < 4; i++)
        Vector_Add(a, i, (i + 1) % 4, 0, nullptr, 0, 0);
    Facet_Add(a, 1, 3, 4, 0, 1, 2, 3, nullptr, 0, 0);
    int32_t* nodes = nullptr;
    // The size is in bytes: three 32-bit node numbers. The list is handed to Object_Add and not
    // freed here.
    ALLOCPTR(&nodes, 0, 12);
    nodes[0] = 0, nodes[1] = 1, nodes[2] = 2;
    Object_Add(a, "TRI", nodes, 3, 0, 0);
    Layer* b = Layer_Create(6, 0);
    Node_Add(b, 5, 5, 5, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    Layer_Create(8, 0);
    Pov_AddCurrent(&iNbPov, &pPov);
    Variable_Add("Longueur", 3, VAR_SCOPE_MODEL);
    // Lists layers by number, so it names 0 and 6, which exist by now, and leaves out 8.
    const int32_t shown[] = {0, 6};
    Combinaison_Add("Deux", shown, 2, 505);
    Plan plan{80, "Sol", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
    Plan_Add(&plan);
    Proj proj{104, "Ombre", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 0, 1}, {1, 1, 0}};
    Proj_Add(&proj);
}

// Every reference of a read model lies inside its layer.
bool ModelIsSound()
{
    // Both bounds are inclusive, and a null slot between them fails the check.
    for (int s = iFirstLayer; s <= iLastLayer; s++) {
        const Layer* l = pLayer[s];
        if (!l || l->iNbNode < 0)
            return false;
        for (int i = 0; i < l->iNbVector; i++)
            if (l->pVector[i].a < 0 || l->pVector[i].b >= l->iNbNode)
                return false;
        for (int f = 0; f < l->iNbFacet; f++) {
            const Facet& facet = l->pFacet[f];
            const int32_t* refs = Facet_GetNodesConst(&facet);
            // A facet reference can carry other bits beside the node number, so it is masked
            // before the comparison; object references below are compared whole.
            for (int k = 0; k < Facet_GetNbNode(&facet); k++)
                if (int(uint32_t(refs[k]) & FACET_NODE_MASK) >= l->iNbNode)
                    return false;
        }
        for (int o = 0; o < l->iNbObject; o++)
            for (int k = 0; k < l->pObject[o].iNbNode; k++)
                if (l->pObject[o].pNode[k] < 0 || l->pObject[o].pNode[k] >= l->iNbNode)
                    return false;
    }
    for (int i = 0; i < iNbPov; i++)
        if (pPov[i].iNbLayer > 0 && !pPov[i].pLayerList)
            return false;
    return pLayerCur != nullptr;
}

// Seeds only a folder that opens and holds no entry, so an existing corpus is never added to.
void SeedCorpus(const std::string& dir)
{
    DIR* d = opendir(dir.c_str());
    if (!d)
        return;
    int entries = 0;
    // Names starting with a dot are skipped, which covers "." and ".."; a folder holding only
    // hidden files still counts as empty.
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.')
            entries++;
    closedir(d);
    if (entries)
        return;
    BuildModel();
    Natif_Write((dir + "/model.vmw").c_str(), 0);
    EmptyDocument();
    Natif_Write((dir + "/empty.vmw").c_str(), 0);
}

}  // namespace

// The platform, layer table and variables are set up before the arguments are walked, because
// seeding builds and writes a model.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Platform_Init("headless");
    Layer_InitTable();
    Variable_Init();
    rectDrawWin = RECT{0, 0, 400, 300};
    scratch = "/tmp/velmora-fuzz-natif-" + std::to_string(getpid());
    // Arguments starting with a dash are fuzzer options. Any other is tried as a folder, and a
    // plain file is ignored because opendir fails on it.
    for (int i = 1; i < *argc; i++)
        if ((*argv)[i][0] != '-')
            SeedCorpus((*argv)[i]);
    return 0;
}

// The reader takes a path, so the bytes go through a scratch file. A broken expectation traps,
// which ends the process and lets the fuzzer keep the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EmptyDocument();
    const std::string path = scratch + ".vmw", again = scratch + "-again.vmw";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    if (Natif_Read(path.c_str())) {
        if (!ModelIsSound())
            __builtin_trap();
        // What was read saves and reads again.
        if (!Natif_Write(again.c_str(), 0))
            __builtin_trap();
        // Without this reset, the second check could pass on what the first read left behind.
        EmptyDocument();
        if (!Natif_Read(again.c_str()) || !ModelIsSound())
            __builtin_trap();
    } else if (iNbLayer != 1 || pLayer[iFirstLayer]->iNum != 0 || pLayer[iFirstLayer]->iNbNode != 0) {
        __builtin_trap();
    }
    unlink(path.c_str());
    // This file does not exist when the input was refused; unlink then just fails, and its result
    // is ignored.
    unlink(again.c_str());
    Headless_Reset();
    return 0;
}
