// Scripted answers to the model's modal dialogs on the headless platform.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/windows.h"

namespace coretest {

// Steps run one per idle turn of a modal dialog on the active window; past
// the last step the dialog is cancelled.
struct DialogScript {
    std::vector<std::function<void(HWND)>> steps;
    size_t next = 0;
    static void Hook(void* context)
    {
        auto* script = static_cast<DialogScript*>(context);
        HWND dlg = GetActiveWindow();
        if (script->next < script->steps.size())
            script->steps[script->next++](dlg);
        else if (dlg)
            PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
        // Something to wake the loop, so the next step comes even when a
        // step only sent messages.
        if (dlg)
            PostMessage(dlg, WM_NULL, 0, 0);
    }
    // Runs open() (which shows the dialog) with this script answering it.
    template <typename Open> int Run(Open open)
    {
        Headless_SetIdleHook(Hook, this);
        int result = open();
        Headless_SetIdleHook(nullptr, nullptr);
        return result;
    }
};

inline std::string ItemText(HWND dlg, int id)
{
    char text[128] = "";
    GetDlgItemText(dlg, id, text, sizeof text);
    return text;
}

inline void Click(HWND dlg, int id) { SendMessage(GetDlgItem(dlg, id), BM_CLICK, 0, 0); }

}  // namespace coretest
