// A steady clock with a test override. The override holds both the millisecond
// counter and the calendar time so that stamps and durations agree.
#include "model/clock.h"

#include <chrono>

namespace {

bool bFrozen = false;
uint64_t frozenMs = 0;
uint64_t frozenBaseMs = 0;
time_t frozenEpoch = 0;

}  // namespace

uint64_t Clock_GetMs(void)
{
    if (bFrozen)
        return frozenMs;
    using namespace std::chrono;
    return (uint64_t)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

time_t Clock_GetTime(void)
{
    if (bFrozen)
        return frozenEpoch + (time_t)((frozenMs - frozenBaseMs) / 1000);
    return time(nullptr);
}

void Clock_Set(uint64_t ms, time_t epoch)
{
    bFrozen = true;
    frozenMs = ms;
    frozenBaseMs = ms;
    frozenEpoch = epoch;
}

void Clock_Advance(uint64_t ms)
{
    if (bFrozen)
        frozenMs += ms;
}

void Clock_Release(void) { bFrozen = false; }
