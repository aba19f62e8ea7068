// The File menu's roads. Every road locks the interface while it reads or
// writes (interface mode 5, the toolbars redrawn, the wait cursor), so that
// no command runs in the middle of a document being replaced.
#include "shell/file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "skarnel/skarnel.h"

#include "model/alloc.h"
#include "model/combinaison.h"
#include "model/extrema.h"
#include "model/layer.h"
#include "model/layerwin.h"
#include "model/metrics.h"
#include "model/modelview.h"
#include "model/safefile.h"
#include "model/toolstate.h"
#include "model/undo.h"
#include "model/utils.h"
#include "model/variable.h"

#include "views/cancel.h"
#include "views/draw.h"
#include "views/export.h"
#include "views/filename.h"
#include "views/linestyle.h"
#include "views/pal.h"
#include "views/pick.h"
#include "views/plan.h"
#include "views/pov.h"
#include "views/render/opengl.h"

#include "tools/aidenum.h"

#include "shell/main.h"
#include "shell/natif.h"
#include "shell/plugin.h"

char szDocPath[FILE_PATH_SIZE] = "";
char* pRecentFiles = nullptr;
int iNbRecentFiles = 0;
char szAutoSavePath[FILE_PATH_SIZE] = "";
int bReentryAutoSave = 0;
int iAutoSaveMinutes = 15;
int bAutoSave = 1;

namespace {

constexpr const char* kNative = "VMW";
constexpr int kUntitled = 25020;

// The title shows our path from the start.
const bool kTitleHooked = (pszTitleDocument = szDocPath, true);

// Open choices: 1 native, 2 + i reader i, iNbFilterRead + 2 all files, 0 none.
int AllFilesChoice() { return iNbFilterRead + 2; }

// A path into a buffer of `size` characters, cut to fit.
void Copy(char* to, const char* from, size_t size)
{
    const size_t n = from ? strnlen(from, size - 1) : 0;
    std::memmove(to, from ? from : "", n);
    to[n] = 0;
}

void SetUntitled(char* path) { Copy(path, LS(kUntitled), FILE_PATH_SIZE); }

// Interface mode 5 keeps commands from running while a document is replaced.
void Lock(bool on)
{
    bFlag[XMODE_MODAL] = on ? 1 : 0;
    XToolBar_AllRedraw();
}

void RepaintDrawingNow()
{
    if (hwndDraw)
        RedrawWindow(hwndDraw, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// The part of a path after its last folder separator.
const char* NameOf(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p; p++)
        if (*p == '/' || *p == '\\')
            name = p + 1;
    return name;
}

// The path with its extension, if any, replaced by the native one; folders
// keep their dots.
void NativeName(char* path, size_t size)
{
    if (const char* ext = File_Extension(path))
        path[ext - 1 - path] = 0;
    std::strncat(path, ".", size - std::strlen(path) - 1);
    std::strncat(path, kNative, size - std::strlen(path) - 1);
}

// The end of a save road: a failed write beeps (the writer told why).
int EndSave(int result)
{
    if (!result)
        ErrorBeep(0, __FILE__, __LINE__);
    WaitCursor(0);
    Lock(false);
    return result;
}

// Whether the file opens for reading as a document, and how many bytes it
// holds; on failure the system's error is set.
bool Readable(const char* path, int64_t* size = nullptr)
{
    HANDLE file = Natif_OpenForReading(path);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    if (size) {
        DWORD high = 0;
        const DWORD low = GetFileSize(file, &high);
        *size = int64_t(uint64_t(high) << 32 | low);
    }
    CloseHandle(file);
    return true;
}

void EndSteps() { Lock(false); }

// The file cannot be read at all: the open ends and says why.
void OpenFailed(const char* path, DWORD error)
{
    WaitCursor(0);
    EndSteps();
    File_OpenFailureBox(path, error);
}

// No reader could make anything of the file: the open ends here, and the
// document stays as it was.
void NoFilterBox()
{
    bFlag[XMODE_MODAL] = 0;
    DestroyCancel();
    RepaintDrawingNow();
    MessageBox(Utils_GetBoxOwner(), LS(25030), LS(25000), MB_OK | MB_ICONWARNING);
    WaitCursor(0);
    XToolBar_AllRedraw();
}

int ReaderForExtension(const char* ext)
{
    for (int i = 0; ext && i < iNbFilterRead; i++)
        if (strcasecmp(pFilterRead[i].szExtension, ext) == 0)
            return i;
    return -1;
}

int CallPlugIn(const PluginRecord& record, const char* path)
{
    PluginFileProc entry = reinterpret_cast<PluginFileProc>(reinterpret_cast<void*>(record.pEntry));
    return entry ? entry(path) : 0;
}

void RemoveRecent(int index)
{
    if (index < 0 || index >= iNbRecentFiles || !pRecentFiles)
        return;
    std::memmove(File_RecentEntry(index), File_RecentEntry(index + 1),
                 size_t(iNbRecentFiles - index - 1) * FILE_RECENT_SIZE);
    std::memset(File_RecentEntry(iNbRecentFiles - 1), 0, FILE_RECENT_SIZE);
}

void SuccessTail(const char* path)
{
    // A save of this document that was killed left its temporary file
    // beside it, and maybe no recent-list entry for start-up to sweep by.
    SafeFile_RemoveStale(path);
    Layer_UpdateStatusBar();
    Model_Calcul(5, &rectDrawWin);
    if (hwndLayer)
        RedrawWindow(hwndLayer, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
    Copy(szDocPath, path, sizeof szDocPath);
    Model_SetViewType(iLastShow);
    Model_ResetViewHistory();
    Model_PushViewHistory();
    File_AddToRecent();
    if (pCurPov && hwndDraw)
        Draw_SetWindowMode(pCurPov->iWindowMode);
}

// Reads through the plug-ins: the chosen reader, the reader of the
// extension, or the first recogniser that knows the file. -1 when no reader
// took the file, else the reader's result.
int ReadByPlugIn(int choice, const char* path)
{
    int reader = -1;
    if (choice >= 2 && choice < AllFilesChoice())
        reader = choice - 2;
    else
        reader = ReaderForExtension(File_Extension(path));
    for (int i = 0; reader < 0 && i < iNbFilterAccept && i < iNbFilterRead; i++)
        if (CallPlugIn(pFilterAccept[i], path) == 1)
            reader = i;
    if (reader < 0)
        return -1;
    const int result = CallPlugIn(pFilterRead[reader], path);
    DestroyCancel();
    return result;
}

// Save As without its answer to the command: -1 when the dialog was
// cancelled. *saved tells whether the document itself went to a file.
int SaveAs(bool* saved)
{
    *saved = false;
    char name[kFileNamePathSize];
    if (File_IsUntitled(szDocPath))
        Copy(name, "*", sizeof name);
    else
        Copy(name, szDocPath, sizeof name);
    NativeName(name, sizeof name);

    char* filter = nullptr;
    if (!FileName_MakeFilter(&filter, FILENAME_SAVE, 0))
        return 0;
    const int choice = FileName_GetFileName(Utils_GetBoxOwner(), name, filter, 1, 0, 0, 1);
    ALLOCPTR(&filter, 0, 0);
    if (choice == 0)
        return -1;
    if (bRabattement == 1)
        Model_Rabattement();

    int result = 0;
    if (choice == 1) {
        WaitCursor(1);
        Lock(true);
        result = Natif_Write(name, 1);
        *saved = result != 0;
    } else if (choice == 2) {
        // A picture is no document: the document keeps its path and state.
        if (Bitmap_AskSize() == 1)
            Bitmap_SaveView(name);
        return 1;
    } else if (choice - 3 < iNbFilterWrite) {
        CreateCancel(hwndMain, int(std::strlen(name)));
        SetCancelText(name);
        KillTime();
        WaitCursor(1);
        Lock(true);
        result = CallPlugIn(pFilterWrite[choice - 3], name);
        DestroyCancel();
        *saved = result != 0;
    } else {
        return 0;
    }
    if (result) {
        Copy(szDocPath, name, sizeof szDocPath);
        Model_SetWindowTitle();
        File_AddToRecent();
        bDocumentModified = 0;
    }
    return EndSave(result);
}

// File_Save, with the same distinction for an untitled document.
int Save(bool* saved)
{
    *saved = false;
    if (File_IsUntitled(szDocPath))
        return SaveAs(saved);
    // A document read from another format is saved beside it, natively.
    const char* ext = File_Extension(szDocPath);
    if (!ext || strcasecmp(ext, kNative) != 0) {
        char native[FILE_PATH_SIZE];
        Copy(native, szDocPath, sizeof native);
        NativeName(native, sizeof native);
        HANDLE existing = CreateFile(native, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (existing != INVALID_HANDLE_VALUE) {
            CloseHandle(existing);
            ErrorBeep(0, __FILE__, __LINE__);
            if (MessageBox(Utils_GetBoxOwner(), LS(25240), native, MB_YESNO | MB_ICONQUESTION) == IDNO)
                return 0;
        }
        Copy(szDocPath, native, sizeof szDocPath);
    }
    WaitCursor(1);
    if (bRabattement == 1)
        Model_Rabattement();
    Model_SetWindowTitle();
    File_AddToRecent();
    Lock(true);
    const int result = Natif_Write(szDocPath, 1);
    if (result) {
        bDocumentModified = 0;
        *saved = true;
    }
    return EndSave(result);
}

}  // namespace

const char* File_Extension(const char* path)
{
    if (!path)
        return nullptr;
    const char* dot = std::strrchr(NameOf(path), '.');
    return dot ? dot + 1 : nullptr;
}

int File_IsUntitled(const char* path) { return !path || !path[0] || std::strcmp(path, LS(kUntitled)) == 0; }

extern "C" {

char* File_RecentEntry(int n)
{
    if (!pRecentFiles || n < 0 || n >= iNbRecentFiles)
        return nullptr;
    return pRecentFiles + size_t(n) * FILE_RECENT_SIZE;
}

int File_AllocRecentList(int count)
{
    File_FreeRecentList();
    if (count < 1)
        count = 1;
    if (!ALLOCPTR(&pRecentFiles, 0, count * FILE_RECENT_SIZE))
        return 0;
    iNbRecentFiles = count;
    return 1;
}

void File_FreeRecentList(void)
{
    if (pRecentFiles)
        ALLOCPTR(&pRecentFiles, 0, 0);
    pRecentFiles = nullptr;
    iNbRecentFiles = 0;
}

void File_FreeDocument(void)
{
    Layer_DeleteAll();
    Pov_FreeAll();
    Undo_ClearAll();
    Pal_FreeAll();
    Model_ResetRenderCache();
    OpenGL_DeleteList();
    Combinaison_FreeAll();
    Plan_FreeAll();
    Proj_FreeAll();
}

void File_New(void)
{
    std::memset(pickHistory, 0, sizeof pickHistory);
    std::memset(&pickCur, 0, sizeof pickCur);
    File_FreeDocument();
    Variable_PurgeModelVariables();
    bRabattement = 0;
    bDocumentModified = 0;
    if (pCurPov) {
        pCurPov->flZoom = 1;
        pCurPov->flPanX = pCurPov->flPanY = 0;
        pCurPov->iRenderMode = RENDER_WIREFRAME;
        Pov_AutoPerspective(pCurPov, &rectDrawWin);
    }
    Pal_LoadStandard();
    EditLine_InitDefaultStyles();
    iLayerMode = LAYER_MODE_ALL;
    SetUntitled(szDocPath);
    SetUntitled(szAutoSavePath);
    Model_SetViewType(iLastShow);
    Model_ResetViewHistory();
    Model_PushViewHistory();
    XToolBar_AllRedraw();
    if (hwndLayer)
        RedrawWindow(hwndLayer, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE);
    if (hwndDraw)
        RedrawWindow(hwndDraw, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE);
}

void File_Open(int index, const char* given)
{
    XToolBar_AllRedraw();
    char path[FILE_PATH_SIZE] = "";
    int choice = 0;
    if (given) {
        Copy(path, given, sizeof path);
        const char* ext = File_Extension(path);
        choice = ext && strcasecmp(ext, kNative) == 0 ? 1 : AllFilesChoice();
    } else if (index < 0) {
        if (const char* last = File_RecentEntry(0); last && last[0]) {
            Copy(path, last, sizeof path);
            char* name = const_cast<char*>(NameOf(path));
            *name = 0;
        }
        char* filter = nullptr;
        if (!FileName_MakeFilter(&filter, FILENAME_OPEN, 1)) {
            EndSteps();
            return;
        }
        char chosen[kFileNamePathSize];
        Copy(chosen, path, sizeof chosen);
        choice = FileName_GetFileName(Utils_GetBoxOwner(), chosen, filter, 0, 0, 0, 1);
        ALLOCPTR(&filter, 0, 0);
        bFlag[XMODE_MODAL] = 0;
        RepaintDrawingNow();
        if (choice == 0) {
            EndSteps();
            return;
        }
        Copy(path, chosen, sizeof path);
    } else {
        const char* entry = File_RecentEntry(index);
        if (!entry || !entry[0]) {
            EndSteps();
            return;
        }
        Copy(path, entry, sizeof path);
        const char* ext = File_Extension(path);
        if (!ext) {
            choice = AllFilesChoice();
        } else if (strcasecmp(ext, kNative) == 0) {
            choice = 1;
        } else {
            const int reader = ReaderForExtension(ext);
            if (reader < 0) {
                EndSteps();
                return;
            }
            choice = 2 + reader;
        }
        if (!Readable(path)) {
            const DWORD error = GetLastError();
            // A file that is there but cannot be read keeps its entry.
            if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
                OpenFailed(path, error);
                return;
            }
            ErrorBeep(0, __FILE__, __LINE__);
            MessageBox(Utils_GetBoxOwner(), LS(25230), path, MB_OK | MB_ICONWARNING);
            RemoveRecent(index);
            EndSteps();
            return;
        }
    }

    Lock(true);
    WaitCursor(1);
    if (choice == 1 || choice == AllFilesChoice()) {
        const int read = Natif_ReadDocument(path);
        switch (read) {
        case NATIF_READ_DONE: SuccessTail(path); [[fallthrough]];
        case NATIF_READ_FAILED:  // a damaged native document has said what is wrong with it
            WaitCursor(0);
            EndSteps();
            return;
        case NATIF_READ_CANNOT_OPEN:
            // The filters' road first cuts the dialog's all-files pattern.
            if (choice == 1 || !std::strchr(NameOf(path), '*')) {
                OpenFailed(path, GetLastError());
                return;
            }
            break;
        default:
            // Named as a native document, and none.
            if (choice == 1) {
                NoFilterBox();
                return;
            }
            break;
        }
    }
    // The all-files pattern left in the name by the dialog.
    if (char* dot = std::strrchr(path, '.'); dot && dot[1] == '*')
        *dot = 0;
    int result = -1;
    int64_t size = 0;
    if (!Readable(path, &size)) {
        OpenFailed(path, GetLastError());
        return;
    }
    // Nothing in an empty file is for any reader to take.
    if (size > 0) {
        CreateCancel(hwndMain, int(std::strlen(path)));
        SetCancelText(path);
        KillTime();
        result = ReadByPlugIn(choice, path);
    }
    if (result < 0) {
        NoFilterBox();
        return;
    }
    if (result == 0) {
        Layer_DeleteAll();
    } else {
        for (int s = iFirstLayer; s <= iLastLayer; s++) {
            if (Layer* l = pLayer[s]) {
                Model_CalculLayerExtrema(l);
                l->uFlags |= LAYER_FACETS_CHANGED | LAYER_COTATIONS_STALE;
            }
        }
        if (pCurPov)
            Pov_AutoPerspective(pCurPov, &rectDrawWin);
        AideNum_ShowUnit();
        SuccessTail(path);
    }
    WaitCursor(0);
    EndSteps();
}

int File_Save(void)
{
    bool saved;
    const int result = Save(&saved);
    // A cancelled Save As saved nothing.
    return result < 0 ? 0 : result;
}

int File_SaveAs(void)
{
    bool saved;
    const int result = SaveAs(&saved);
    return result < 0 ? 1 : result;
}

int File_NeedsSave(void)
{
    if (bDocumentModified != 1)
        return 0;
    for (int s = iFirstLayer; s <= iLastLayer; s++)
        if (pLayer && pLayer[s] && pLayer[s]->iNbNode > 0)
            return 1;
    return 0;
}

int File_AskToSave(void)
{
    if (!File_NeedsSave())
        return 1;
    std::string caption = NameOf(szDocPath);
    caption += LS(25150);
    ErrorBeep(0, __FILE__, __LINE__);
    switch (MessageBox(Utils_GetBoxOwner(), LS(25160), caption.c_str(), MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: {
        // Only a document really saved lets the caller go on: a cancelled
        // Save As or a picture would lose the changes.
        bool saved;
        Save(&saved);
        return saved ? 1 : 0;
    }
    case IDNO: return 1;
    default: return 0;
    }
}

void File_OpenFailureBox(const char* path, DWORD error)
{
    char reason[300];
    Utils_FileErrorReason(error, path, 0, reason, sizeof reason);
    char text[800];
    std::snprintf(text, sizeof text, LS(22720), path ? path : "", reason);
    MessageBox(Utils_GetBoxOwner(), text, LS(26380), MB_OK | MB_ICONWARNING);
}

void File_RemoveStaleTemporaries(void)
{
    for (int i = 0; i < iNbRecentFiles && File_RecentEntry(i)[0]; i++)
        SafeFile_RemoveStale(File_RecentEntry(i));
}

void File_AddToRecent(void)
{
    if (!pRecentFiles || iNbRecentFiles < 1)
        return;
    int found = -1;
    for (int i = 0; i < iNbRecentFiles && found < 0; i++)
        if (strcasecmp(File_RecentEntry(i), szDocPath) == 0)
            found = i;
    if (found == 0)
        return;
    const int moved = found > 0 ? found : iNbRecentFiles - 1;
    if (moved > 0)
        std::memmove(File_RecentEntry(1), File_RecentEntry(0), size_t(moved) * FILE_RECENT_SIZE);
    Copy(File_RecentEntry(0), szDocPath, FILE_RECENT_SIZE);
}

void File_RecentPopup(void)
{
    if (!pRecentFiles || !pRecentFiles[0]) {
        ErrorBeep(0, __FILE__, __LINE__);
        return;
    }
    HMENU menu = CreatePopupMenu();
    for (int i = 0; i < iNbRecentFiles && File_RecentEntry(i)[0]; i++)
        AppendMenu(menu, MF_STRING, FILE_RECENT_FIRST_COMMAND + UINT(i), File_RecentEntry(i));
    POINT at;
    GetCursorPos(&at);
    TrackPopupMenu(menu, TPM_CENTERALIGN | TPM_LEFTBUTTON | TPM_RIGHTBUTTON, at.x, at.y, 0, hwndMain, nullptr);
    DestroyMenu(menu);
}

int File_AutoSave(void)
{
    if (bReentryAutoSave == 1)
        return 1;
    bReentryAutoSave = 1;
    if (File_IsUntitled(szAutoSavePath)) {
        char name[kFileNamePathSize];
        std::snprintf(name, sizeof name, "%s%s", LS(25170), kNative);
        char* filter = nullptr;
        int choice = 0;
        if (FileName_MakeFilter(&filter, FILENAME_AUTOSAVE, 0)) {
            choice = FileName_GetFileName(Utils_GetBoxOwner(), name, filter, 1, 1, 0, 1);
            ALLOCPTR(&filter, 0, 0);
        }
        if (choice == 0) {
            bReentryAutoSave = 0;
            return 0;
        }
        Copy(szAutoSavePath, name, sizeof szAutoSavePath);
    }
    if (std::strcmp(szAutoSavePath, szDocPath) == 0 &&
        MessageBox(Utils_GetBoxOwner(), LS(25080), LS(25060), MB_YESNO | MB_DEFBUTTON2 | MB_ICONERROR) != IDYES) {
        SetUntitled(szAutoSavePath);
        bReentryAutoSave = 0;
        return 0;
    }
    WaitCursor(1);
    Lock(true);
    if (!Natif_Write(szAutoSavePath, 0))
        ErrorBeep(0, __FILE__, __LINE__);
    WaitCursor(0);
    Lock(false);
    bReentryAutoSave = 0;
    return 1;
}

void File_ArmAutoSaveTimer(HWND main)
{
    if (!main)
        return;
    KillTimer(main, FILE_AUTOSAVE_TIMER);
    if (bAutoSave == 1)
        SetTimer(main, FILE_AUTOSAVE_TIMER, UINT(std::clamp(iAutoSaveMinutes, 1, 999)) * 60000u, nullptr);
}

void File_OnAutoSaveTimer(HWND main)
{
    if (!File_NeedsSave())
        return;
    KillTimer(main, FILE_AUTOSAVE_TIMER);
    for (int i = 0; i < XMODE_COUNT; i++) {
        if (bFlag[i] == 1) {
            SetTimer(main, FILE_AUTOSAVE_TIMER, FILE_AUTOSAVE_RETRY_MS, nullptr);
            return;
        }
    }
    File_AutoSave();
    File_ArmAutoSaveTimer(main);
}

}  // extern "C"

void File_CommandNew(void)
{
    if (File_AskToSave() == 1)
        File_New();
}

void File_CommandOpen(void)
{
    if (File_AskToSave() != 1)
        return;
    File_New();
    File_Open(-1, nullptr);
}

void File_CommandPreviousVersion(void)
{
    if (File_AskToSave() == 0)
        return;
    char kept[FILE_PATH_SIZE];
    Copy(kept, szDocPath, sizeof kept);
    File_New();
    if (File_IsUntitled(kept))
        return;
    Copy(szDocPath, kept, sizeof szDocPath);
    File_Open(0, nullptr);
}

void File_CommandOpenRecent(int n)
{
    if (File_AskToSave() == 0)
        return;
    File_New();
    File_Open(n, nullptr);
}
