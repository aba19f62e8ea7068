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

inline Float4 Float4_Select(Mask4 m, Float4 yes, Float4 no) { return (Float4)(((Mask4)yes & m) | ((Mask4)no & ~m)); }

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

// Shuffles of eight-lane vectors, per 16-byte half like the AVX instructions
// they become, so that loops using them stay free of intrinsics and take the
// instructions of the function they are inlined into. Macros rather than
// functions: no function may take or return a wide vector outside the AVX2
// code. LANES8_SHUFFLE gives, in each half, a[A], a[B], b[C], b[D]; LOW and
// HIGH interleave the low and the high pairs of each half.
#define LANES8_SHUFFLE(a, b, A, B, C, D)                                                                               \
    __builtin_shufflevector(a, b, A, B, 8 + (C), 8 + (D), 4 + (A), 4 + (B), 12 + (C), 12 + (D))
#define LANES8_LOW(a, b) __builtin_shufflevector(a, b, 0, 8, 1, 9, 4, 12, 5, 13)
#define LANES8_HIGH(a, b) __builtin_shufflevector(a, b, 2, 10, 3, 11, 6, 14, 7, 15)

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
// one rounding and change the bits: contraction is off in these functions
// (with clang, which has no per-function switch, in the whole build).
#if defined(__clang__)
#define FLOAT4_WIDER_TARGET __attribute__((target("avx2,avx512f,avx512vl")))
#else
#define FLOAT4_WIDER_TARGET __attribute__((target("avx2,avx512f,avx512vl"), optimize("fp-contract=off")))
#endif
#else
#define FLOAT4_WIDE_TARGET
#define FLOAT4_WIDER_TARGET
#endif

// Which form of the loops over nodes and segments runs: four lanes, eight
// lanes on AVX2, or AVX-512, where the node loop runs eight lanes with its 32
// registers and the walk over segments and their cuts sixteen lanes under
// masks. Every form gives the same bits; tests pick each in turn to check.
enum { FLOAT4_LANES_4 = 0, FLOAT4_LANES_8 = 1, FLOAT4_LANES_8_AVX512 = 2 };
int Float4_Lanes();
// Returns the previous form; a form the processor lacks gives the best of
// those below it that it has.
int Float4_SetLanes(int form);
// The best form the processor offers.
int Float4_BestLanes();

// Whether eight lanes run, in either form.
inline bool Float4_WideLanes() { return Float4_Lanes() != FLOAT4_LANES_4; }
