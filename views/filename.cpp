// Filter lists for the standard file dialogs and the one road through which
// every file of the program is chosen; its hook centres the dialog and, in
// save dialogs, puts the chosen type's extension on the typed name.
#include "views/filename.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "skarnel/dialogbar.h"
#include "skarnel/skarnel.h"

#include "model/alloc.h"
#include "sdk/velmora_model.h"

#include "views/appwindow.h"

namespace {

// Builds the filter lists of the file dialogs and runs the open and save dialogs with them.
// FileName_MakeFilter writes pairs of description and pattern, each text ended by a zero and the
// list by one more. FileName_GetFileName takes such a list, splits the given path into folder and
// name, and returns the chosen path with the number of the chosen pair. While the dialog is up,
// its hook looks in the same list for the extension to put on the name.
const char* ProductName() { return szProductName[0] ? szProductName : "Velmora"; }

// "Velmora" and "VMW" append "Velmora (*.VMW)", a zero, "*.VMW" and a zero. The zeros are pushed
// separately because append stops at the end of a C string.
void AddPair(std::string* list, const char* description, const char* extension)
{
    char text[PLUGIN_NAME_LEN * 2 + 16];
    std::snprintf(text, sizeof text, "%s (*.%s)", description, extension);
    list->append(text);
    list->push_back('\0');
    std::snprintf(text, sizeof text, "*.%s", extension);
    list->append(text);
    list->push_back('\0');
}

// While this is null the lists simply carry no plug-in formats, so it has to be set before an open
// or save list is made.
FileName_PlugInFormats plugInFormats = nullptr;

void AddPlugIns(std::string* list, int save)
{
    if (!plugInFormats)
        return;
    int count = 0;
    const PluginRecord* table = plugInFormats(save, &count);
    for (int i = 0; table && i < count; i++)
        AddPair(list, table[i].szDescription, table[i].szExtension);
}

// The pattern of the index-th pair (from 1), or null past the end.
const char* PatternAt(const char* list, DWORD index)
{
    if (!list || index == 0)
        return nullptr;
    // Each round steps over one description and its pattern. An empty description is the list's
    // closing zero and ends the search.
    for (DWORD i = 1; *list; i++) {
        const char* pattern = list + std::strlen(list) + 1;
        if (!*pattern)
            return nullptr;
        if (i == index)
            return pattern;
        list = pattern + std::strlen(pattern) + 1;
    }
    return nullptr;
}

// Returning FALSE stops the enumeration, so the first edit control met is the one kept.
BOOL CALLBACK FindEdit(HWND hwnd, LPARAM out)
{
    char cls[32] = "";
    GetClassName(hwnd, cls, sizeof cls);
    if (strcasecmp(cls, "Edit") != 0)
        return TRUE;
    *reinterpret_cast<HWND*>(out) = hwnd;
    return FALSE;
}

void CentreOnScreen(HWND dialog)
{
    RECT r;
    if (!GetWindowRect(dialog, &r))
        return;
    const int w = r.right - r.left, h = r.bottom - r.top;
    SetWindowPos(dialog, nullptr, GetSystemMetrics(SM_CXSCREEN) / 2 - w / 2, GetSystemMetrics(SM_CYSCREEN) / 2 - h / 2,
                 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Swaps the extension for the chosen type's: with "*.BMP", "plan.vmw" becomes "plan.BMP" and
// "plan" becomes "plan.BMP" too. Whatever follows the last dot counts as the extension, so "v1.2"
// becomes "v1.BMP".
void RetypeExtension(HWND dialog, const OPENFILENAME* ofn)
{
    char name[MAX_PATH + 1] = "";
    SendMessage(dialog, CDM_GETSPEC, MAX_PATH, reinterpret_cast<LPARAM>(name));
    name[MAX_PATH] = 0;
    if (!name[0])
        return;
    HWND edit = nullptr;
    EnumChildWindows(dialog, FindEdit, reinterpret_cast<LPARAM>(&edit));
    if (!edit)
        return;
    const char* pattern = PatternAt(ofn->lpstrFilter, ofn->nFilterIndex);
    // "All files" names no extension to put on the name.
    if (!pattern || pattern[0] != '*' || std::strpbrk(pattern + 1, "*?;"))
        return;
    std::string retyped = name;
    // A dot in a folder typed with the name is no extension.
    const size_t folder = retyped.find_last_of("/\\");
    // In "a.b/plan" the dot is at 1 and the separator at 3, so nothing is cut and the result is
    // "a.b/plan.BMP".
    const size_t dot = retyped.find_last_of('.');
    if (dot != std::string::npos && (folder == std::string::npos || dot > folder))
        retyped.erase(dot);
    // Skips the star and keeps the dot of the pattern.
    retyped += pattern + 1;
    SetWindowText(edit, retyped.c_str());
}

// Calls must come in pairs, true then false. The flag changes before each redraw, so the bars are
// redrawn with its new value in place.
void LockInterface(bool lock)
{
    if (lock) {
        XDialog_AllEnable(0);
        XToolBar_AllEnable(0);
        bFlag[XMODE_MODAL] = 1;
        XToolBar_AllRedraw();
    } else {
        bFlag[XMODE_MODAL] = 0;
        XToolBar_AllRedraw();
        XDialog_AllEnable(1);
        XToolBar_AllEnable(1);
    }
}

}  // namespace

void FileName_SetPlugInFormats(FileName_PlugInFormats formats) { plugInFormats = formats; }

extern "C" {

// On success returns 1 with a newly allocated block in *filter. An unknown type without withAll
// still succeeds but gives an empty list, which FileName_GetFileName refuses.
int FileName_MakeFilter(char** filter, int type, int withAll)
{
    if (!filter)
        return 0;
    std::string list;
    switch (type) {
    case FILENAME_ENV: AddPair(&list, ProductName(), "ENV"); break;
    case FILENAME_AUTOSAVE: AddPair(&list, ProductName(), "VMW"); break;
    case FILENAME_ACC: AddPair(&list, LS(21000), "ACC"); break;
    case FILENAME_REC:
        list.append("Record (*.REC)").push_back('\0');
        list.append("*.REC").push_back('\0');
        break;
    case FILENAME_POV: AddPair(&list, LS(21020), "POV"); break;
    case FILENAME_BIB: AddPair(&list, LS(21030), "BIB"); break;
    case FILENAME_PAL: AddPair(&list, LS(21040), "PAL"); break;
    case FILENAME_LENS: AddPair(&list, LS(21050), "CVW"); break;
    case FILENAME_OPEN:
        // The order of the pairs matters, since FileName_GetFileName returns the pair's number:
        // here 1 is VMW and plug-ins start at 2.
        AddPair(&list, ProductName(), "VMW");
        AddPlugIns(&list, 0);
        break;
    case FILENAME_SAVE:
        // When saving, 1 is VMW, 2 is BMP and plug-ins start at 3; a pair put in between would
        // shift the numbers callers receive.
        AddPair(&list, ProductName(), "VMW");
        AddPair(&list, LS(26730), "BMP");
        AddPlugIns(&list, 1);
        break;
    default: break;
    }
    if (withAll) {
        char text[300];
        std::snprintf(text, sizeof text, "%s (*.*)", LS(21010));
        list.append(text).push_back('\0');
        list.append("*.*").push_back('\0');
    }
    // Many plug-ins with long texts may need more than the usual block; the
    // block is zero-filled, so the list always ends with its extra zero.
    const int size = std::max(kFileNameFilterSize, static_cast<int>(list.size()) + 2);
    *filter = nullptr;
    if (!ALLOCPTR(filter, 0, size))
        return 0;
    std::memcpy(*filter, list.data(), list.size());
    return 1;
}

// Returns the number of the chosen pair, from 1, or 0 when the arguments are refused or no file
// was chosen; path then keeps its old text. On success path is overwritten, so it must have room
// for kFileNamePathSize bytes.
int FileName_GetFileName(HWND owner, char* path, char* filter, int save, int autoTitle, int noOverwritePrompt,
                         int lockInterface)
{
    if ((save != 0 && save != 1) || !path || !filter || !filter[0])
        return 0;

    char file[kFileNamePathSize] = "";
    char folder[kFileNamePathSize] = "";
    std::snprintf(folder, sizeof folder, "%s", path);
    size_t cut = std::strlen(folder);
    while (cut > 0 && folder[cut - 1] != '\\' && folder[cut - 1] != '/')
        cut--;
    // For "/work/plan.vmw" cut is 6, giving "plan.vmw" and the folder "/work". The name is copied
    // out before the folder is shortened: for "/plan.vmw" the zero at folder[1] overwrites the
    // name's first letter.
    std::snprintf(file, sizeof file, "%s", folder + cut);
    if (cut == 1)
        folder[1] = 0;  // a file at the root keeps the root as its folder
    else if (cut > 1)
        folder[cut - 1] = 0;
    else
        folder[0] = 0;

    // The default extension is the first pattern's, unless it names none.
    char defExt[PLUGIN_NAME_LEN] = "";
    if (const char* first = PatternAt(filter, 1);
        first && std::strncmp(first, "*.", 2) == 0 && !std::strpbrk(first + 2, "*?;"))
        std::snprintf(defExt, sizeof defExt, "%s", first + 2);

    char title[256];
    std::snprintf(title, sizeof title, "%s", LS(!save ? 25000 : autoTitle == 1 ? 25060 : 25010));

    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.hInstance = GetModuleHandle(nullptr);
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = folder[0] ? folder : nullptr;
    ofn.lpstrTitle = title;
    ofn.lpstrDefExt = defExt[0] ? defExt : nullptr;
    // Carries the save flag to the hook, which changes extensions only when it is not zero.
    ofn.lCustData = save;
    ofn.lpfnHook = FileName_HookProc;
    // The hook needs both OFN_ENABLEHOOK, to be called at all, and OFN_EXPLORER, to receive the
    // CDN notifications it handles.
    ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_HIDEREADONLY;
    if (!save)
        ofn.Flags |= OFN_FILEMUSTEXIST;
    else
        ofn.Flags |=
            OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN | (noOverwritePrompt == 1 ? DWORD{0} : DWORD{OFN_OVERWRITEPROMPT});

    const bool lock = lockInterface == 1;
    if (lock)
        LockInterface(true);
    const BOOL chosen = save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
    // Unlocks before the result is looked at, so a cancelled dialog does not leave the interface
    // disabled.
    if (lock)
        LockInterface(false);
    if (!chosen)
        return 0;
    std::snprintf(path, kFileNamePathSize, "%s", file);
    return static_cast<int>(ofn.nFilterIndex);
}

UINT_PTR CALLBACK FileName_HookProc(HWND hook, UINT msg, WPARAM, LPARAM lParam)
{
    if (msg != WM_NOTIFY || !lParam)
        return 0;
    const auto* note = reinterpret_cast<const OFNOTIFY*>(lParam);
    // In an Explorer-style dialog the hook gets a child window; the dialog to centre and retype in
    // is its parent.
    HWND dialog = GetParent(hook);
    if (note->hdr.code == CDN_INITDONE)
        CentreOnScreen(dialog);
    else if (note->hdr.code == CDN_TYPECHANGE && note->lpOFN && note->lpOFN->lCustData)
        RetypeExtension(dialog, note->lpOFN);
    return 0;
}

}  // extern "C"
