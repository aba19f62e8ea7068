// Random and mutated bindings blocks through the reader, against the
// program's command table. A refused block must leave the bindings exactly as they
// were; an accepted one must give gestures whose codes are all directions.
//
// Run with a corpus folder: when it is empty it is seeded with a block
// written by the program's own writer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless.h"

#include "model/alloc.h"

#include "shell/accelerator.h"
#include "shell/commandrows.h"

#include "fuzz/corpus.h"

namespace {

void Stock()
{
    Accelerator_FreeAll();
    XControl_SetStock(NB_FUNC_CLASS, aFuncClass, NB_FUNC, aFunc, nullptr, NB_TOOLBAR_CLASS, aToolbarClass,
                      NB_TOOL_BUTTON, aToolButton, nullptr, 1, 1, &pKeyBindings);
    Stroke s{};
    for (int i = 0; i < 4; ++i)
        Stroke_AddPoint(nullptr, &s, i * 10, i * i);
    Accelerator_SetGesture(1, &s);
}

std::string Fingerprint()
{
    std::string f(reinterpret_cast<const char*>(pKeyBindings), static_cast<size_t>(NB_FUNC) * sizeof(KeyBinding));
    for (size_t i = 0; i < static_cast<size_t>(NB_FUNC); ++i)
        if (const Stroke* s = Accelerator_GetStroke(static_cast<int>(i)); s && s->count > 0)
            f.append(reinterpret_cast<const char*>(s->points), static_cast<size_t>(s->count) * sizeof(POINT));
    return f;
}

void SeedCorpus(const std::string& dir)
{
    if (!Fuzz_CorpusIsEmpty(dir))
        return;
    unsigned char* block = nullptr;
    int size = 0;
    if (!Accelerator_StoreBlock(&block, &size))
        return;
    if (FILE* f = std::fopen((dir + "/written").c_str(), "wb")) {
        std::fwrite(block, 1, static_cast<size_t>(size), f);
        std::fclose(f);
    }
    ALLOCPTR(&block, 0, 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Platform_Init("headless");
    Skarnel_Init();
    HWND host = CreateWindowEx(0, "STATIC", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    XControl_Register(host, 15);
    Stock();
    for (int i = 1; i < *argc; i++)
        if ((*argv)[i][0] != '-')
            SeedCorpus((*argv)[i]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Stock();
    const std::string before = Fingerprint();
    // A copy of exactly the input's size, so reading past it is caught.
    std::vector<uint8_t> bytes(data, data + size);
    const unsigned char* p = bytes.data();
    const int ok = Accelerator_ReadBlock(&p, bytes.data() + bytes.size(), nullptr, 0);
    if (!ok && Fingerprint() != before)
        __builtin_trap();
    for (size_t i = 0; ok && i < static_cast<size_t>(NB_FUNC); ++i) {
        const Stroke* s = Accelerator_GetStroke(static_cast<int>(i));
        for (int k = 0; s && s->codes && k + 1 < s->count; ++k)
            if (s->codes[k] < 0 || s->codes[k] > 7)
                __builtin_trap();
        if (s && s->count >= 2)
            Stroke_Recognize(s);
    }
    Headless_RunUntilIdle();
    return 0;
}
