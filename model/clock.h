// The program's clock: milliseconds for durations and timeouts, and the
// calendar time for stamps. Tests freeze or step it; otherwise it runs.
#pragma once

#include <cstdint>
#include <ctime>

// Milliseconds since an arbitrary start, never going backwards.
uint64_t Clock_GetMs(void);
// Seconds since 1970 (UTC).
time_t Clock_GetTime(void);

// Freezes the clock at ms and the calendar at epoch; Clock_Advance moves both.
void Clock_Set(uint64_t ms, time_t epoch);
// Moves a frozen clock forward; does nothing while the clock runs.
void Clock_Advance(uint64_t ms);
// Lets the clock run from the system again.
void Clock_Release(void);
