/*
 * Builds, blends and takes apart rotations, taking degrees from callers and giving radians to glm.
 * Near-zero vectors and parallel directions are caught before a division or normalisation could
 * produce NaN.
 */
#include "engine/core/Math.h"

#include <cmath>

#include <glm/gtx/quaternion.hpp>

namespace engine {

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979f;

float Wrap360(float degrees) {
    // fmod keeps the sign of its input, so -90 stays -90 and becomes 270 below. Values just under
    // 360 are turned into 0, which also covers a tiny negative angle that rounds to 360 when
    // shifted.
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f) wrapped += 360.0f;
    if (wrapped >= 359.9999f) wrapped = 0.0f;
    return wrapped;
}
}  // namespace

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    // A quaternion and its negation are the same rotation; flipping b when the dot product is
    // negative takes the shorter arc.
    Quaternion target = glm::dot(a, b) < 0.0f ? -b : b;
    return glm::normalize(glm::slerp(a, target, Clamp01(t)));
}

Quaternion AngleAxis(float angleDegrees, const Vector3& axis) {
    float length = glm::length(axis);
    if (length < 1e-12f) return kIdentity;
    return glm::angleAxis(angleDegrees * kDegToRad, axis / length);
}

Quaternion Euler(const Vector3& degrees) {
    return AngleAxis(degrees.y, Vec3::up) * AngleAxis(degrees.x, Vec3::right) *
           AngleAxis(degrees.z, Vec3::forward);
}

Vector3 EulerAngles(const Quaternion& q) {
    // Inverse of Y * X * Z: the rotation matrix's third column and second row give x, y, z.
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm is column-major: m[col][row].
    float sinX = -m[2][1];
    // Rounding can push the value slightly past 1, where asin gives NaN.
    sinX = Clamp(sinX, -1.0f, 1.0f);
    float x = std::asin(sinX);
    float y = 0.0f;
    float z = 0.0f;
    // Near x = 90 or -90 degrees both arguments of each atan2 approach zero, so y and z can no
    // longer be told apart.
    if (std::abs(sinX) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold z into y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {Wrap360(x * kRadToDeg), Wrap360(y * kRadToDeg), Wrap360(z * kRadToDeg)};
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
    Vector3 f = Normalized(from);
    Vector3 t = Normalized(to);
    if (glm::length(f) < 1e-12f || glm::length(t) < 1e-12f) return kIdentity;
    float d = glm::dot(f, t);
    if (d > 0.999999f) return kIdentity;
    // Opposite directions leave the axis open, so any perpendicular one serves; up replaces right
    // when f itself lies along right.
    if (d < -0.999999f) {
        Vector3 axis = glm::cross(Vec3::right, f);
        if (glm::length(axis) < 1e-6f) axis = glm::cross(Vec3::up, f);
        return glm::angleAxis(3.14159265358979f, glm::normalize(axis));
    }
    return glm::rotation(f, t);
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    if (glm::length(forward) < 1e-12f) return kIdentity;
    Vector3 z = glm::normalize(forward);
    Vector3 x = glm::cross(up, z);
    // No sideways axis exists when forward is parallel to up or up is zero.
    if (glm::length(x) < 1e-6f) return FromToRotation(Vec3::forward, z);
    x = glm::normalize(x);
    Vector3 y = glm::cross(z, x);
    glm::mat3 basis(x, y, z);  // columns
    return glm::normalize(glm::quat_cast(basis));
}

Vector3 Normalized(const Vector3& v) {
    float length = glm::length(v);
    return length < 1e-12f ? Vec3::zero : v / length;
}

}  // namespace engine
