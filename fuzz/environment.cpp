// Random and mutated environment streams through the loader, on a main
// window with its dock areas and a small command table. A refused stream
// must make no bar and leave the bindings as they were.
//
// Run with a corpus folder: when it is empty it is seeded with the stream
// the program writes for a layer bar and a toolbar.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/corpus.h"
#include "platform/headless.h"
#include "shell/accelerator.h"
#include "shell/commandrows.h"
#include "shell/environment.h"
#include "shell/layerbar.h"
#include "shell/main.h"

namespace {

std::vector<CommandRow> rows;
std::vector<CommandClass> classes{{1, "Fichier"}, {11, "Outils g\xE9n\xE9raux"}};
std::vector<XButtonInfo> stock;

CommandRow Row(int id, int cls, int key)
{
    CommandRow r{};
    r.id = id;
    r.cls = cls;
    std::snprintf(r.name, sizeof r.name, "command %d", id);
    r.key = key;
    return r;
}

void Stock()
{
    Accelerator_FreeAll();
    XControl_SetStock(static_cast<int>(classes.size()), classes.data(), static_cast<int>(rows.size()), rows.data(),
                      nullptr, 0, nullptr, static_cast<int>(stock.size()), stock.data(), nullptr, 1, 1,
                      &pKeyBindings);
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
    XButtonInfo buttons[2] = {stock[0], stock[1]};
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

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Platform_Init("headless");
    Skarnel_Init();
    hwndMain = CreateWindowEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                              nullptr);
    XControl_Register(hwndMain, 15);
    XControl_CreateDockWindow(hwndMain);
    Layer_RegisterWindowClass();
    rows = {Row(300, 1, 'N'), Row(387, 11, 0), Row(395, 11, 'V')};
    XButtonInfo combo{};
    combo.category = 11;
    combo.kind = 8;
    combo.image = 16;
    combo.idPlain = 387;
    combo.comboWidth = 150;
    XButtonInfo button{};
    button.category = 11;
    button.kind = 2;
    button.idPlain = 395;
    stock = {button, combo};
    Stock();
    for (int i = 1; i < *argc; i++)
        if ((*argv)[i][0] != '-')
            SeedCorpus((*argv)[i]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Stock();
    const std::string before(reinterpret_cast<const char*>(pKeyBindings), rows.size() * sizeof(KeyBinding));
    std::vector<uint8_t> bytes(data, data + size);
    const int ok = EnvironmentManager_LoadBytes(bytes.data(), static_cast<int>(bytes.size()), 0);
    if (!ok && (XToolBar_GetInfo(nullptr) != 0 || XDialog_GetInfo(nullptr) != 0 ||
                before != std::string(reinterpret_cast<const char*>(pKeyBindings), rows.size() * sizeof(KeyBinding))))
        __builtin_trap();
    Clear();
    Headless_RunUntilIdle();
    return 0;
}
