// Storage of the program-wide windows and start-up resources; the shell's
// start-up fills it.
#include "views/appwindow.h"

#include "skarnel/skarnel.h"

// Defines the shared handles and resources, null or empty at first, and a helper that sends text
// to the status bar's prompt pane.
HWND hwndMain = nullptr;
HINSTANCE hInstanceMain = nullptr;
HWND hwndStatus = nullptr;
HWND hwndBarLayer = nullptr;
HWND hwndBarSnap = nullptr;

char szAppDir[MAX_PATH] = "";
char szProductName[64] = "";

HBITMAP hbmpFillPatterns = nullptr;
HBITMAP hbmpNoColour = nullptr;
HBRUSH hbrLtGray = nullptr, hbrGray = nullptr;
HFONT hfontSmall = nullptr, hfontSansSerifUnderline = nullptr, hfontSansSerif = nullptr;
// Two slots per pair: 38 pairs give 76, and the last pair holds 74 and 75.
HCURSOR hcurToolPairs[2 * CURSOR_PAIR_COUNT] = {};
int iNbScreenTextLines = 0;
int bTrueColour = 1;

void Main_SetStatusText(const char* text)
{
    if (hwndStatus)
        SendMessage(hwndStatus, XSB_SETTEXT, STATUS_PROMPT, reinterpret_cast<LPARAM>(text));
}
