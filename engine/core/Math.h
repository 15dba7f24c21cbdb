#pragma once
/// Vectors, rotations and colours in the engine's conventions: left-handed (+x right, +y up,
/// +z forward), angles in degrees, `a * b` applies rotation b first.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Quaternion = glm::quat;
/// A colour as red, green, blue, alpha in 0..1.
using Color = glm::vec4;

namespace Vec3 {
inline constexpr Vector3 zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 one{1.0f, 1.0f, 1.0f};
inline constexpr Vector3 up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 right{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 forward{0.0f, 0.0f, 1.0f};
}  // namespace Vec3

inline const Quaternion kIdentity{1.0f, 0.0f, 0.0f, 0.0f};

/// Clamps below min to min and above max to max.
template <class T>
constexpr T Clamp(T value, T min, T max) {
    return value < min ? min : (value > max ? max : value);
}
constexpr float Clamp01(float value) {
    return Clamp(value, 0.0f, 1.0f);
}

/// Interpolation with its factor clamped to 0..1.
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
    return a + (b - a) * Clamp01(t);
}
/// Spherical interpolation along the shorter arc, factor clamped to 0..1.
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);

/// Rotation of `angleDegrees` about `axis` (normalised here).
Quaternion AngleAxis(float angleDegrees, const Vector3& axis);
/// Rotation from Euler angles in degrees: about z, then x, then y.
Quaternion Euler(const Vector3& degrees);
inline Quaternion Euler(float x, float y, float z) {
    return Euler(Vector3{x, y, z});
}
/// Euler angles in degrees (each in 0..360) of a rotation, inverse of Euler.
Vector3 EulerAngles(const Quaternion& rotation);
/// Rotation whose forward (+z) is `forward` and whose up is as close to `up` as it can be.
/// A zero forward gives the identity; a forward parallel to up gives the rotation from +z to it.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vec3::up);
/// The shortest rotation that turns `from` into `to`.
Quaternion FromToRotation(const Vector3& from, const Vector3& to);

/// Distance, length and normalisation that tolerate zero vectors (normalising zero gives zero).
inline float Distance(const Vector3& a, const Vector3& b) {
    return glm::length(a - b);
}
Vector3 Normalized(const Vector3& v);

}  // namespace engine
