// Four floats side by side for the loops over nodes and segments, written
// with the vector extensions of GCC and Clang. Each operation is that of a
// single float lane by lane (no fused multiply-add), so a loop taking four
// items a step computes exactly what the one-item loop does.
#pragma once

#include <stdint.h>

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
