// The library's frame: its shared drawing resources, the control block that
// ties it to its host, the host subclass, notifications, the command a button
// sends for the modifier keys held, key-binding texts, the XOR drag outline,
// its string loader and its error box.
#include <cstdio>
#include <cstring>

#include "skarnel/dialogbar.h"
#include "skarnel/internal.h"
#include "skarnel/toolbar.h"

// Loads and frees the shared drawing objects, takes over a host window's procedure and supplies
// the bars with commands, key texts and a drag outline. Two globals carry the state: res, filled
// by Skarnel_Init and emptied by Skarnel_Exit, and pCtrl, allocated by XControl_Register and freed
// by XControl_Unregister. Skarnel_Init comes first, since window classes, strings and drawing use
// its module handle and brushes. While pCtrl is set, the host's size and move messages pass
// through the bars' layout, and XControl_NotifyHost sends events back to the host.
XControl* pCtrl = nullptr;
int32_t bFlag[10] = {};
HPALETTE hPalette = nullptr;
int32_t bOffice97Look = 0;
int32_t bAdministrator = 0;

namespace skarnel {

Resources res;

int errorBox(const char* source, int line)
{
    char caption[16];
    snprintf(caption, sizeof caption, "%d", line);
    MessageBox(GetFocus(), source, caption, MB_OK | MB_ICONWARNING);
    return 0;
}

// Point sizes become pixel heights the way the screen measures them.
static HFONT makeFont(const char* face, int points)
{
    int dpi = 72;
    if (HDC dc = GetDC(nullptr)) {
        dpi = GetDeviceCaps(dc, LOGPIXELSY);
        ReleaseDC(nullptr, dc);
    }
    // A negative height asks for the character height without internal leading: at 96 dpi, 10
    // points give -MulDiv(10, 96, 72) = -13.
    return CreateFont(-MulDiv(points, dpi, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, face);
}

int windowListIndex(HWND const* list, int count, HWND window)
{
    if (!list || !window)
        return -1;
    for (int i = 0; i < count; ++i)
        if (list[i] == window)
            return i;
    return -1;
}

// The count goes up only after the block has grown, so a refused allocation leaves list and count
// in step.
bool windowListAppend(HWND** list, int32_t* count, HWND window, const char* source)
{
    const int n = *count;
    const int size = static_cast<int>(sizeof(HWND));
    if (!AllocPtr2_(list, *list ? n * size : 0, (n + 1) * size, source, __LINE__))
        return false;
    (*list)[n] = window;
    *count = n + 1;
    return true;
}

void windowListRemove(HWND** list, int32_t* count, int index, const char* source)
{
    const int n = *count;
    if (index < 0 || index >= n)
        return;
    // The tail closes the gap before the block shrinks, or the last handle would be cut off: with
    // n = 4 and index = 1, two handles move down one place.
    std::memmove(*list + index, *list + index + 1, sizeof(HWND) * static_cast<size_t>(n - index - 1));
    *count = n - 1;
    const int size = static_cast<int>(sizeof(HWND));
    if (n == 1)
        AllocPtr2_(list, 0, 0, source, __LINE__);
    else
        AllocPtr2_(list, n * size, (n - 1) * size, source, __LINE__);
}

}  // namespace skarnel

using namespace skarnel;

static HINSTANCE gInstance = nullptr;
static bool gLoaded = false;

HINSTANCE Skarnel_Instance(void) { return gInstance; }

// Calls are not counted: a second one while loaded just returns 1, and a single Skarnel_Exit
// unloads.
int Skarnel_Init(void)
{
    if (gLoaded)
        return 1;
    gInstance = Skarnel_ModuleHandle();
    if (!gInstance)
        return 0;
    char path[MAX_PATH];
    DWORD handle = 0;
    if (!GetModuleFileName(gInstance, path, sizeof path) || GetFileVersionInfoSize(path, &handle) == 0)
        return 0;
    res.closeBox = LoadBitmap(gInstance, MAKEINTRESOURCE(300));
    HBITMAP pattern = LoadBitmap(gInstance, MAKEINTRESOURCE(309));
    if (!res.closeBox || !pattern)
        return 0;
    res.lightGray = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    res.gray = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    res.activeCaption = CreateSolidBrush(GetSysColor(COLOR_ACTIVECAPTION));
    res.inactiveCaption = CreateSolidBrush(GetSysColor(COLOR_INACTIVECAPTION));
    res.shadow = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
    res.gauge = CreateSolidBrush(RGB(255, 255, 127));
    res.pattern = CreatePatternBrush(pattern);
    // The brush keeps its own copy of the pattern, so the bitmap can go at once.
    DeleteObject(pattern);
    res.arrow = LoadCursor(nullptr, IDC_ARROW);
    res.statusFont = makeFont("MS Sans Serif", 10);
    res.smallFont = makeFont("Small Fonts", 7);
    res.comboFont = makeFont("MS Sans Serif", 8);
    if (!res.activeCaption || !res.inactiveCaption || !res.shadow || !res.gauge || !res.pattern || !res.statusFont ||
        !res.smallFont || !res.comboFont)
        return 0;
    // Registration follows the resources, because the owner window classes take res.arrow as their
    // cursor.
    if (!Ownerwin_RegisterClasses() || !Dock_RegisterClass() || !StatusBar_RegisterClass() || !Toolbar_RegisterClass())
        return 0;
    LoadString(gInstance, 300, res.pilotTitle, sizeof res.pilotTitle);
    gLoaded = true;
    return 1;
}

void Skarnel_Exit(void)
{
    if (!gLoaded)
        return;
    // lightGray, gray and arrow are absent because they are stock or shared system objects, not
    // ours to delete.
    for (HGDIOBJ o :
         {static_cast<HGDIOBJ>(res.closeBox), static_cast<HGDIOBJ>(res.activeCaption),
          static_cast<HGDIOBJ>(res.inactiveCaption), static_cast<HGDIOBJ>(res.shadow), static_cast<HGDIOBJ>(res.gauge),
          static_cast<HGDIOBJ>(res.pattern), static_cast<HGDIOBJ>(res.statusFont), static_cast<HGDIOBJ>(res.smallFont),
          static_cast<HGDIOBJ>(res.comboFont)})
        if (o)
            DeleteObject(o);
    // Null handles make later drawing stop instead of using deleted objects: Window3D_DrawBorder
    // and Window3D_DrawCloseBox return early on them.
    res = Resources{};
    gLoaded = false;
}

// ---- control block ---------------------------------------------------------------

static LRESULT XControl_HostWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!pCtrl)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    if (msg == WM_SIZE) {
        // The layout runs first and hands the host its own WM_SIZE afterwards.
        if (wParam != SIZE_MINIMIZED)
            XResize_Resize();
        return 0;
    }
    // Minimising parks the window off the screen, a place that must not count as a new area for
    // the bars.
    if (msg == WM_MOVE && !IsIconic(hwnd)) {
        // A window manager may maximise or restore in two steps, the size
        // and then the place: the bars on the free area's edges follow the
        // move as they follow the size, and all stay inside.
        XToolBar_KeepInside();
        XDialog_KeepInside();
        FreeArea().remember();
    }
    return CallWindowProc(pCtrl->hostProc, hwnd, msg, wParam, lParam);
}

int XControl_Register(HWND host, int dockSides)
{
    if (!IsWindow(host))
        return 0;
    // The block must exist before the subclassing below, since the new procedure finds the host's
    // old one in it.
    if (!AllocPtr2_(&pCtrl, 0, sizeof(XControl), "DorvikCONTROLBAR", __LINE__))
        return 0;
    pCtrl->host = host;
    pCtrl->dockSides = dockSides;
    FreeArea::forget();
    pCtrl->hostProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(host, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(XControl_HostWndProc)));
    // Times are in milliseconds. Registration succeeds even when no tooltip window could be made.
    if (HWND tip = XTooltip_Create()) {
        SendMessage(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 3000);
        SendMessage(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 300);
        SendMessage(tip, TTM_SETDELAYTIME, TTDT_RESHOW, 200);
    }
    return 1;
}

int XControl_Unregister(void)
{
    if (!pCtrl)
        return 1;
    // The old procedure goes back before the block that holds it is freed; a host already
    // destroyed is left alone.
    if (IsWindow(pCtrl->host))
        SetWindowLongPtr(pCtrl->host, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pCtrl->hostProc));
    if (pCtrl->toolbars)
        AllocPtr2_(&pCtrl->toolbars, 0, 0, "DorvikCONTROLBAR", __LINE__);
    if (pCtrl->dialogBars)
        AllocPtr2_(&pCtrl->dialogBars, 0, 0, "DorvikCONTROLBAR", __LINE__);
    AllocPtr2_(&pCtrl, 0, 0, "DorvikCONTROLBAR", __LINE__);
    return 1;
}

// Stores the caller's pointers without copying what they point to, so the tables must stay valid
// while the block refers to them.
int XControl_SetStock(int classCount, void* classes, int commandCount, void* commands, void* funcById,
                      int toolbarClassCount, void* toolbarClasses, int buttonRowCount, XButtonInfo* buttonRows,
                      HBITMAP buttonBitmap, int masked, int tooltipsOn, KeyBinding** keyBindings)
{
    if (!pCtrl)
        return 0;
    pCtrl->classCount = classCount;
    pCtrl->classes = classes;
    pCtrl->commandCount = commandCount;
    pCtrl->commands = commands;
    pCtrl->funcById = funcById;
    pCtrl->toolbarClassCount = toolbarClassCount;
    pCtrl->toolbarClasses = toolbarClasses;
    pCtrl->buttonRowCount = buttonRowCount;
    pCtrl->buttonRows = buttonRows;
    pCtrl->buttonBitmap = buttonBitmap;
    pCtrl->masked = masked;
    pCtrl->tooltipsOn = tooltipsOn;
    pCtrl->keyBindings = keyBindings;
    // keyBindings is the address of the caller's table pointer: a table already there is kept, a
    // null one is replaced by commandCount defaults. If that allocation fails, the result is 0
    // with the other fields already stored.
    if (keyBindings && !*keyBindings && commandCount > 0) {
        KeyBinding* table = nullptr;
        if (!AllocPtr2_(&table, 0, commandCount * static_cast<int>(sizeof(KeyBinding)), "DorvikCONTROLBAR", __LINE__))
            return 0;
        // Defaults come from each command record's key and modifier words.
        const auto* rec = static_cast<const unsigned char*>(commands);
        for (int i = 0; rec && i < commandCount; ++i, rec += kFuncRecordSize) {
            int32_t key, shift, ctrl, alt;
            memcpy(&key, rec + 168, 4);
            memcpy(&shift, rec + 172, 4);
            memcpy(&ctrl, rec + 176, 4);
            memcpy(&alt, rec + 180, 4);
            table[i].key = key;
            // Only the lowest bit of each word counts: shift 1, ctrl 0, alt 1 give 1 | 0 | 4 = 5,
            // the bits XControl_AcceleratorKeyToString reads.
            table[i].modifiers = (shift & 1) | ((ctrl & 1) << 1) | ((alt & 1) << 2);
        }
        *keyBindings = table;
    }
    return 1;
}

int XControl_DeleteStock(void) { return 1; }

int XControl_IsTooltipOn(void) { return pCtrl && pCtrl->tooltipsOn == 1 ? 1 : 0; }

void XRegister(void) {}

int Skarnel_FreePtr(void* block)
{
    // The allocator takes the address of a pointer and gets that of a local copy, so the caller's
    // own variable keeps its old value.
    void* p = block;
    return AllocPtr2_(&p, 0, 0, "DorvikCONTROLBAR", __LINE__);
}

void XControl_NotifyHost(int code, LONG_PTR value, XButtonInfo* item, LONG_PTR extra)
{
    if (!pCtrl)
        return;
    // SendMessage returns only once the host has handled the message, so the record can live on
    // the stack; the host must not keep its address.
    XNotify n{code, value, item, extra};
    SendMessage(pCtrl->host, XMSG_NOTIFY, reinterpret_cast<WPARAM>(&n), 0);
}

// Shift wins over Ctrl and Ctrl over Alt: with Shift and Ctrl both down, idShift is returned.
// Without useModifiers the keys are not read and idRight is returned. A null button, or one with
// bit 0 of kind set, has no command and clears the flags.
int XControl_ChooseCommand(const XButtonInfo* button, int useModifiers, uint32_t* flagsOut)
{
    if (!button || (button->kind & 1)) {
        if (flagsOut)
            *flagsOut = 0;
        return 0;
    }
    int id;
    uint32_t flag;
    if (!useModifiers) {
        id = button->idRight;
        flag = 16;
    } else if (GetAsyncKeyState(VK_SHIFT) & 0x8000) {
        id = button->idShift;
        flag = 1;
    } else if (GetAsyncKeyState(VK_CONTROL) & 0x8000) {
        id = button->idCtrl;
        flag = 2;
    } else if (!(GetAsyncKeyState(VK_MENU) & 0x8000)) {
        id = button->idPlain;
        flag = 8;
    } else {
        id = button->idAlt;
        flag = 4;
    }
    // The flag is added to what the caller had, so the variable must be initialised: 32 with Ctrl
    // chosen becomes 34.
    if (flagsOut)
        *flagsOut |= flag;
    return id;
}

// Modifiers 3 with key 116 give "Ctrl+Maj+F5"; key 0 leaves just the modifier names.
void XControl_AcceleratorKeyToString(const KeyBinding* binding, char* out)
{
    if (!out)
        return;
    out[0] = 0;
    if (!binding)
        return;
    std::string text;
    if (binding->modifiers & 2)
        text += "Ctrl+";
    if (binding->modifiers & 4)
        text += "Alt+";
    if (binding->modifiers & 1)
        text += "Maj+";
    const int key = binding->key;
    if (key != 0) {
        // Some literals are split after a hex escape, because a following b, c, e or similar
        // letter would be read as another hex digit.
        static const struct {
            int key;
            const char* name;
        } names[] = {{8, "Retour Arri\xE8re"},
                     {9, "Tabulation"},
                     {13, "Entr\xE9"
                          "e"},
                     {27, "Echap"},
                     {32, "Espace"},
                     {33, "Page Pr\xE9"
                          "c\xE9"
                          "dente"},
                     {34, "Page Suivante"},
                     {35, "Fin"},
                     {36, "D\xE9"
                          "but"},
                     {37, "Gauche"},
                     {38, "Haut"},
                     {39, "Droite"},
                     {40, "Bas"},
                     {45, "Inser"},
                     {46, "Suppr"},
                     {106, "*"},
                     {107, "+"},
                     {109, "-"},
                     {110, "."},
                     {111, "/"},
                     {145, "Arr\xEAt d\xE9"
                           "fil"}};
        const char* name = nullptr;
        for (const auto& n : names)
            if (n.key == key)
                name = n.name;
        char buf[24];
        if (name) {
            text += name;
        } else if (key >= 96 && key <= 105) {
            snprintf(buf, sizeof buf, "Pav\xE9 num\xE9rique %d", key - 96);
            text += buf;
        } else if (key >= 112 && key <= 135) {
            snprintf(buf, sizeof buf, "F%d", key - 111);
            text += buf;
        } else {
            text += static_cast<char>(key);
        }
    }
    // The caller's buffer holds 32 bytes.
    strncpy(out, text.c_str(), 31);
    // strncpy writes no terminator when it cuts a text at 31 characters.
    out[31] = 0;
}

// Inverting twice restores the screen, so a second call with the same arguments erases the
// outline, provided the pixels below have not changed.
void XControl_DrawDragFrame(int left, int top, int right, int bottom, int thick)
{
    HDC dc = GetDC(nullptr);
    if (!dc)
        return;
    const int t = thick ? 3 : 1;
    HGDIOBJ old = SelectObject(dc, thick ? res.pattern : res.gray);
    // Four strips that never overlap, so every outline pixel inverts once.
    PatBlt(dc, left, top, right - left, t, PATINVERT);
    // Every corner belongs to one strip: for a thick frame 0, 0, 100, 50 the top is 100 by 3, this
    // one 97 by 3 from x = 3, the left 3 by 47 and the right 3 by 44.
    PatBlt(dc, left + t, bottom - t, right - left - t, t, PATINVERT);
    PatBlt(dc, left, top + t, t, bottom - top - t, PATINVERT);
    PatBlt(dc, right - t, top + t, t, bottom - top - 2 * t, PATINVERT);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
}

// Five buffers serve in turn, so a result holds until the fifth call after it. A longer text is
// cut at 255 characters, and an id with no string gives an empty one.
char* Skarnel_LoadString(int id)
{
    static char buffers[5][256];
    static int next = 0;
    char* buf = buffers[next];
    next = (next + 1) % 5;
    buf[0] = 0;
    LoadString(gInstance, static_cast<UINT>(id), buf, 256);
    return buf;
}
