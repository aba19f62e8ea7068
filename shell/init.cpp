// The program's life: WinMain, the start-up in its fixed order (resources,
// version strings, command index, file types, window classes, defaults, main
// window, user-interface library, drawing window), the command line, and the
// quit sequence that saves the user's state and releases everything.
#include "shell/init.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "skarnel/dialogbar.h"
#include "skarnel/skarnel.h"

#include "model/bloc.h"
#include "model/combinaison.h"
#include "model/extrema.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/modelview.h"
#include "model/undo.h"
#include "model/utils.h"
#include "model/variable.h"

#include "views/background.h"
#include "views/draw.h"
#include "views/fourviews.h"
#include "views/grid.h"
#include "views/linestyle.h"
#include "views/mouse.h"
#include "views/mydraw.h"
#include "views/paint.h"
#include "views/pal.h"
#include "views/plan.h"
#include "views/pov.h"
#include "views/print.h"
#include "views/render/opengl.h"
#include "views/sources.h"
#include "views/stamp.h"
#include "views/viewsettings.h"

#include "dimensions/brush.h"
#include "dimensions/cotationbloc.h"
#include "tools/aidenum.h"
#include "tools/arcbuilder.h"
#include "tools/objbar.h"

#include "shell/accelerator.h"
#include "shell/command.h"
#include "shell/environment.h"
#include "shell/file.h"
#include "shell/fullscreenbar.h"
#include "shell/info.h"
#include "shell/layerbar.h"
#include "shell/main.h"
#include "shell/modelwiring.h"
#include "shell/plugin.h"
#include "shell/prefs.h"
#include "shell/toolwiring.h"

char szExeName[MAX_PATH] = "";
char szProductVersion[64] = "";
char szPrivateBuild[64] = "";
char szInternalName[64] = "";

HBITMAP hbmpLayerIcons[3] = {};
HBITMAP hbmpLightSprites[2] = {};
HBITMAP hbmpToolButtons = nullptr;
HBITMAP hbmpMainBack = nullptr;
HBITMAP hbmpLayerBack = nullptr;
HCURSOR hcurWait = nullptr;
HICON hiconMain = nullptr;

int iInitStep = 0;
int iInitFailStep = 0;
int aInitTrace[INIT_STEPS];
int iInitTraceCount = 0;
double aInitStepMs[INIT_STEPS + 1];

namespace {

constexpr char kModule[] = "init";
constexpr char kUnlockWord[] = "supervisorpro";

ATOM atomMain = 0;

struct FileType {
    const char* extension;
    const char* description;
    int icon;
};

constexpr FileType kFileTypes[] = {
    {"vmw", "Velmora NT Native File", 2},
    {"vmx", "Velmora Mac File", 3},
    {"dxf", "AutoCad Text File", 5},
    {"dwg", "AutoCad Binary File", 6},
    {"flt", "Velmora NT External File Filter", 8},
    {"pat", "Velmora NT Vector Pattern", 8},
    {"env", "Velmora NT Environnement", 8},
    {"acc", "Velmora NT Accelerator", 2},
    {"bib", "Velmora NT Object Library", 8},
    {"pov", "Velmora NT Point Of View", 8},
    {"pal", "Velmora NT Color Palette", 8},
    {"cvw", "Velmora NT ClicView", 8},
};

// The start-up bitmaps and where they go.
struct BitmapSlot {
    int id;
    HBITMAP* slot;
};
const BitmapSlot kBitmaps[] = {
    {301, &hbmpLayerIcons[0]},    {302, &hbmpLayerIcons[1]}, {1436, &hbmpLayerIcons[2]}, {303, &hbmpLightSprites[0]},
    {1435, &hbmpLightSprites[1]}, {305, &hbmpFillPatterns},  {310, &hbmpNoColour},       {312, &hbmpToolButtons},
    {317, &hbmpMainBack},         {146, &hbmpLayerBack},
};

const std::chrono::steady_clock::time_point kProgramStart = std::chrono::steady_clock::now();

// A step of the start-up: its number is kept for the tests, which may force
// it to fail, and when it was reached for the start-up benchmark.
bool Step(int n, bool ok = true)
{
    if (n >= 0 && n <= INIT_STEPS)
        aInitStepMs[n] = Init_MillisecondsSinceStart();
    iInitStep = n;
    if (iInitTraceCount < INIT_STEPS)
        aInitTrace[iInitTraceCount++] = n;
    return ok && iInitFailStep != n;
}

// The settings store is written once when start-up ends and once at quit
// (and only when something changed), however many settings the steps
// between read, make or write.
class HeldSettings {
  public:
    HeldSettings() { Registry_HoldWrites(TRUE); }
    ~HeldSettings()
    {
        if (Registry_HoldWrites(FALSE) != ERROR_SUCCESS)
            std::fprintf(stderr, "velmora: the settings could not be written to the configuration folder\n");
    }
    HeldSettings(const HeldSettings&) = delete;
    HeldSettings& operator=(const HeldSettings&) = delete;
};

// The invariant box of a start-up step: "init", the step's code as caption.
int StepFailed(int code)
{
    InvariantBox(kModule, code);
    return 0;
}

bool ReadVersionString(const std::vector<char>& block, const char* name, char* out, size_t size)
{
    char query[96];
    std::snprintf(query, sizeof query, "\\StringFileInfo\\040c04b0\\%s", name);
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValue(block.data(), query, &value, &length) || !value || length == 0)
        return false;
    std::snprintf(out, size, "%.*s", int(length), static_cast<const char*>(value));
    return out[0] != '\0';
}

bool ReadVersionStrings(const char* path)
{
    DWORD handle = 0;
    DWORD bytes = GetFileVersionInfoSize(path, &handle);
    if (!bytes)
        return false;
    std::vector<char> block(bytes);
    if (!GetFileVersionInfo(path, handle, bytes, block.data()))
        return false;
    return ReadVersionString(block, "ProductVersion", szProductVersion, sizeof szProductVersion) &&
           ReadVersionString(block, "PrivateBuild", szPrivateBuild, sizeof szPrivateBuild) &&
           ReadVersionString(block, "InternalName", szInternalName, sizeof szInternalName) &&
           ReadVersionString(block, "ProductName", szProductName, sizeof szProductName);
}

bool SetStringValue(HKEY key, const char* name, const char* text)
{
    return RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), DWORD(strlen(text) + 1)) ==
           ERROR_SUCCESS;
}

// Creates a key under HKEY_CLASSES_ROOT and gives it a default text value.
bool CreateKeyWithDefault(const char* path, const char* text, HKEY* keep = nullptr)
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CLASSES_ROOT, path, 0, const_cast<char*>(""), REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                       nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    bool ok = !text || SetStringValue(key, nullptr, text);
    if (keep && ok)
        *keep = key;
    else
        RegCloseKey(key);
    return ok;
}

// The program's own path as other programs start it.
void ExePath(char* out, size_t size) { std::snprintf(out, size, "%s/%s", szAppDir, szExeName); }

void CentreMainWindow()
{
    const int width = 640, height = 480;
    SetWindowPos(hwndMain, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The undo stacks as the preferences size them: the entries are held to a
// cap, so that a damaged preference can neither overflow the byte count nor
// take the machine's memory; without memory for them the program runs without undo.
void SizeUndoStacks()
{
    iNbUndoMax = std::clamp(iNbUndoMax, 0, kInitUndoEntriesMax);
    if (iNbUndoMax == 0 || !Undo_Init()) {
        Undo_Free();
        iNbUndoMax = 0;
    }
    Undo_SetMemoryPercent(iUndoMemoryPercent);
}

// The status bar of the main window: the prompt, the node count, the unit, the clock.
HWND CreateStatusBar()
{
    static XStatusPane panes[4] = {
        {STATUS_PROMPT, 180, 4, 0, "Pr\xEAt", 0},
        {STATUS_NODES, 60, 1, 0, "", 0},
        {STATUS_UNIT, 60, 1, 0, "", 0},
        {STATUS_CLOCK, 50, 1, 9, "", 0},
    };
    static XStatusBarInfo info = {1, STATUS_BAR_ID, 4, panes};
    return XStatusBar_Create(&info);
}

}  // namespace

int Init_LoadCursors(void)
{
    hcurWait = LoadCursor(nullptr, IDC_WAIT);
    if (!hcurWait)
        return 0;
    for (int k = 0; k < CURSOR_PAIR_COUNT; k++) {
        for (int j = 0; j < 2; j++) {
            HCURSOR c = LoadCursor(hInstanceMain, MAKEINTRESOURCE(CURSOR_FIRST_ID + 10 * k + j));
            if (!c)
                return 0;
            hcurToolPairs[2 * k + j] = c;
        }
    }
    return 1;
}

void Init_FreeCursors(void)
{
    for (HCURSOR& c : hcurToolPairs) {
        if (c)
            DestroyCursor(c);
        c = nullptr;
    }
}

int Init_LoadBitmaps(void)
{
    for (const BitmapSlot& b : kBitmaps) {
        *b.slot = LoadBitmap(hInstanceMain, MAKEINTRESOURCE(b.id));
        if (!*b.slot)
            return 0;
    }
    return 1;
}

void Init_FreeBitmaps(void)
{
    for (const BitmapSlot& b : kBitmaps) {
        if (*b.slot)
            DeleteObject(*b.slot);
        *b.slot = nullptr;
    }
}

int Init_CreateBrushes(void)
{
    hbrLtGray = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    hbrGray = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    return hbrLtGray && hbrGray;
}

void Init_FreeBrushes(void) { hbrLtGray = hbrGray = nullptr; }

int Init_CreateFonts(void)
{
    hfontSmall = CreateFont(11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Small Fonts");
    hfontSansSerifUnderline = CreateFont(8, 0, 0, 0, FW_NORMAL, 0, TRUE, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
    hfontSansSerif = CreateFont(8, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
    if (!hfontSmall || !hfontSansSerifUnderline || !hfontSansSerif)
        return 0;
    HDC screen = GetDC(nullptr);
    if (!screen)
        return 0;
    HGDIOBJ old = SelectObject(screen, GetStockObject(SYSTEM_FONT));
    TEXTMETRIC tm{};
    GetTextMetrics(screen, &tm);
    const int vres = GetDeviceCaps(screen, VERTRES);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    const int line = tm.tmHeight + tm.tmExternalLeading;
    iNbScreenTextLines = line > 0 ? vres / line - 1 : 0;
    return 1;
}

void Init_FreeFonts(void)
{
    for (HFONT* f : {&hfontSmall, &hfontSansSerifUnderline, &hfontSansSerif}) {
        if (*f)
            DeleteObject(*f);
        *f = nullptr;
    }
}

int Init_LoadIcon(void)
{
    hiconMain = LoadIcon(hInstanceMain, MAKEINTRESOURCE(301));
    return hiconMain != nullptr;
}

int Init_ReadVersionInfo(void)
{
    char path[MAX_PATH] = "";
    if (!GetModuleFileName(hInstanceMain, path, sizeof path))
        return 0;
    char* cut = std::strrchr(path, '/');
    if (char* back = std::strrchr(path, '\\'); back && (!cut || back > cut))
        cut = back;
    if (!cut)
        return 0;
    std::snprintf(szExeName, sizeof szExeName, "%s", cut + 1);
    *cut = '\0';
    std::snprintf(szAppDir, sizeof szAppDir, "%s", path);
    *cut = '/';
    if (!ReadVersionStrings(path))
        return 0;
    if (!Init_LoadBitmaps() || !Init_CreateBrushes() || !Init_CreateFonts() || !Init_LoadIcon() ||
        !Init_LoadPlugIns() || !Init_BuildCommandIndex())
        return 0;
    bOffice97Look = 1;
    return 1;
}

int Main_RegisterClass(void)
{
    // Started again in the same process, the program finds its class from
    // the first start (classes outlive their windows): it is the same one.
    WNDCLASSEX existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoEx(hInstanceMain, szInternalName, &existing))
        return 1;
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = Main_WndProc;
    wc.hInstance = hInstanceMain;
    wc.hIcon = hiconMain;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = szInternalName;
    atomMain = RegisterClassEx(&wc);
    return atomMain != 0;
}

int Init_RegisterClasses(void)
{
    return Main_RegisterClass() && Draw_RegisterClass() && FourViews_RegisterClass() && Layer_RegisterWindowClass() &&
           AideNum_RegisterClass() && Stamp_RegisterClass() && Sources2_RegisterClass();
}

int Init_SetDefaults(void)
{
    if (!Layer_InitTable())
        return 0;
    pCurPov = &povPers;
    Pov_SetDefaults(pCurPov);
    Pov_AutoPerspective(pCurPov, &rectDrawWin);
    for (int i = 0; i < 3; i++) {
        flGridStep[i] = 1.0f;
        iGridSubRatio[i] = 2;
    }
    iCurGrid = iPersGrid = 0;  // the XY plane, also for the perspective
    iCameraMoveKind = 0;       // camera keys turn the camera, in fast steps
    bCameraFast = 1;
    bCameraInteractive = 0;
    bMetric = 1;
    bImperialFeet = bImperialDecimal = 0;
    iWorldUnitCode = UNIT_CM;
    flScreenHRes = flScreenVRes = flCurMediaHRes = flCurMediaVRes = 65.0f;
    flScreenHCorrection = flScreenVCorrection = 1.0f;
    flZoomInFactor = 2.0f;
    flZoomOutFactor = 0.5f;
    flMoveStepSlow = 1.0f;
    flMoveStepFast = 10.0f;
    flAngleStepSlow = 1.0f;
    flAngleStepFast = 10.0f;
    bShowNodesAllLayers = 0;
    Variable_FreeAll();
    Variable_Init();
    Cercle_ResetNumeric();
    paperFormat.iWidth = iPaperWidth[0];
    paperFormat.iHeight = iPaperHeight[0];
    paperFormat.iFlags &= ~(PAPER_CUSTOM | PAPER_LANDSCAPE);
    iInchFractionPrecision = 128;
    if (!Model_InitViewHistory(100))
        return 0;
    uClipboardFormat = RegisterClipboardFormat(szInternalName[0] ? szInternalName : "Velmora NT");
    Pal_LoadStandard();
    EditLine_InitDefaultStyles();
    HDC screen = GetDC(nullptr);
    bTrueColour = screen && GetDeviceCaps(screen, BITSPIXEL) >= 16;
    if (screen)
        ReleaseDC(nullptr, screen);
    return 1;
}

int Init_RegisterFileType(const char* name, const char* description, int icon, int force)
{
    char path[MAX_PATH + 64];
    std::snprintf(path, sizeof path, ".%s", name);
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyEx(HKEY_CLASSES_ROOT, path, 0, const_cast<char*>(""), REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                       nullptr, &key, &disposition) != ERROR_SUCCESS)
        return 0;
    if (disposition == REG_OPENED_EXISTING_KEY && !force) {
        RegCloseKey(key);
        return 1;
    }
    bool ok = SetStringValue(key, nullptr, name);
    RegCloseKey(key);
    if (!ok)
        return 0;
    HKEY type = nullptr;
    if (!CreateKeyWithDefault(name, description, &type))
        return 0;
    const BYTE flags[4] = {0, 0, 0, 0};
    ok = RegSetValueEx(type, "EditFlags", 0, REG_BINARY, flags, sizeof flags) == ERROR_SUCCESS;
    RegCloseKey(type);
    if (!ok)
        return 0;
    char exe[2 * MAX_PATH + 2], value[2 * MAX_PATH + 32];
    ExePath(exe, sizeof exe);
    std::snprintf(path, sizeof path, "%s\\DefaultIcon", name);
    std::snprintf(value, sizeof value, "%s,%i", exe, icon);
    if (!CreateKeyWithDefault(path, value))
        return 0;
    std::snprintf(path, sizeof path, "%s\\shell", name);
    if (!CreateKeyWithDefault(path, "open"))
        return 0;
    std::snprintf(path, sizeof path, "%s\\shell\\Open", name);
    if (!CreateKeyWithDefault(path, nullptr))
        return 0;
    std::snprintf(path, sizeof path, "%s\\shell\\Open\\command", name);
    std::snprintf(value, sizeof value, "%s %%1", exe);
    return CreateKeyWithDefault(path, value) ? 1 : 0;
}

int Init_RegisterDesktopFile(void)
{
    return Platform_RegisterDocumentType("velmora", "Velmora", "application/x-velmora", "*.vmw",
                                         kFileTypes[0].description);
}

int Init_CommandLinePath(const char* commandLine, char* path, int size)
{
    if (!commandLine || !commandLine[0] || std::strcmp(commandLine, kUnlockWord) == 0)
        return 0;
    size_t length = std::strlen(commandLine);
    const char* start = commandLine;
    if (length >= 2 && commandLine[0] == '"' && commandLine[length - 1] == '"') {
        start++;
        length -= 2;
    }
    std::snprintf(path, size_t(size), "%.*s", int(length), start);
    return 1;
}

namespace {

std::string commandLineText;
std::string unwritableArgument;  // an argument without a program form, as shown ("?" for what it lacks)

}  // namespace

const char* Init_CommandLineOf(int count, const char* const* arguments)
{
    commandLineText.clear();
    unwritableArgument.clear();
    for (int i = 0; arguments && i < count; i++) {
        BOOL lossy = FALSE;
        std::string program(Platform_ProgramPath(arguments[i], nullptr, 0, nullptr), '\0');
        Platform_ProgramPath(arguments[i], program.data(), DWORD(program.size()), &lossy);
        program.resize(std::strlen(program.c_str()));
        if (lossy && unwritableArgument.empty())
            unwritableArgument = program;
        if (!commandLineText.empty())
            commandLineText += ' ';
        commandLineText += program;
    }
    return commandLineText.c_str();
}

void Init_ReadCommandLine(const char* commandLine)
{
    if (!unwritableArgument.empty()) {
        // Opened under another name, it would be another file, or none.
        char text[800];
        std::snprintf(text, sizeof text, LS(22810), unwritableArgument.c_str());
        MessageBox(Utils_GetBoxOwner(), text, LS(26380), MB_OK | MB_ICONWARNING);
        return;
    }
    if (!commandLine || !commandLine[0])
        return;
    if (std::strcmp(commandLine, kUnlockWord) == 0) {
        bAdministrator = 1;
        return;
    }
    char path[FILE_PATH_SIZE];
    if (Init_CommandLinePath(commandLine, path, sizeof path))
        File_Open(-1, path);
}

double Init_MillisecondsSinceStart(void)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kProgramStart).count();
}

int Init_InitInstance(HINSTANCE instance, HINSTANCE, int showCommand, LPSTR commandLine)
{
    HeldSettings held;
    for (double& ms : aInitStepMs)
        ms = -1;
    Step(0);
    iInitStep = iInitTraceCount = 0;
    hInstanceMain = instance;
    if (!Step(1, Apropos_RegisterClasses()))
        return 0;
    Step(2);
    Apropos_ShowSplash();
    if (!Step(3, Init_LoadCursors()))
        return 0;
    WaitCursor(1);
    CoInitialize(nullptr);
    if (!Step(4, Init_ReadVersionInfo())) {
        WaitCursor(0);
        return 0;
    }
    Step(5);
    // The OpenGL driver loads on a thread of its own from here, for the
    // drawing window's context, which waits for the window's first OpenGL
    // frame. (Not before the plug-ins: both take the loader's lock, and they
    // would wait for the driver.) A start-up that fails waits for the driver
    // before it returns; one that succeeds leaves it loading, and the main
    // window's end waits for it.
    Platform_PrepareOpenGL(TRUE);
    struct DriverReadyAtFailure {
        bool started = false;
        ~DriverReadyAtFailure()
        {
            if (!started)
                Platform_PrepareOpenGL(FALSE);
        }
    } driverReady;
    for (const FileType& t : kFileTypes)
        if (!Init_RegisterFileType(t.extension, t.description, t.icon, 0))
            break;
    Init_RegisterDesktopFile();
    Init_ConnectModel();
    Init_ConnectTools();
    int code = 0;
    if (!Step(6, Init_RegisterClasses()))
        code = 817;
    else if (!Step(7, Init_SetDefaults()))
        code = 818;
    if (!code && !Step(8, Prefs_Read()))
        code = 819;
    if (code) {
        WaitCursor(0);
        return StepFailed(code);
    }
    // Dimensions travel in Blocs and show in every paint from here on.
    Cotation_Init();
    // The window background's pattern kind paints and picks the hatching patterns.
    Background_SetPatternBrushMaker(Brush_MakePatternBrush);
    Fond_SetPatternChooser(Brush_ChoosePattern);
    Step(9);
    Metrics_CalculGlobales();
    Pov_Calcul(pCurPov, 47);
    hwndMain = CreateWindowEx(0, szInternalName, szProductName, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    if (!Step(10, hwndMain != nullptr)) {
        WaitCursor(0);
        return StepFailed(839);
    }
    Step(11);
    MyDraw_CreateSurface();
    Step(12);
    File_ArmAutoSaveTimer(hwndMain);
    Step(13);
    if (HMENU menu = LoadMenu(instance, MAKEINTRESOURCE(300)))
        SetMenu(hwndMain, menu);
    Step(14);
    CentreMainWindow();
    ShowWindow(hwndMain, bStartMaximised ? SW_SHOWMAXIMIZED : showCommand);
    Step(15);
    SizeUndoStacks();
    Step(16);
    InitCommonControls();
    code = 0;
    if (!Step(17, XControl_Register(hwndMain, XDOCK_TOP | XDOCK_BOTTOM | XDOCK_LEFT | XDOCK_RIGHT)))
        code = 884;
    else if (!Step(18, XControl_CreateDockWindow(hwndMain)))
        code = 886;
    else if (!Step(19, (hwndStatus = CreateStatusBar()) != nullptr))
        code = 888;
    if (!code) {
        Step(20);
        Metrics_ShowUnitName();
        if (!Step(21, XControl_SetStock(NB_FUNC_CLASS, aFuncClass, NB_FUNC, aFunc, ppFuncById, NB_TOOLBAR_CLASS,
                                        aToolbarClass, NB_TOOL_BUTTON, aToolButton, hbmpToolButtons, 1, bToolTips,
                                        &pKeyBindings)))
            code = 905;
    }
    if (code) {
        WaitCursor(0);
        return StepFailed(code);
    }
    if (!Step(22, EnvironmentManager_LoadUser())) {
        WaitCursor(0);
        return StepFailed(907);
    }
    Step(23);
    // Whatever creating the drawing window changes in the point of view is undone.
    Pov saved = *pCurPov;
    Draw_SetFullScreenBarMaker(Shell_CreateFullScreenBar);
    // The window's context is made once, at its first OpenGL frame, at the size the window ends with.
    bDrawContextLeftToStartUp = 1;
    hwndDraw = Draw_CreateWindow(hwndMain);
    *pCurPov = saved;
    Draw_SetWindowMode(pCurPov->iWindowMode);
    // The default camera was framed before the drawing window had a size; a new
    // document frames it again on the real one.
    Pov_AutoPerspective(pCurPov, &rectDrawWin);
    Model_Calcul(CALC_CHANGED | CALC_RESET_RENDER, &rectDrawWin);
    Step(24);
    bDrawContextLeftToStartUp = 0;
    if (hwndDraw)
        OpenGL_LeaveWindowContextToFirstFrame(1);
    Step(25);
    File_New();
    // Saves of the recent documents killed half way left their temporary files.
    File_RemoveStaleTemporaries();
    Step(26);
    Init_ReadCommandLine(commandLine);
    Step(27);
    SetFocus(hwndMain);
    WaitCursor(0);
    driverReady.started = true;
    return 1;
}

void File_Quit(void)
{
    HeldSettings held;
    // Four views are never stored as the last view: the next start shows the perspective.
    const bool fourViews = iLastShow == VIEW_FOUR;
    if (fourViews)
        iLastShow = VIEW_PERSPECTIVE;
    // The joints panel writes its joints back when it closes: before the document is saved.
    ObjectBar_LeaveJointTab();
    if (!File_AskToSave()) {
        if (fourViews)
            iLastShow = VIEW_FOUR;
        return;
    }
    Prefs_Write(hwndMain);
    File_FreeRecentList();
    EnvironmentManager_SaveUser();
    std::memset(pickHistory, 0, sizeof pickHistory);
    File_FreeDocument();
    XToolBar_DeleteAll();
    XDialog_DeleteAll();
    XControl_DeleteDockWindow();
    XControl_DeleteStock();
    XControl_Unregister();
    hwndStatus = nullptr;
    if (hwndMain)
        DestroyWindow(hwndMain);
}

void Main_OnDestroy(HWND hwnd)
{
    KillTimer(hwnd, 1);
    OpenGL_LeaveWindowContextToFirstFrame(0);
    OpenGL_ReleaseContext();
    // The driver may still be loading: the program does not end under it.
    Platform_PrepareOpenGL(FALSE);
    Init_FreeBitmaps();
    Init_FreeBrushes();
    Init_FreeFonts();
    Init_FreeCursors();
    Init_FreePlugIns();
    Init_FreeCommandIndex();
    Accelerator_FreeAll();
    // The settings were stored at quit; a start later in the same process
    // begins from the built-in ones, as a first start does.
    Prefs_SetDefaults();
    if (hwnd == hwndMain) {
        hwndMain = nullptr;
        hwndDraw = nullptr;
    }
    PostQuitMessage(0);
}

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand)
{
    OSVERSIONINFO version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (GetVersionEx(&version) && version.dwPlatformId == 0)
        return 0;
    // The user-interface library's own start, done by the loader on the original platform.
    if (!Skarnel_Init())
        return 0;
    if (!Init_InitInstance(instance, previous, showCommand, commandLine))
        return 0;
    while (PumpOneMessage()) {
    }
    return 0;
}
