// The choice between the four- and eight-lane forms of the loops over nodes
// and segments, made once from what the processor offers.
#include "model/float4.h"

namespace {

bool CpuHasWideLanes()
{
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

bool wideLanes = CpuHasWideLanes();

}  // namespace

bool Float4_WideLanes() { return wideLanes; }

bool Float4_SetWideLanes(bool on)
{
    const bool was = wideLanes;
    wideLanes = on && CpuHasWideLanes();
    return was;
}
