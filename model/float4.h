// Four floats side by side for the loops over nodes and segments, written
// with the vector extensions of GCC and Clang. Each operation is that of a
// single float lane by lane (no fused multiply-add), so a loop taking four
// items a step computes exactly what the one-item loop does.
#pragma once

#include <stdint.h>
#include <string.h>

typedef float Float4 __attribute__((vector_size(16)));
// Comparisons give -1 (all bits) in the lanes where they hold, 0 elsewhere.
typedef int32_t Mask4 __attribute__((vector_size(16)));

inline Float4 Float4_Splat(float v) { return Float4{v, v, v, v}; }

inline Float4 Float4_Select(Mask4 m, Float4 yes, Float4 no) { return (Float4)(((Mask4)yes & m) | ((Mask4)no & ~m)); }

inline bool Mask4_Any(Mask4 m) { return (m[0] | m[1] | m[2] | m[3]) != 0; }

// a < b ? a : b and a > b ? a : b lane by lane: a lane of a with no number
// leaves b.
inline Float4 Float4_Min(Float4 a, Float4 b) { return Float4_Select(a < b, a, b); }

inline Float4 Float4_Max(Float4 a, Float4 b) { return Float4_Select(a > b, a, b); }

// The same idea at any width, for the loops that run eight lanes a step on a
// processor with AVX2 and four otherwise. Bodies written with these types
// use only the operators of the vector extensions (a scalar operand counts
// in every lane, a ? b : c selects lane by lane), so that no function takes
// or returns a wide vector.
template <int W> struct Lanes {
    typedef float F __attribute__((vector_size(4 * W)));
    typedef int32_t M __attribute__((vector_size(4 * W)));
};

// Whether any lane of a mask of any width is set: one test for the whole
// mask rather than one per lane.
template <class M> [[gnu::always_inline]] inline bool Lanes_Any(const M& m)
{
    uint64_t words[sizeof(M) / 8];
    memcpy(words, &m, sizeof words);
    uint64_t any = 0;
    for (uint64_t w : words)
        any |= w;
    return any != 0;
}

#if defined(__x86_64__) || defined(__i386__)
#define FLOAT4_WIDE_TARGET __attribute__((target("avx2")))
// The eight-lane loops once more with the 32 vector registers of AVX-512
// (VL): the accumulators of a loop stay in registers. That target brings
// fused multiply-add, with which the compiler would contract a * b + c into
// one rounding and change the bits: contraction is off in these functions.
#define FLOAT4_WIDER_TARGET __attribute__((target("avx2,avx512f,avx512vl"), optimize("fp-contract=off")))
#else
#define FLOAT4_WIDE_TARGET
#define FLOAT4_WIDER_TARGET
#endif

// Which form of the loops over nodes and segments runs: four lanes, eight
// lanes on AVX2, or eight lanes with the registers of AVX-512. Every form
// gives the same bits; tests pick each in turn to check.
enum { FLOAT4_LANES_4 = 0, FLOAT4_LANES_8 = 1, FLOAT4_LANES_8_AVX512 = 2 };
int Float4_Lanes();
// Returns the previous form; a form the processor lacks gives the best of
// those below it that it has.
int Float4_SetLanes(int form);
// The best form the processor offers.
int Float4_BestLanes();

// Whether eight lanes run (either form); turning them on picks the best form.
inline bool Float4_WideLanes() { return Float4_Lanes() != FLOAT4_LANES_4; }
// Returns the previous setting.
inline bool Float4_SetWideLanes(bool on)
{
    return Float4_SetLanes(on ? Float4_BestLanes() : FLOAT4_LANES_4) != FLOAT4_LANES_4;
}
