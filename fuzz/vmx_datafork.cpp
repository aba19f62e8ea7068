// Random and mutated Macintosh documents (data forks, bare or in a MacBinary
// wrapper) through the recogniser's check, the analysis in both modes and the
// whole read. A refused document must leave the model as it was; a document
// read must leave only indices that point inside their layers.
//
// Run with a corpus folder: when it is empty it is seeded with the sample
// document bare, with a field database, and wrapped with its resource fork.
#include <cstddef>
#include <cstdint>

#include "platform/headless.h"

#include "flt/common/filter_frame.h"
#include "flt/vmx/vmx_analyse.h"
#include "flt/vmx/vmx_console.h"

#include "fuzz/vmx_common.h"
#include "tests/plugins/vmx_fixture.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Platform_Init("headless");
    Console_SetWindowless(true);
    using namespace vmxfixture;
    const Document withBase = vmxfuzz::SampleWithDatabase();
    for (int i = 1; i < *argc; i++)
        if ((*argv)[i][0] != '-')
            vmxfuzz::Seed((*argv)[i], {{"bare", SampleDocument().Bytes_()},
                                       {"database", withBase.Bytes_()},
                                       {"macbinary", MacBinary(SampleDocument().Bytes_(), Fork(SampleResources()))}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vmxfuzz::FreshDocument();
    const VmxSource source = VmxSource::OfMemory(data, size);
    for (uint32_t offset : {0u, 128u}) {
        Vmx_CheckHeaderAt(source, offset);
        VmxAnalysis seen;
        Vmx_Analyse(source, offset, nullptr, true, true, &seen);
        Vmx_Analyse(source, offset, nullptr, true, false, &seen);
    }
    iObjectLoadMode = FILTER_LOAD_FLAT;
    const int read = Vmx_ReadDocument(source, nullptr);
    if (!vmxfuzz::ModelConsistent())
        __builtin_trap();
    if (!read && (iNbLayer != 1 || Layer_GetPtr(0)->iNbNode || Layer_GetPtr(0)->iNbObject || iNbPalette || iNbPov ||
                  iNbCombinaison))
        __builtin_trap();
    Console_Close();
    Headless_Reset();
    return 0;
}
