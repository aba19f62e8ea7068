// Random and mutated resource forks through the fork reader (every lookup of
// every type, out-of-range indices included), the record checks and the
// import of names, positions, palettes, points of view and combinations, and
// through the search of a fork inside a MacBinary file.
//
// Run with a corpus folder: when it is empty it is seeded with the sample
// document's fork.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/headless.h"

#include "model/alloc.h"

#include "flt/vmx/vmx_resources.h"

#include "fuzz/vmx_common.h"
#include "tests/plugins/vmx_fixture.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Platform_Init("headless");
    for (int i = 1; i < *argc; i++)
        if ((*argv)[i][0] != '-')
            vmxfuzz::Seed((*argv)[i], {{"sample", vmxfixture::Fork(vmxfixture::SampleResources())}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vmxfuzz::FreshDocument();
    for (int n : {3, 95})
        Layer_Create(n, 0);
    VmxHeader header;
    header.mask[0] = 0x9;
    header.mask[2] = 0x80000000u;
    header.count1 = 2;
    header.count2 = 1;

    const VmxSource source = VmxSource::OfMemory(data, size);
    std::string why;
    if (ResFork_Load(source, 0, &why) == FORK_OK) {
        for (int t = 0; t <= MacResFile_CountTypes() + 1; ++t) {
            uint32_t type = 0;
            MacResFile_GetIndType(&type, t);
            const int count = MacResFile_Count(type);
            for (int n = 0; n <= count + 1; ++n) {
                if (void* copy = MacResFile_GetInd(type, n))
                    AllocPtr2_(&copy, 0, 0, __FILE__, __LINE__);
                char name[256];
                MacResFile_GetIndName(type, n, name);
            }
        }
        if (Vmx_CheckDocumentResources(header, &why))
            Vmx_ImportResources(header);
        MacResFile_Free();
        if (!vmxfuzz::ModelConsistent())
            __builtin_trap();
    }
    // The same bytes as what follows the data fork of a MacBinary file.
    VmxFork fork;
    if (Vmx_OpenDocumentFork(source, 128, nullptr, &fork, &why) == FORK_OK)
        Vmx_CloseDocumentFork(&fork);
    Headless_Reset();
    return 0;
}
