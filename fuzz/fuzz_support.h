// What the fuzz targets share: the model's invariants that every successful
// read must leave true, the seeding of an empty corpus folder with files of
// the program's own writers, and scratch files for readers that take a path.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/headless.h"

#include "model/layer.h"
#include "sdk/velmora_model.h"

#include "fuzz/corpus.h"

namespace fuzz {

// A broken invariant: the fuzzer records the input that led here.
[[noreturn]] inline void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz: %s\n", what);
    __builtin_trap();
}

inline void Check(bool ok, const char* what)
{
    if (!ok)
        Fail(what);
}

inline bool InRange(int64_t v, int64_t count) { return v >= 0 && v < count; }

// Every reference a layer holds stays inside it: segment ends, facet
// corners, object nodes, children and joints, the selections.
inline void CheckLayer(const Layer* l)
{
    Check(l->iNbNode >= 0 && l->iNbVector >= 0 && l->iNbFacet >= 0 && l->iNbObject >= 0, "negative count");
    Check(l->iNbNode == 0 || l->pNode, "nodes counted without an array");
    for (int i = 0; i < l->iNbVector; i++) {
        const Vector& v = l->pVector[i];
        Check(InRange(v.a, l->iNbNode) && InRange(v.b, l->iNbNode), "segment end outside its layer");
    }
    for (int i = 0; i < l->iNbFacet; i++) {
        const Facet& f = l->pFacet[i];
        const int32_t* refs = f.iNode;
        int n = (f.uFlags & FACET_TRIANGLE) ? 3 : 4;
        if (f.uFlags & FACET_OWN_LIST) {
            n = f.iNode[0];
            refs = f.pNodeList;
            Check(n >= 3 && refs, "facet list without its nodes");
        }
        for (int k = 0; k < n; k++)
            Check(InRange(int32_t(uint32_t(refs[k]) & FACET_NODE_MASK), l->iNbNode), "facet corner outside its layer");
    }
    for (int i = 0; i < l->iNbObject; i++) {
        const Object& o = l->pObject[i];
        Check(o.iNbNode >= 0 && (o.iNbNode == 0 || o.pNode), "object nodes counted without a list");
        for (int k = 0; k < o.iNbNode; k++)
            Check(InRange(o.pNode[k], l->iNbNode), "object node outside its layer");
        Check(o.iNbChild >= 0 && (o.iNbChild == 0) == (o.pChild == nullptr), "object children without a list");
        for (int k = 0; k < o.iNbChild; k++)
            Check(InRange(o.pChild[k], l->iNbObject), "object child outside its layer");
        Check(o.iNbLiaison >= 0 && (o.iNbLiaison == 0 || o.pLiaison), "joints counted without an array");
        for (int k = 0; k < o.iNbLiaison; k++)
            for (int32_t node : o.pLiaison[k].iNode)
                Check(InRange(node, l->iNbNode), "joint node outside its layer");
        Check(std::memchr(o.szName, 0, sizeof o.szName) != nullptr, "object name without its end");
    }
    for (int i = 0; i < l->iNbSelection; i++)
        Check(InRange(l->pSelection[i], l->iNbNode), "selected node outside its layer");
    for (int i = 0; i < l->iNbFacetSelection; i++)
        Check(InRange(l->pFacetSelection[i], l->iNbFacet), "selected facet outside its layer");
    Check(std::memchr(l->szName, 0, sizeof l->szName) != nullptr, "layer name without its end");
}

// The whole table, internal layers included.
inline void CheckModel()
{
    for (int s = 0; s <= iLastLayer; s++)
        if (pLayer[s])
            CheckLayer(pLayer[s]);
}

// The corpus folder named on the command line, when it exists and is empty:
// the target then writes its seeds there. Empty otherwise.
inline std::string EmptyCorpusFolder(int argc, char** argv)
{
    for (int i = 1; i < argc; i++)
        if (argv[i][0] != '-')
            return Fuzz_CorpusIsEmpty(argv[i]) ? std::string(argv[i]) : std::string();
    return {};
}

inline bool WriteFile(const std::string& path, const void* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

inline bool WriteFile(const std::string& path, const std::string& bytes)
{
    return WriteFile(path, bytes.data(), bytes.size());
}

inline std::string ReadFile(const std::string& path)
{
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char chunk[65536];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            bytes.append(chunk, got);
        std::fclose(f);
    }
    return bytes;
}

// A file of this process in memory-backed storage when there is some.
inline std::string Scratch(const char* name)
{
    const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(folder) + "/velmora-fuzz-" + std::to_string(getpid()) + "-" + name;
}

// Seed file `name` in the corpus folder.
inline void Seed(const std::string& folder, const char* name, const std::string& bytes)
{
    WriteFile(folder + "/" + name, bytes);
}

// The start of a target on the headless platform: `seed` writes the seeds
// when the corpus folder named on the command line is empty.
inline int Initialize(int* argc, char*** argv, void (*seed)(const std::string& folder))
{
    Platform_Init("headless");
    const std::string folder = EmptyCorpusFolder(*argc, *argv);
    if (!folder.empty() && seed)
        seed(folder);
    return 0;
}

}  // namespace fuzz
