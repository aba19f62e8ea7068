// The choice between the four- and eight-lane forms of the loops over nodes
// and segments, made once from what the processor offers.
#include "model/float4.h"

namespace {

int CpuBestLanes()
{
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl"))
        return FLOAT4_LANES_8_AVX512;
    if (__builtin_cpu_supports("avx2"))
        return FLOAT4_LANES_8;
#endif
    return FLOAT4_LANES_4;
}

const int bestLanes = CpuBestLanes();
int lanes = bestLanes;

}  // namespace

int Float4_Lanes() { return lanes; }

int Float4_BestLanes() { return bestLanes; }

int Float4_SetLanes(int form)
{
    const int was = lanes;
    lanes = form < FLOAT4_LANES_4 ? FLOAT4_LANES_4 : (form > bestLanes ? bestLanes : form);
    return was;
}
