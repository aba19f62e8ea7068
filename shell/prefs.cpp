// Preference values with their start-up defaults.
#include "shell/prefs.h"

int bBeep = 1;
char szBrowserCommand[PREFS_BROWSER_SIZE] = "";
