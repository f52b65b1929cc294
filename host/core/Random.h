// The one seedable random source behind every random draw of the game, so that a run with the
// same seed and the same input repeats exactly.
#pragma once

#include <cstdint>

namespace host {

class Random {
public:
    static void Seed(uint64_t seed);
    static uint64_t CurrentSeed();
    // Uniform in [0, 1] (both ends included).
    static float Value();
    // Uniform in [-1, 1].
    static float Signed() { return Value() * 2.0f - 1.0f; }
    // Uniform float in [min, max].
    static float Range(float min, float max) { return min + (max - min) * Value(); }
    // Uniform integer in [min, max) (min when max <= min).
    static int Range(int min, int max);
    static uint64_t NextBits();
};

}  // namespace host
