/*
 * Runs one generator whose state is shared by all callers, so the order of draws decides what each
 * of them receives. Seed spreads a single number over both state words through SplitMix, and Value
 * and the integer Range take their bits from NextBits.
 */
#include "host/core/Random.h"

namespace host {
namespace {

// xoshiro128-style state seeded through splitmix64; small, fast and portable.
struct RandomState {
    uint64_t seed = 1;
    uint64_t s[2] = {0x9E3779B97F4A7C15ull, 0xD1B54A32D192ED03ull};
};

RandomState& State() {
    static RandomState state;
    return state;
}

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

void Random::Seed(uint64_t seed) {
    RandomState& st = State();
    st.seed = seed;
    uint64_t x = seed;
    st.s[0] = SplitMix(x);
    st.s[1] = SplitMix(x);
    // Shifts and xors of zero stay zero, so an all-zero state would return 0 forever.
    if (st.s[0] == 0 && st.s[1] == 0) st.s[1] = 1;
}

uint64_t Random::CurrentSeed() { return State().seed; }

uint64_t Random::NextBits() {
    // xorshift128+
    RandomState& st = State();
    uint64_t s1 = st.s[0];
    const uint64_t s0 = st.s[1];
    st.s[0] = s0;
    s1 ^= s1 << 23;
    st.s[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
    return st.s[1] + s0;
}

float Random::Value() {
    // 24 random bits mapped onto [0, 1] with both ends reachable.
    uint32_t bits = static_cast<uint32_t>(NextBits() >> 40);
    return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1u);
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Widened first, since a span such as -2000000000 to 2000000000 does not fit in an int.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>(NextBits() % span));
}

}  // namespace host
