/*
 * Carries out the vector, quaternion and matrix operations that are too long to sit inline. The
 * functions take and return plain values and share no state, so they can be called in any order.
 * Rotations are built as quaternions and become matrices through Matrix4x4::Rotate, on which both
 * TRS and Quaternion::EulerAngles rely, so a change of sign or layout there must be carried into
 * both. Many degenerate inputs, such as a zero-length axis or a singular matrix, give a fixed
 * fallback instead of NaN.
 */
#include "host/core/Math.h"

#include <algorithm>

namespace host {

Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDelta) {
    Vector2 d = target - current;
    float len = d.Length();
    // A step that would reach or pass the target lands exactly on it. From (0, 0) to (3, 4) with
    // maxDelta 2, len is 5 and the result is (1.2, 1.6). A negative maxDelta moves away from the
    // target, and the zero test then prevents 0 / 0.
    if (len <= maxDelta || len == 0.0f) return target;
    return current + d / len * maxDelta;
}

float Vector2::Angle(Vector2 from, Vector2 to) {
    float denom = std::sqrt(from.SqrLength() * to.SqrLength());
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the quotient just past 1 for parallel vectors, and acos would then return
    // NaN, hence the clamp.
    return std::acos(Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

float Vector2::SignedAngle(Vector2 from, Vector2 to) {
    // The z part of the cross product is positive when `to` lies counter-clockwise of `from`: (0,
    // 1) to (1, 0) gives -1, so -90 degrees. Exactly opposite vectors give 0 and count as +180.
    float s = from.x * to.y - from.y * to.x;
    return Angle(from, to) * (s >= 0.0f ? 1.0f : -1.0f);
}

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
    Vector3 d = target - current;
    float len = d.Length();
    if (len <= maxDelta || len == 0.0f) return target;
    return current + d / len * maxDelta;
}

float Vector3::Angle(Vector3 from, Vector3 to) {
    float denom = std::sqrt(from.SqrLength() * to.SqrLength());
    if (denom < 1e-15f) return 0.0f;
    return std::acos(Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

Vector3 Vector3::Project(Vector3 v, Vector3 onNormal) {
    float sq = onNormal.SqrLength();
    if (sq < 1e-15f) return {};
    // Dividing by the squared length means onNormal need not be a unit vector: (3, 4, 0) onto (2,
    // 0, 0) is 6 / 4 = 1.5 times the normal, (3, 0, 0). A near-zero normal projects to zero, so
    // ProjectOnPlane then returns v unchanged.
    return onNormal * (Dot(v, onNormal) / sq);
}

Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 planeNormal) { return v - Project(v, planeNormal); }

// ---- Quaternion -------------------------------------------------------------------------------

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    Vector3 n = axis.Normalized();
    if (n.SqrLength() == 0.0f) return Identity();
    // A quaternion stores half the angle: 90 degrees about y gives (0, 0.7071, 0, 0.7071).
    float half = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    // Applied about z first, then x, then y: q = qy * qx * qz.
    Quaternion qx = AngleAxis(xDeg, Vector3::Right());
    Quaternion qy = AngleAxis(yDeg, Vector3::Up());
    Quaternion qz = AngleAxis(zDeg, Vector3::Forward());
    return qy * qx * qz;
}

Quaternion Quaternion::Normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    if (l < kNormalizeEpsilon) return Identity();
    return {x / l, y / l, z / l, w / l};
}

Quaternion Quaternion::Inverse(Quaternion q) {
    float n = Dot(q, q);
    if (n < 1e-20f) return Identity();
    // The conjugate divided by the squared length also inverts quaternions that are not of unit
    // length.
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Vector3 Quaternion::operator*(Vector3 v) const {
    // v' = v + 2w(u x v) + 2u x (u x v)
    Vector3 u{x, y, z};
    // This short form holds only for a unit quaternion. Nothing is normalised here, unlike in
    // Matrix4x4::Rotate, so another length distorts the result.
    Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * w + Vector3::Cross(u, t);
}

Vector3 Quaternion::EulerAngles() const {
    // Inverse of Euler(): read the angles back from the rotation matrix of Ry * Rx * Rz.
    Matrix4x4 r = Matrix4x4::Rotate(*this);
    // Element (1, 2) is -sin(x). As asin covers only -90..90, the angles can differ from those
    // given to Euler() while the rotation is the same: (100, 0, 0) reads back as (80, 180, 180).
    float sinX = Clamp(-r(1, 2), -1.0f, 1.0f);
    float ex = std::asin(sinX), ey, ez;
    // Below about 89.7 degrees of pitch, cos(x) is a positive factor of both atan2 arguments and
    // cancels out. Nearer to 90 both arguments approach zero and the angles would be noise.
    if (std::fabs(sinX) < 0.99999f) {
        ey = std::atan2(r(0, 2), r(2, 2));
        ez = std::atan2(r(1, 0), r(1, 1));
    } else {
        // Gimbal lock: y and z turn about the same axis; put it all into y.
        ey = std::atan2(-r(2, 0), r(0, 0));
        ez = 0.0f;
    }
    auto wrap = [](float rad) { return Repeat(rad * kRad2Deg, 360.0f); };
    return {wrap(ex), wrap(ey), wrap(ez)};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.Normalized();
    if (f.SqrLength() == 0.0f) return Identity();
    Vector3 r = Vector3::Cross(up, f).Normalized();
    // This also catches a zero up vector. The 0.9 test picks a helper axis well away from f, so
    // the new cross product cannot vanish: f = (0, 1, 0) uses Right and gives r = (0, 0, 1).
    if (r.SqrLength() == 0.0f) {
        // Up is parallel to forward: pick any perpendicular right axis.
        r = Vector3::Cross(std::fabs(f.y) < 0.9f ? Vector3::Up() : Vector3::Right(), f).Normalized();
    }
    Vector3 u = Vector3::Cross(f, r);
    // Rotation matrix with columns r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch computes a component that is large enough to divide by, then derives the other
    // three from it. The trace equals 4w^2 - 1, so a positive one means |w| > 0.5. A half turn
    // about y has trace -1 and takes the m11 branch: s = 4, y = 1.
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = from.Normalized(), b = to.Normalized();
    if (a.SqrLength() == 0.0f || b.SqrLength() == 0.0f) return Identity();
    float d = Vector3::Dot(a, b);
    if (d > 0.999999f) return Identity();
    if (d < -0.999999f) {
        // Opposite directions have no unique turning axis, so any perpendicular one serves.
        // Crossing with Right fails when a lies along x, and Up takes over. AngleAxis normalises
        // the result.
        Vector3 axis = Vector3::Cross(Vector3::Right(), a);
        if (axis.SqrLength() < 1e-6f) axis = Vector3::Cross(Vector3::Up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    // The cross product has length 2 sin(h) cos(h) and 1 + d is 2 cos^2(h), with h half the angle,
    // so normalising gives the half-angle quaternion without trigonometry. Both parts vanish as d
    // nears -1, which is why that case is handled first.
    return Quaternion{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    t = Clamp01(t);
    float d = Dot(a, b);
    // q and -q are the same rotation, and flipping one when the dot product is negative selects
    // the shorter arc.
    if (d < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // With nearly equal rotations sin(theta) approaches zero and the weights below become
    // unstable; over so small an arc the normalised Lerp is practically the same.
    if (d > 0.9995f) return Lerp(a, b, t);
    float theta = std::acos(Clamp(d, -1.0f, 1.0f));
    float s = std::sin(theta);
    float wa = std::sin((1.0f - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb,
                      a.w * wa + b.w * wb}
        .Normalized();
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
    t = Clamp01(t);
    if (Dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                      a.w + (b.w - a.w) * t}
        .Normalized();
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    // The absolute value makes q and -q count as equal, and the dot product is the cosine of half
    // the angle, so the result is doubled and lies in 0..180.
    float d = std::fabs(Dot(a.Normalized(), b.Normalized()));
    if (d > 0.9999999f) return 0.0f;
    return 2.0f * std::acos(std::fmin(d, 1.0f)) * kRad2Deg;
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // The limit becomes a fraction of the whole angle: 30 of 90 degrees gives t = 1/3. A negative
    // limit is clamped to 0 by Slerp and does not turn away from the target.
    return Slerp(from, to, std::fmin(1.0f, maxDegrees / angle));
}

// ---- Matrix4x4 --------------------------------------------------------------------------------

Matrix4x4 Matrix4x4::Translate(Vector3 t) {
    Matrix4x4 r;
    r.m[3][0] = t.x;
    r.m[3][1] = t.y;
    r.m[3][2] = t.z;
    return r;
}

Matrix4x4 Matrix4x4::Rotate(Quaternion q) {
    // The formulas below give a pure rotation only for unit length; a zero quaternion becomes the
    // identity here.
    q = q.Normalized();
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Matrix4x4 r;
    r(0, 0) = 1 - 2 * (yy + zz); r(0, 1) = 2 * (xy - wz);     r(0, 2) = 2 * (xz + wy);
    r(1, 0) = 2 * (xy + wz);     r(1, 1) = 1 - 2 * (xx + zz); r(1, 2) = 2 * (yz - wx);
    r(2, 0) = 2 * (xz - wy);     r(2, 1) = 2 * (yz + wx);     r(2, 2) = 1 - 2 * (xx + yy);
    return r;
}

Matrix4x4 Matrix4x4::Scale(Vector3 s) {
    Matrix4x4 r;
    r.m[0][0] = s.x;
    r.m[1][1] = s.y;
    r.m[2][2] = s.z;
    return r;
}

Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion q, Vector3 s) {
    Matrix4x4 r = Rotate(q);
    // Scaling the columns of the rotation equals Translate * Rotate * Scale without two full
    // products: a point is scaled first, then turned, then moved.
    for (int row = 0; row < 3; ++row) {
        r.m[0][row] *= s.x;
        r.m[1][row] *= s.y;
        r.m[2][row] *= s.z;
    }
    r.m[3][0] = t.x;
    r.m[3][1] = t.y;
    r.m[3][2] = t.z;
    return r;
}

Matrix4x4 Matrix4x4::Perspective(float fovYDeg, float aspect, float zNear, float zFar) {
    // View space looks along +z; clip depth -1..1.
    float f = 1.0f / std::tan(fovYDeg * kDeg2Rad * 0.5f);
    Matrix4x4 r;
    r.m[0][0] = f / aspect;
    r.m[1][1] = f;
    // With zNear 1 and zFar 3 this is 2 and the next term -3, so z = 1 gives -1 / 1 = -1 and z = 3
    // gives 3 / 3 = 1 after division by w. The two planes must differ.
    r.m[2][2] = (zFar + zNear) / (zFar - zNear);
    r.m[3][2] = -2.0f * zFar * zNear / (zFar - zNear);
    // Copies view z into w for the perspective divide; the 1 that the identity default leaves in
    // the corner must be cleared.
    r.m[2][3] = 1.0f;
    r.m[3][3] = 0.0f;
    return r;
}

Matrix4x4 Matrix4x4::Orthographic(float left, float right, float bottom, float top, float zNear,
                                  float zFar) {
    Matrix4x4 r;
    r.m[0][0] = 2.0f / (right - left);
    r.m[1][1] = 2.0f / (top - bottom);
    r.m[2][2] = 2.0f / (zFar - zNear);
    r.m[3][0] = -(right + left) / (right - left);
    r.m[3][1] = -(top + bottom) / (top - bottom);
    r.m[3][2] = -(zFar + zNear) / (zFar - zNear);
    return r;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
        for (int rw = 0; rw < 4; ++rw) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += m[k][rw] * o.m[c][k];
            r.m[c][rw] = s;
        }
    return r;
}

Vector4 Matrix4x4::Multiply(Vector4 v) const {
    return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z + m[3][0] * v.w,
            m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z + m[3][1] * v.w,
            m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z + m[3][2] * v.w,
            m[0][3] * v.x + m[1][3] * v.y + m[2][3] * v.z + m[3][3] * v.w};
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    Vector4 r = Multiply({p.x, p.y, p.z, 1.0f});
    // A point with w = 0 has no finite projection, so its undivided coordinates are returned.
    if (r.w == 0.0f) return {r.x, r.y, r.z};
    return {r.x / r.w, r.y / r.w, r.z / r.w};
}

Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
    return {m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0],
            m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1],
            m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2]};
}

Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
            m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

Matrix4x4 Matrix4x4::Transposed() const {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
        for (int rw = 0; rw < 4; ++rw) r.m[c][rw] = m[rw][c];
    return r;
}

Matrix4x4 Matrix4x4::Inverse() const {
    // Gauss-Jordan elimination with partial pivoting, in double for accuracy.
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // The left half starts as this matrix and the right half as the identity; once row
            // operations turn the left into the identity, the right holds the inverse.
            a[r][c] = (*this)(r, c);
            a[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        // The limit is absolute, so an invertible matrix with extremely small scale also counts as
        // singular.
        if (std::fabs(a[pivot][col]) < 1e-12) return Identity();
        if (pivot != col)
            for (int c = 0; c < 8; ++c) std::swap(a[pivot][c], a[col][c]);
        double inv = 1.0 / a[col][col];
        for (int c = 0; c < 8; ++c) a[col][c] *= inv;
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            // Saved first, because the loop below overwrites a[r][col] with zero at c == col.
            double f = a[r][col];
            if (f == 0.0) continue;
            for (int c = 0; c < 8; ++c) a[r][c] -= f * a[col][c];
        }
    }
    Matrix4x4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out(r, c) = static_cast<float>(a[r][c + 4]);
    return out;
}

}  // namespace host
