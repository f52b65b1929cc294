/*
 * Checks the vector, rotation, matrix and curve code against values worked out by hand, and by
 * round trips where a transform is undone by its inverse. Two helpers compare within a tolerance:
 * vectors by component, rotations by the angle between them.
 */
#include <gtest/gtest.h>

#include "host/core/Curve.h"
#include "host/core/Math.h"

using namespace host;

namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// A quaternion and its negation are the same rotation, so comparing components could reject equal
// results. The angle does not depend on the sign.
void ExpectSameRotation(Quaternion a, Quaternion b) { EXPECT_LT(Quaternion::Angle(a, b), 0.05f); }

}  // namespace

TEST(Math, NormalizeBelowEpsilonIsZero) {
    // Lengths of 5e-6 and 9e-6 count as zero, so no direction is made up from rounding noise.
    EXPECT_EQ(Vector3(0.000005f, 0, 0).Normalized(), Vector3::Zero());
    EXPECT_EQ(Vector2(0, 0.000009f).Normalized(), Vector2::Zero());
    ExpectNear(Vector3(0, 3, 4).Normalized(), {0, 0.6f, 0.8f});
}

TEST(Math, ScalarHelpers) {
    // SmoothStep(2, 4, 2.5) is a quarter of the way, so 3 * 0.0625 - 2 * 0.015625 = 0.15625.
    // PingPong(3, 2) has risen to 2 and come back to 1. Lerp(2, 4, 2) stays at 4, because its
    // factor is clamped.
    struct Case {
        float got, want;
    } cases[] = {
        {Clamp01(1.5f), 1.0f},          {Clamp01(-2.0f), 0.0f},
        {SmoothStep(0, 1, 0.5f), 0.5f}, {SmoothStep(0, 1, 0.25f), 0.15625f},
        {SmoothStep01(0.25f), 0.15625f},  {SmoothStep01(1.5f), 1.0f},
        {SmoothStep01(-0.5f), 0.0f},      {SmoothStep(2, 4, 2.5f), 0.15625f},
        {SmootherStep(0, 1, 0.25f), 0.103515625f},
        {PingPong(3.0f, 2.0f), 1.0f},   {PingPong(4.5f, 2.0f), 0.5f},
        {MoveTowards(0, 10, 3), 3.0f},  {MoveTowards(9, 10, 3), 10.0f},
        {DeltaAngle(350, 10), 20.0f},   {Lerp(2, 4, 2.0f), 4.0f},
        {InverseLerp(2, 4, 3), 0.5f},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.got, c.want, 1e-6f);
}

TEST(Math, EulerRoundTripsAndAppliesZThenXThenY) {
    // At an x angle of 90 degrees the y and z turns share an axis, so other angles may come back
    // for the same rotation. That is why rotations are compared and not angles.
    for (Vector3 e : {Vector3{10, 20, 30}, Vector3{0, 90, 0}, Vector3{-45, 170, 5}, Vector3{89, 10, 0},
                      Vector3{90, 30, 0}}) {
        Quaternion q = Quaternion::Euler(e);
        ExpectSameRotation(Quaternion::Euler(q.EulerAngles()), q);
    }
    // 90 degrees about y turns forward (+z) to right (+x).
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::Forward(), Vector3::Right());
    // Roll first: z 90 turns right to up, then y 90 leaves up alone.
    ExpectNear(Quaternion::Euler(0, 90, 90) * Vector3::Right(), Vector3::Up());
}

TEST(Math, LookRotationAndInverse) {
    Quaternion q = Quaternion::LookRotation(Vector3::Right(), Vector3::Up());
    ExpectNear(q * Vector3::Forward(), Vector3::Right());
    ExpectNear(q * Vector3::Up(), Vector3::Up());
    ExpectNear(Quaternion::Inverse(q) * (q * Vector3(1, 2, 3)), {1, 2, 3});
    // A zero direction has nothing to look along and gives the identity.
    EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity());
    // Forward parallel to up still gives a valid rotation.
    ExpectNear(Quaternion::LookRotation(Vector3::Up(), Vector3::Up()) * Vector3::Forward(), Vector3::Up());
}

TEST(Math, SlerpAndLerpTakeTheShortArc) {
    Quaternion a = Quaternion::Euler(0, 0, 0), b = Quaternion::Euler(0, 90, 0);
    ExpectSameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0));
    ExpectSameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0));
    // The same rotation as b with all signs turned. Blending towards it without flipping the sign
    // would take the long way round and miss 45 degrees.
    Quaternion negB{-b.x, -b.y, -b.z, -b.w};
    ExpectSameRotation(Quaternion::Slerp(a, negB, 0.5f), Quaternion::Euler(0, 45, 0));
    EXPECT_NEAR(Quaternion::Angle(a, b), 90.0f, 1e-3f);
}

TEST(Math, MatrixTransformsAndInverse) {
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(0, 90, 0), {2, 2, 2});
    // Scale, then rotation, then translation: (0, 0, 1) becomes (0, 0, 2), then (2, 0, 0), then
    // (3, 2, 3). MultiplyVector leaves out the translation and stops at (2, 0, 0).
    ExpectNear(m.MultiplyPoint3x4({0, 0, 1}), {3, 2, 3});
    ExpectNear(m.MultiplyVector({0, 0, 1}), {2, 0, 0});
    ExpectNear(m.Inverse().MultiplyPoint3x4(m.MultiplyPoint3x4({4, -5, 6})), {4, -5, 6});
    Matrix4x4 p = Matrix4x4::Perspective(60, 16.0f / 9.0f, 0.3f, 100);
    // A point on the near plane, 0.3 along +z, must land at depth -1 after the division by w.
    Vector3 clip = p.MultiplyPoint({0, 0, 0.3f});
    EXPECT_NEAR(clip.z, -1.0f, 1e-4f);
    // The tolerance is wider here, since the inversion and two divisions add rounding error.
    ExpectNear(p.Inverse().MultiplyPoint(p.MultiplyPoint({1, 2, 10})), {1, 2, 10}, 1e-3f);
}

TEST(Curve, HermiteSegmentsAndEaseInOut) {
    Curve ease = Curve::EaseInOut();
    // Before the first key and after the last the curve holds its end values, so -1 gives 0 and 2
    // gives 1.
    EXPECT_FLOAT_EQ(ease.Evaluate(-1), 0.0f);
    EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);
    EXPECT_NEAR(ease.Evaluate(0.25f), 0.15625f, 1e-6f);  // flat ends: 3t^2 - 2t^3
    EXPECT_FLOAT_EQ(ease.Evaluate(2), 1.0f);
    Curve lin = Curve::Linear(0, 0, 2, 4);
    // The line runs from (0, 0) to (2, 4), a slope of 2, so 0.5 gives 1. A curve without keys
    // evaluates to 0.
    EXPECT_NEAR(lin.Evaluate(0.5f), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(Curve{}.Evaluate(0.3f), 0.0f);
}
