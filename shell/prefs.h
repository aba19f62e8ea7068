// Preferences kept between runs, with their start-up values.
#pragma once

constexpr int PREFS_BROWSER_SIZE = 100;

#ifdef __cplusplus
extern "C" {
#endif

extern int bBeep;  // "Avertissement sonore": refusals beep
extern char szBrowserCommand[PREFS_BROWSER_SIZE];  // starts the browser for the help, empty: the built-in way

#ifdef __cplusplus
}
#endif
