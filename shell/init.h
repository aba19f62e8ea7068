// Start-up and shut-down of the program: the resources kept for the whole run,
// the version strings, the built-in defaults, the file types, the window
// classes, the command line and the quit sequence.
#pragma once

#include "platform/windows.h"

#include "views/appwindow.h"

VEXTERN_C_BEGIN
extern char szExeName[MAX_PATH];
extern char szProductVersion[64];
extern char szPrivateBuild[64];
extern char szInternalName[64];

extern HBITMAP hbmpLayerIcons[3];    // tiles strip, empty trash, full trash
extern HBITMAP hbmpLightSprites[2];  // hub sprites, ambient levels
extern HBITMAP hbmpToolButtons;
extern HBITMAP hbmpMainBack;
extern HBITMAP hbmpLayerBack;
extern HCURSOR hcurWait;
extern HICON hiconMain;

int Init_InitInstance(HINSTANCE instance, HINSTANCE previous, int showCommand, LPSTR commandLine);
int Init_ReadVersionInfo(void);
int Init_LoadBitmaps(void);
int Init_CreateBrushes(void);
int Init_CreateFonts(void);
int Init_LoadIcon(void);
int Init_LoadCursors(void);
void Init_FreeBitmaps(void);
void Init_FreeBrushes(void);
void Init_FreeFonts(void);
void Init_FreeCursors(void);
int Init_RegisterClasses(void);
int Main_RegisterClass(void);
int Init_SetDefaults(void);
int Init_RegisterFileType(const char* extension, const char* description, int icon, int force);
void Init_ReadCommandLine(const char* commandLine);
// The document path of a command line (surrounding quotes removed); 0 for an
// empty line or the unlock word.
int Init_CommandLinePath(const char* commandLine, char* path, int size);
// The command line as WinMain takes it, from the program's arguments as the
// system hands them over (UTF-8): each in program form, as the file dialogs
// give paths, joined by blanks. An argument without a program form is noted,
// and Init_ReadCommandLine then says so instead of opening anything; null
// arguments forget the note.
const char* Init_CommandLineOf(int count, const char* const* arguments);
// Writes the desktop entry and the MIME type of the native document under
// the user's data folder when they are missing.
int Init_RegisterDesktopFile(void);

void File_Quit(void);
void Main_OnDestroy(HWND hwnd);
VEXTERN_C_END

// Largest undo capacity start-up allocates, whatever the preference says.
constexpr int kInitUndoEntriesMax = 100000;

// The steps of the start-up in the order they ran (1 to 27) and the last one
// reached; a test may force the failure of one step (its number, 0 for none).
enum { INIT_STEPS = 27 };
extern int aInitTrace[INIT_STEPS];
// When start-up entered Init_InitInstance ([0]) and reached the mark of each
// step ([n]), in milliseconds after the program's static data was set up
// (just before main); -1 for a mark not reached.
extern double aInitStepMs[INIT_STEPS + 1];
// Milliseconds since the program's static data was set up.
double Init_MillisecondsSinceStart(void);
extern int iInitTraceCount;
extern int iInitStep;
extern int iInitFailStep;
