// Preferences kept between runs, with their start-up values.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

extern int bBeep;  // "Avertissement sonore": refusals beep

#ifdef __cplusplus
}
#endif
