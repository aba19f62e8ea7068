// Random and mutated Macintosh documents read by path together with their
// companion resource file, as the filter reads them from disk: the input's
// first four bytes (big-endian) give the length of the data fork, the fork
// follows, and what remains is the ".RFK" file beside it. The recogniser and
// the whole read run on the two files; a refused document must leave the
// model as it was, a document read must leave only indices that point inside
// their layers.
//
// Run with a corpus folder: when it is empty it is seeded with the sample
// document and its resources, bare and with a field database.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/headless.h"

#include "flt/common/filter_frame.h"
#include "flt/vmx/vmx_console.h"
#include "flt/vmx/vmx_filter.h"

#include "fuzz/fuzz_support.h"
#include "fuzz/vmx_common.h"
#include "tests/plugins/vmx_fixture.h"

namespace {

// The two files as one input.
std::string Joined(const std::string& document, const std::string& resources)
{
    const uint32_t n = uint32_t(document.size());
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((n >> shift) & 0xFF);
    return out + document + resources;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Platform_Init("headless");
    Console_SetWindowless(true);
    using namespace vmxfixture;
    const Document withBase = vmxfuzz::SampleWithDatabase();
    const std::string fork = Fork(SampleResources());
    for (int i = 1; i < *argc; i++)
        if ((*argv)[i][0] != '-')
            vmxfuzz::Seed((*argv)[i], {{"sample", Joined(SampleDocument().Bytes_(), fork)},
                                       {"database", Joined(withBase.Bytes_(), fork)},
                                       {"no-resources", Joined(SampleDocument().Bytes_(), "")}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string document = fuzz::Scratch("companion.vmx"), resources = fuzz::Scratch("companion.RFK");
    const size_t head = size < 4 ? size : 4;
    size_t length = 0;
    for (size_t i = 0; i < head; i++)
        length = (length << 8) | data[i];
    const uint8_t* body = data + head;
    const size_t rest = size - head;
    if (length > rest)
        length = rest;
    fuzz::WriteFile(document, body, length);
    fuzz::WriteFile(resources, body + length, rest - length);

    vmxfuzz::FreshDocument();
    KVX_Accept(document.c_str());
    iObjectLoadMode = FILTER_LOAD_FLAT;
    HANDLE file = CreateFile(document.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    int read = 0;
    if (file != INVALID_HANDLE_VALUE) {
        read = Vmx_ReadDocument(VmxSource::OfFile(file), document.c_str());
        CloseHandle(file);
    }
    if (!vmxfuzz::ModelConsistent())
        __builtin_trap();
    if (!read && (iNbLayer != 1 || Layer_GetPtr(0)->iNbNode || Layer_GetPtr(0)->iNbObject || iNbPalette || iNbPov ||
                  iNbCombinaison))
        __builtin_trap();
    Console_Close();
    Headless_Reset();
    return 0;
}
