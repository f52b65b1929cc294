// Easing curves: keys with time, value and tangents, evaluated as cubic Hermite segments.
#pragma once

#include <vector>

namespace host {

struct CurveKey {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
    bool operator==(const CurveKey&) const = default;
};

struct Curve {
    std::vector<CurveKey> keys;

    // Ease-in-out from (0, 0) to (1, 1) with flat ends: the default easing of the fades.
    static Curve EaseInOut(float t0 = 0.0f, float v0 = 0.0f, float t1 = 1.0f, float v1 = 1.0f);
    static Curve Linear(float t0 = 0.0f, float v0 = 0.0f, float t1 = 1.0f, float v1 = 1.0f);
    static Curve Constant(float t0, float t1, float value);

    // Value at `time`; before the first key the first value, after the last key the last value;
    // an empty curve gives 0.
    float Evaluate(float time) const;
    void AddKey(CurveKey key);  // keeps keys sorted by time
    bool operator==(const Curve&) const = default;
};

}  // namespace host
