// Random and mutated environment streams through the loader, on a main
// window with its dock areas and the program's command table. A refused stream
// must make no bar and leave the bindings as they were.
//
// Run with a corpus folder: when it is empty it is seeded with the stream
// the program writes for a layer bar and a toolbar.
#include "shell/environment.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless.h"

#include "shell/accelerator.h"
#include "shell/commandrows.h"
#include "shell/layerbar.h"
#include "shell/main.h"

#include "fuzz/corpus.h"

namespace {

void Stock()
{
    Accelerator_FreeAll();
    XControl_SetStock(NB_FUNC_CLASS, aFuncClass, NB_FUNC, aFunc, nullptr, NB_TOOLBAR_CLASS, aToolbarClass,
                      NB_TOOL_BUTTON, aToolButton, nullptr, 1, 1, &pKeyBindings);
}

void Clear()
{
    XToolBar_DeleteAll();
    XDialog_DeleteAll();
}

void SeedCorpus(const std::string& dir)
{
    if (!Fuzz_CorpusIsEmpty(dir))
        return;
    XDialogItemInfo item{1000, 0, 0, 0, 200, 60, "classlayer"};
    XDialogInfo bar{};
    bar.visible = 1;
    bar.type = BAR_LAYER;
    bar.flags = 0x100;
    bar.itemCount = 1;
    bar.items = &item;
    bar.frame = RECT{0x7FFFFFFF, 0, 0, 0};
    EnvironmentManager_CreateLayerBar(&bar);
    XButtonInfo buttons[2] = {aToolButton[0], aToolButton[0]};
    for (const XButtonInfo& row : aToolButton) {
        if (row.idPlain == 395)
            buttons[0] = row;
        if (row.idPlain == 387)
            buttons[1] = row;
    }
    XToolBarInfo toolbar{};
    toolbar.visible = 1;
    toolbar.id = 1008;
    toolbar.flags = 0x11;
    std::snprintf(toolbar.name, sizeof toolbar.name, "%s", "Outils g\xE9n\xE9raux");
    toolbar.itemCount = 2;
    toolbar.items = buttons;
    toolbar.docked = toolbar.floating = RECT{-1, -1, -1, -1};
    toolbar.buttonWidth = toolbar.buttonHeight = 24;
    XToolBar_Create(hwndMain, &toolbar);
    EnvironmentManager_Save((dir + "/written").c_str());
    Clear();
}

}  // namespace

// Fontconfig, loaded with the first text drawn, loses a block of its own
// configuration for the life of the process; the leak check after an input
// would blame that input.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Platform_Init("headless");
    Skarnel_Init();
    hwndMain =
        CreateWindowEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    XControl_Register(hwndMain, 15);
    XControl_CreateDockWindow(hwndMain);
    Layer_RegisterWindowClass();
    Stock();
    for (int i = 1; i < *argc; i++)
        if ((*argv)[i][0] != '-')
            SeedCorpus((*argv)[i]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Stock();
    const std::string before(reinterpret_cast<const char*>(pKeyBindings),
                             static_cast<size_t>(NB_FUNC) * sizeof(KeyBinding));
    std::vector<uint8_t> bytes(data, data + size);
    const int ok = EnvironmentManager_LoadBytes(bytes.data(), static_cast<int>(bytes.size()), 0);
    if (!ok && (XToolBar_GetInfo(nullptr) != 0 || XDialog_GetInfo(nullptr) != 0 ||
                before != std::string(reinterpret_cast<const char*>(pKeyBindings),
                                      static_cast<size_t>(NB_FUNC) * sizeof(KeyBinding))))
        __builtin_trap();
    Clear();
    Headless_RunUntilIdle();
    return 0;
}
