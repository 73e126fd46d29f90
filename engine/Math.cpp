/*
 * Implements the geometry and colour arithmetic declared for the engine's value types. The
 * functions keep no state and return new values, apart from the hex parser, which writes through
 * its out parameter. Rotations pass between quaternions and 3x3 matrices through two local
 * helpers: building a look rotation goes from axes to a quaternion, while reading Euler angles
 * goes the other way. Degenerate input, such as a zero vector or a singular matrix, mostly yields
 * a fixed fallback (zero, identity or the zero matrix) instead of a division by almost zero.
 */
#include "engine/Math.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>

namespace engine {

// The relative term governs ordinary sizes: near 1000 the tolerance is about 0.001. Near zero that
// term vanishes, so the tiny floor keeps two equal zeros passing the strict comparison.
bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), FLT_TRUE_MIN * 8);
}

// A length of 1e-5 or less gives the exact zero vector, not a unit vector built from rounding
// noise.
Vec2 Vec2::Normalized() const {
    float m = Magnitude();
    return m > 1e-5f ? *this / m : Vec2{};
}

float Vec2::Angle(Vec2 from, Vec2 to) {
    float denom = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
    if (denom < 1e-15f) return 0;
    // Rounding can push the cosine of parallel vectors slightly past 1, where acos would return
    // NaN.
    float d = std::clamp(Dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(d) * kRad2Deg;
}

float Vec2::SignedAngle(Vec2 from, Vec2 to) {
    // This is the z part of the cross product. Zero counts as positive, so opposite vectors give
    // +180, and (1,0) to (0,1) gives +90.
    float sign = (from.x * to.y - from.y * to.x) >= 0 ? 1.0f : -1.0f;
    return Angle(from, to) * sign;
}

Vec3 Vec3::Normalized() const {
    float m = Magnitude();
    return m > 1e-5f ? *this / m : Vec3{};
}

float Vec3::Angle(Vec3 from, Vec3 to) {
    float denom = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
    if (denom < 1e-15f) return 0;
    float d = std::clamp(Dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(d) * kRad2Deg;
}

float Vec3::SignedAngle(Vec3 from, Vec3 to, Vec3 axis) {
    // The axis only picks the sign; the size is still the full angle between the vectors, not the
    // angle projected onto the plane around the axis.
    float sign = Dot(axis, Cross(from, to)) >= 0 ? 1.0f : -1.0f;
    return Angle(from, to) * sign;
}

// ---- quaternions

Quat Quat::operator*(Quat b) const {
    // The product applies b first and then this rotation, matching the order of matrix
    // multiplication.
    const Quat& a = *this;
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Expands q * v * inverse(q) into two cross products, which holds for unit quaternions only. A 90
// degree turn about Y maps (0,0,1) so: t is (1.414,0,0), t * w adds (1,0,0), the last cross adds
// (0,0,-1), and the result is (1,0,0).
Vec3 Quat::operator*(Vec3 v) const {
    Vec3 q{x, y, z};
    Vec3 t = Vec3::Cross(q, v) * 2.0f;
    return v + t * w + Vec3::Cross(q, t);
}

Quat Quat::Normalized() const {
    float m = std::sqrt(x * x + y * y + z * z + w * w);
    if (m < 1e-12f) return Identity();
    return {x / m, y / m, z / m, w / m};
}

Quat Quat::AngleAxis(float deg, Vec3 axis) {
    Vec3 n = axis.Normalized();
    // The exact test works because Normalized returns true zero for an axis that is too short.
    if (n.SqrMagnitude() == 0) return Identity();
    float h = deg * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
    Quat qx = AngleAxis(xDeg, Vec3::Right());
    Quat qy = AngleAxis(yDeg, Vec3::Up());
    Quat qz = AngleAxis(zDeg, Vec3::Forward());
    // The rightmost factor acts first. EulerAngles reads its matrix elements on the assumption of
    // this order, so the two must change together.
    return qy * qx * qz;
}

namespace {

// Rotation matrix element R[r][c] of a unit quaternion.
struct Rot3 {
    float r[3][3];
};

// Expects a unit quaternion and does not normalize, so the caller must. The columns are the
// rotated X, Y and Z axes.
Rot3 ToRot3(const Quat& q) {
    float x = q.x, y = q.y, z = q.z, w = q.w;
    return {{{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
             {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
             {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}}};
}

// Each branch takes the root for a component known to be large, so that s, four times that
// component, is never a tiny divisor. For a half turn about X the diagonal is (1,-1,-1) and the
// trace is -1; the second branch gets s = 4, x = 1 and w = 0.
Quat FromRot3(const float r[3][3]) {
    float trace = r[0][0] + r[1][1] + r[2][2];
    Quat q;
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q.w = 0.25f * s;
        q.x = (r[2][1] - r[1][2]) / s;
        q.y = (r[0][2] - r[2][0]) / s;
        q.z = (r[1][0] - r[0][1]) / s;
    } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
        float s = std::sqrt(1.0f + r[0][0] - r[1][1] - r[2][2]) * 2;
        q.w = (r[2][1] - r[1][2]) / s;
        q.x = 0.25f * s;
        q.y = (r[0][1] + r[1][0]) / s;
        q.z = (r[0][2] + r[2][0]) / s;
    } else if (r[1][1] > r[2][2]) {
        float s = std::sqrt(1.0f + r[1][1] - r[0][0] - r[2][2]) * 2;
        q.w = (r[0][2] - r[2][0]) / s;
        q.x = (r[0][1] + r[1][0]) / s;
        q.y = 0.25f * s;
        q.z = (r[1][2] + r[2][1]) / s;
    } else {
        float s = std::sqrt(1.0f + r[2][2] - r[0][0] - r[1][1]) * 2;
        q.w = (r[1][0] - r[0][1]) / s;
        q.x = (r[0][2] + r[2][0]) / s;
        q.y = (r[1][2] + r[2][1]) / s;
        q.z = 0.25f * s;
    }
    return q.Normalized();
}

float Wrap360(float deg) {
    float d = std::fmod(deg, 360.0f);
    if (d < 0) d += 360.0f;
    // Adding 360 to a tiny negative such as -1e-6 rounds to exactly 360 in float, which would
    // break the half-open range.
    if (d >= 360.0f) d -= 360.0f;
    return d;
}

}  // namespace

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.Normalized();
    if (f.SqrMagnitude() == 0) return Identity();
    // With Y up and Z forward this order yields +X; swapping the operands would mirror the basis.
    Vec3 r = Vec3::Cross(up, f);
    if (r.SqrMagnitude() < 1e-12f) {
        // Up is parallel to forward: any right vector perpendicular to forward will do.
        r = Vec3::Cross(std::fabs(f.x) < 0.9f ? Vec3::Right() : Vec3::Forward(), f);
        // The second cross brings back the picked axis without its part along forward. When
        // forward is straight up, r goes from (0,0,1) to (1,0,0), so right stays world right.
        r = Vec3::Cross(f, r);
    }
    r = r.Normalized();
    // Both operands are perpendicular unit vectors, so u needs no normalizing.
    Vec3 u = Vec3::Cross(f, r);
    float m[3][3] = {{r.x, u.x, f.x}, {r.y, u.y, f.y}, {r.z, u.z, f.z}};
    return FromRot3(m);
}

Quat Quat::Slerp(Quat a, Quat b, float t) {
    t = Clamp01(t);
    float d = Dot(a, b);
    // q and -q are the same rotation; flipping one when the dot is negative avoids the long way
    // round.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Below roughly 1.8 degrees between the quaternions sin(theta) nears zero, so a straight
    // blend, normalized afterwards, replaces the division.
    if (d > 0.9995f) {
        Quat q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
        return q.Normalized();
    }
    float theta = std::acos(d);
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .Normalized();
}

float Quat::Angle(Quat a, Quat b) {
    // The absolute value treats q and -q as equal, and the min keeps acos in its domain. The angle
    // between quaternions is half the rotation, hence the doubling. Rotations closer than about
    // 0.16 degrees report exactly 0.
    float d = std::min(std::fabs(Dot(a, b)), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

Vec3 Quat::EulerAngles() const {
    Rot3 m = ToRot3(Normalized());
    // In Ry * Rx * Rz this element is -sin(x), and the four read below are sines and cosines of y
    // and z scaled by cos(x), which atan2 cancels.
    float sx = std::clamp(-m.r[1][2], -1.0f, 1.0f);
    float x = std::asin(sx), y, z;
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(m.r[0][2], m.r[2][2]);
        z = std::atan2(m.r[1][0], m.r[1][1]);
    } else {
        // With x at plus or minus 90 degrees, y and z turn about the same axis and only their
        // combination can be recovered. Y takes it all: Euler(90, 30, 10) reads back as about (90,
        // 20, 0).
        y = std::atan2(-m.r[2][0], m.r[0][0]);
        z = 0;
    }
    return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

// ---- matrices

Mat4 Mat4::Identity() {
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        r.m[i][i] = 1;
    return r;
}

Mat4 Mat4::Translate(Vec3 t) {
    Mat4 r = Identity();
    r.At(0, 3) = t.x;
    r.At(1, 3) = t.y;
    r.At(2, 3) = t.z;
    return r;
}

Mat4 Mat4::Rotate(Quat q) {
    Rot3 rot = ToRot3(q);
    Mat4 r = Identity();
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            r.At(row, col) = rot.r[row][col];
    return r;
}

Mat4 Mat4::Scale(Vec3 s) {
    Mat4 r;
    r.At(0, 0) = s.x;
    r.At(1, 1) = s.y;
    r.At(2, 2) = s.z;
    r.At(3, 3) = 1;
    return r;
}

Mat4 Mat4::TRS(Vec3 t, Quat q, Vec3 s) {
    // Points are scaled first, then rotated, then moved, so the translation is affected by
    // neither.
    return Translate(t) * Rotate(q) * Scale(s);
}

Mat4 Mat4::Ortho(float l, float r, float b, float t, float n, float f) {
    Mat4 o = Identity();
    o.At(0, 0) = 2 / (r - l);
    o.At(1, 1) = 2 / (t - b);
    // The view looks down negative z: a point at z = -n lands on -1 and one at z = -f on +1. Each
    // pair of opposite planes must differ, or the divisions have a zero divisor.
    o.At(2, 2) = -2 / (f - n);
    o.At(0, 3) = -(r + l) / (r - l);
    o.At(1, 3) = -(t + b) / (t - b);
    o.At(2, 3) = -(f + n) / (f - n);
    return o;
}

Mat4 Mat4::Perspective(float fovYDeg, float aspect, float n, float f) {
    // The field of view is vertical; aspect only narrows x. At 60 degrees c is about 1.732.
    float c = 1.0f / std::tan(fovYDeg * kDeg2Rad / 2);
    Mat4 p;
    p.At(0, 0) = c / aspect;
    p.At(1, 1) = c;
    p.At(2, 2) = (f + n) / (n - f);
    p.At(2, 3) = 2 * f * n / (n - f);
    // Makes clip w equal to -z, so the later divide shrinks distant points and maps z = -n to -1
    // and z = -f to +1.
    p.At(3, 2) = -1;
    return p;
}

Mat4 Mat4::GpuProjection(const Mat4& proj, bool renderIntoTexture) {
    Mat4 g = proj;
    for (int c = 0; c < 4; ++c) {
        // Averaging the z and w rows gives z' = (z + w) / 2, so after the divide -1 becomes 0 and
        // 1 stays 1. It reads from proj, not from the copy being changed.
        g.At(2, c) = 0.5f * proj.At(2, c) + 0.5f * proj.At(3, c);
        if (renderIntoTexture) g.At(1, c) = -proj.At(1, c);
    }
    return g;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += At(row, k) * o.At(k, col);
            r.At(row, col) = s;
        }
    return r;
}

Vec4 Mat4::operator*(Vec4 v) const {
    float in[4] = {v.x, v.y, v.z, v.w}, out[4];
    for (int row = 0; row < 4; ++row) {
        out[row] = 0;
        for (int k = 0; k < 4; ++k)
            out[row] += At(row, k) * in[k];
    }
    return {out[0], out[1], out[2], out[3]};
}

Vec3 Mat4::MultiplyPoint(Vec3 p) const {
    Vec4 r = *this * Vec4(p, 1);
    // A point with w of 0 has no finite image; its coordinates are returned undivided.
    float w = r.w == 0 ? 1 : r.w;
    return {r.x / w, r.y / w, r.z / w};
}

Vec3 Mat4::MultiplyPoint3x4(Vec3 p) const {
    Vec4 r = *this * Vec4(p, 1);
    return {r.x, r.y, r.z};
}

Vec3 Mat4::MultiplyVector(Vec3 v) const {
    // The w of 0 cancels the translation column.
    Vec4 r = *this * Vec4(v, 0);
    return {r.x, r.y, r.z};
}

Mat4 Mat4::Transposed() const {
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            r.At(row, col) = At(col, row);
    return r;
}

Mat4 Mat4::Inverse() const {
    // Gauss-Jordan elimination with partial pivoting on [A | I].
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = At(r, c);
            a[r][c + 4] = r == c ? 1 : 0;
        }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        // The threshold is absolute, so a matrix with very small but nonzero scale also counts as
        // singular. A TRS with a zero scale axis ends here.
        if (std::fabs(a[pivot][col]) < 1e-12) return Mat4{};
        if (pivot != col)
            for (int c = 0; c < 8; ++c)
                std::swap(a[pivot][c], a[col][c]);
        // Taken before the loop, which overwrites the pivot itself with 1.
        double inv = 1.0 / a[col][col];
        for (int c = 0; c < 8; ++c)
            a[col][c] *= inv;
        // Clearing the column above as well as below the pivot leaves the identity on the left, so
        // no back substitution is needed.
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            double f = a[r][col];
            if (f == 0) continue;
            for (int c = 0; c < 8; ++c)
                a[r][c] -= f * a[col][c];
        }
    }
    Mat4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.At(r, c) = static_cast<float>(a[r][c + 4]);
    return out;
}

// Exact comparison without tolerance: matrices reached by different arithmetic may differ in the
// last bits.
bool Mat4::operator==(const Mat4& o) const {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (m[c][r] != o.m[c][r]) return false;
    return true;
}

// ---- colours

Color Color::Lerp(Color x, Color y, float t) {
    t = Clamp01(t);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

static uint8_t ToByte(float v) {
    // Clamping first keeps the cast from wrapping, and rounding lets a byte survive the trip
    // through Color and back. 0.5 gives 127.5, which rounds to 128.
    return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f));
}

Color32::Color32(Color c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

std::string ToHexRGBA(Color c) {
    Color32 b(c);
    char buf[9];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", b.r, b.g, b.b, b.a);
    return buf;
}

// On failure out is left untouched.
bool ParseHexColor(std::string_view t, Color& out) {
    if (!t.empty() && t[0] == '#') t.remove_prefix(1);
    auto hex = [](char ch) -> int {
        if (ch >= '0' && ch <= '9') return ch - '0';
        if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
        if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
        return -1;
    };
    // Checking every digit up front means the -1 from hex never enters the arithmetic below.
    for (char ch : t)
        if (hex(ch) < 0) return false;
    // Alpha stays opaque unless eight digits are given.
    uint8_t v[4] = {0, 0, 0, 255};
    if (t.size() == 3) {
        // Multiplying by 17 repeats the digit: 8 becomes 136, which is 88 in hexadecimal, and F
        // becomes 255.
        for (int i = 0; i < 3; ++i)
            v[i] = static_cast<uint8_t>(hex(t[i]) * 17);
    } else if (t.size() == 6 || t.size() == 8) {
        for (size_t i = 0; i < t.size() / 2; ++i)
            v[i] = static_cast<uint8_t>(hex(t[2 * i]) * 16 + hex(t[2 * i + 1]));
    } else {
        return false;
    }
    out = Color32(v[0], v[1], v[2], v[3]);
    return true;
}

}  // namespace engine
