/*
 * Builds easing curves and evaluates them by finding the pair of keys around a time and blending
 * them with cubic Hermite weights.
 */
#include "host/core/Curve.h"

#include <algorithm>

namespace host {

Curve Curve::EaseInOut(float t0, float v0, float t1, float v1) {
    Curve c;
    c.keys = {{t0, v0, 0.0f, 0.0f}, {t1, v1, 0.0f, 0.0f}};
    return c;
}

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
    // Equal tangents of this slope at both ends reduce the Hermite cubic to a straight line; a
    // zero time span takes slope 0 instead of dividing by zero.
    float slope = t1 == t0 ? 0.0f : (v1 - v0) / (t1 - t0);
    Curve c;
    c.keys = {{t0, v0, slope, slope}, {t1, v1, slope, slope}};
    return c;
}

Curve Curve::Constant(float t0, float t1, float value) {
    Curve c;
    c.keys = {{t0, value, 0.0f, 0.0f}, {t1, value, 0.0f, 0.0f}};
    return c;
}

void Curve::AddKey(CurveKey key) {
    auto it = std::upper_bound(keys.begin(), keys.end(), key.time,
                               [](float t, const CurveKey& k) { return t < k.time; });
    keys.insert(it, key);
}

float Curve::Evaluate(float time) const {
    if (keys.empty()) return 0.0f;
    if (keys.size() == 1 || time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    auto it = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const CurveKey& k) { return t < k.time; });
    const CurveKey& b = *it;
    const CurveKey& a = *(it - 1);
    float dt = b.time - a.time;
    if (dt <= 0.0f) return b.value;
    float t = (time - a.time) / dt;
    float t2 = t * t, t3 = t2 * t;
    float h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
    // Tangents are slopes per unit of time, hence the factor dt. With flat tangents halfway, h00 =
    // h01 = 0.5 gives the mean value.
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace host
