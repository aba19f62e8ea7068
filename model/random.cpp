// PCG32 (permuted congruential generator): small state, good statistical
// quality, identical sequences on every platform for a given seed.
#include "model/random.h"

namespace {

constexpr uint64_t kMultiplier = 6364136223846793005ULL;
constexpr uint64_t kIncrement = 1442695040888963407ULL;
constexpr uint64_t kDefaultSeed = 0x853C49E6748FEA9BULL;

uint64_t state = kDefaultSeed;

}  // namespace

void Random_Seed(uint64_t seed)
{
    state = 0;
    Random_Next();
    state += seed;
    Random_Next();
}

uint32_t Random_Next(void)
{
    uint64_t old = state;
    state = old * kMultiplier + kIncrement;
    uint32_t xorshifted = (uint32_t)(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = (uint32_t)(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random_Int(int n)
{
    if (n <= 0)
        return 0;
    // Rejection keeps the result unbiased for any n.
    uint32_t bound = (uint32_t)n;
    uint32_t threshold = (0u - bound) % bound;
    for (;;) {
        uint32_t r = Random_Next();
        if (r >= threshold)
            return (int)(r % bound);
    }
}

float Random_Float(void)
{
    // 24 bits fill a float's mantissa exactly, so 1.0 is never reached.
    return (float)(Random_Next() >> 8) * (1.0f / 16777216.0f);
}
