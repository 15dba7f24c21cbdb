#pragma once
/// A perspective camera looking along its object's forward axis (+z), with +x to the right and +y
/// up on the screen. Viewport points run from (0, 0) at the bottom-left to (1, 1) at the top-right;
/// screen points are pixels from the bottom-left. The z of a projected point is its depth along
/// the camera's forward axis (negative behind the camera). The camera uses its object's world
/// position and rotation; the object's scale plays no part.

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/render/Ray.h"

namespace engine {

class Camera : public Component {
  public:
    /// The vertical field of view, in degrees.
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    /// A turn of the drawn picture on top of its object's rotation, Euler degrees (x pitch, y yaw,
    /// z roll): a recoil's kick or a jolt. Only the picture turns; the rays and points the
    /// camera computes, and so aim and picking, keep to its object.
    Vector3 shakeAngles{0.0f, 0.0f, 0.0f};

    /// Width over height: the screen's unless set.
    float aspect() const;
    /// Fixes the aspect; 0 or less returns to the screen's.
    void SetAspect(float aspect) { aspect_ = aspect > 0.0f ? aspect : 0.0f; }
    void ResetAspect() { aspect_ = 0.0f; }

    /// The size of the screen it draws on, in pixels.
    int pixelWidth() const;
    int pixelHeight() const;

    /// The direction it looks in: its object's forward axis.
    Vector3 forward() const;

    /// The ray from the near plane through a viewport point (its z is not used).
    Ray ViewportPointToRay(const Vector3& viewportPoint) const;
    /// The ray from the near plane through a screen point in pixels (its z is not used).
    Ray ScreenPointToRay(const Vector3& screenPoint) const;
    /// A world point in pixels from the bottom-left, with z its depth in front of the camera.
    Vector3 WorldToScreenPoint(const Vector3& worldPoint) const;
    /// A world point in viewport coordinates, with z its depth in front of the camera.
    Vector3 WorldToViewportPoint(const Vector3& worldPoint) const;
    /// The world point at depth z behind a viewport point (x, y).
    Vector3 ViewportToWorldPoint(const Vector3& viewportPoint) const;
    Vector3 ScreenToWorldPoint(const Vector3& screenPoint) const;

    /// Whether any of a world sphere lies inside the view (between the clip planes and within
    /// the four sides): what is drawn of a moving thing, and what need not be posed.
    bool SeesSphere(const Vector3& centre, float radius) const;

    /// The first enabled camera on an active object tagged "MainCamera", or nullptr. Looked up
    /// among the live cameras only (a few), not the whole scene, so it is cheap to call each frame.
    static Camera* main();

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<Camera>& t);

  private:
    /// Half the view's height and width at depth 1.
    float HalfHeight() const;

    float aspect_ = 0.0f;  // 0: follow the screen
};

}  // namespace engine
