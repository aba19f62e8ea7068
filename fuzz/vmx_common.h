// What the two fuzz targets of the Macintosh filter share: a fresh document
// as the host hands it to a reader, the check that whatever a read left in
// the model is consistent, and seeding an empty corpus folder.
#pragma once

#include <cstdio>
#include <dirent.h>
#include <string>
#include <utility>
#include <vector>

#include "skarnel/skarnel.h"

#include "model/combinaison.h"
#include "model/layer.h"
#include "model/object.h"

#include "views/pal.h"
#include "views/pov.h"

#include "tests/plugins/vmx_fixture.h"

namespace vmxfuzz {

// The sample document with a small field database after its model.
inline vmxfixture::Document SampleWithDatabase()
{
    using namespace vmxfixture;
    Document withBase = SampleDocument();
    withBase.level = 21;
    Bytes tail;
    tail.U8(3);
    tail.Pascal("Toit");
    tail.U32(22);
    tail.U16(2);
    tail.U32(10), tail.U16(1), tail.b += std::string("b\0", 2), tail.U16(0x4100);
    tail.U32(10), tail.U16(101), tail.b += std::string("p\0", 2), tail.U8(1), tail.U8('x');
    tail.U8(0xFF);
    withBase.tail = tail.b;
    return withBase;
}

inline void FreshDocument()
{
    Layer_FreeTable();
    Layer_InitTable();
    Layer_DeleteAll();
    Pov_FreeAll();
    Pal_FreeAll();
    Combinaison_FreeAll();
    povPers = Pov{};
    Pov_SetDefaults(&povPers);
    pCurPov = &povPers;
    if (!hPalette)
        hPalette = Palette_EmptyPalette();
}

// Every index the model keeps points inside its layer.
inline bool ModelConsistent()
{
    for (int s = iFirstLayer; s <= iLastLayer; ++s) {
        const Layer* l = pLayer[s];
        for (int i = 0; i < l->iNbVector; ++i)
            if (l->pVector[i].a < 0 || l->pVector[i].a >= l->pVector[i].b || l->pVector[i].b >= l->iNbNode)
                return false;
        for (int i = 0; i < l->iNbFacet; ++i) {
            const Facet& f = l->pFacet[i];
            const bool own = f.uFlags & FACET_OWN_LIST;
            const int n = own ? f.iNode[0] : (f.uFlags & FACET_TRIANGLE ? 3 : 4);
            const int32_t* refs = own ? f.pNodeList : f.iNode;
            for (int k = 0; k < n; ++k)
                if (static_cast<int>(refs[k] & FACET_NODE_MASK) >= l->iNbNode)
                    return false;
        }
        for (int i = 0; i < l->iNbObject; ++i)
            for (int k = 0; k < l->pObject[i].iNbNode; ++k)
                if (l->pObject[i].pNode[k] < 0 || l->pObject[i].pNode[k] >= l->iNbNode)
                    return false;
    }
    return true;
}

// Writes the seeds into an empty corpus folder.
inline void Seed(const std::string& dir, const std::vector<std::pair<const char*, std::string>>& seeds)
{
    DIR* d = opendir(dir.c_str());
    if (!d)
        return;
    int entries = 0;
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.')
            entries++;
    closedir(d);
    if (entries)
        return;
    for (const auto& [name, bytes] : seeds)
        if (FILE* f = std::fopen((dir + "/" + name).c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
}

}  // namespace vmxfuzz
