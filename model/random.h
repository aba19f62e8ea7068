// The program's one source of pseudo-random numbers (BSP shuffles, crumpling,
// jitter). Seedable so that tests and benchmarks replay the same sequence.
#pragma once

#include <cstdint>

// Restarts the sequence; the same seed always gives the same numbers.
void Random_Seed(uint64_t seed);
// Next 32 random bits.
uint32_t Random_Next(void);
// Uniform integer in [0, n); 0 when n <= 0.
int Random_Int(int n);
// Uniform float in [0, 1).
float Random_Float(void);
