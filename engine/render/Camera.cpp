/*
 * Converts between world, viewport and pixel coordinates for a perspective camera, and keeps the
 * per-runtime list from which the main camera is picked. The projections work in the camera's own
 * space, scaled by HalfHeight() vertically and by HalfHeight() times aspect() horizontally. The
 * pixel variants rescale by the screen size in the runtime's ScreenState and hand the rest to the
 * viewport ones. main() sees just the cameras that OnEnable() has listed and OnDisable() has not
 * yet removed.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Codecs.h"
#include "engine/core/Runtime.h"
#include "engine/render/Screen.h"

namespace engine {

float Camera::aspect() const {
    if (aspect_ > 0.0f) return aspect_;
    return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

int Camera::pixelWidth() const {
    return runtime().ClassState<ScreenState>().width;
}

int Camera::pixelHeight() const {
    return runtime().ClassState<ScreenState>().height;
}

Vector3 Camera::forward() const {
    return transform().forward();
}

// The half extent at depth 1: a field of view of 60 degrees gives tan(30°), about 0.577.
// Multiplying by a depth gives the half height there.
float Camera::HalfHeight() const {
    return std::tan(glm::radians(fieldOfView) * 0.5f);
}

Ray Camera::ViewportPointToRay(const Vector3& viewportPoint) const {
    float halfHeight = HalfHeight();
    // The point's direction in the camera's own space, at depth 1.
    Vector3 local((2.0f * viewportPoint.x - 1.0f) * halfHeight * aspect(),
                  (2.0f * viewportPoint.y - 1.0f) * halfHeight, 1.0f);
    Quaternion rotation = transform().rotation();
    Ray ray;
    // local has z = 1 here, so scaling it by nearClipPlane lands exactly on the near plane. It
    // must be the unnormalised vector: a normalised one would fall short of the plane away from
    // the centre.
    ray.origin = transform().position() + rotation * (local * nearClipPlane);
    ray.direction = glm::normalize(rotation * local);
    return ray;
}

Ray Camera::ScreenPointToRay(const Vector3& screenPoint) const {
    return ViewportPointToRay(Vector3(screenPoint.x / static_cast<float>(pixelWidth()),
                                      screenPoint.y / static_cast<float>(pixelHeight()), 0.0f));
}

Vector3 Camera::WorldToViewportPoint(const Vector3& worldPoint) const {
    Vector3 local = glm::inverse(transform().rotation()) * (worldPoint - transform().position());
    float halfHeight = HalfHeight();
    // A point behind the camera projects mirrored, as the perspective divide makes it.
    float x = local.x / (local.z * halfHeight * aspect());
    float y = local.y / (local.z * halfHeight);
    // Maps -1..1 to 0..1. The depth keeps its sign, which is how a caller tells a mirrored point
    // behind the camera from one in front.
    return Vector3((x + 1.0f) * 0.5f, (y + 1.0f) * 0.5f, local.z);
}

// Errs towards true: a sphere just outside a corner, where two planes meet, can pass every
// single-plane test.
bool Camera::SeesSphere(const Vector3& centre, float radius) const {
    const Vector3 local = glm::inverse(transform().rotation()) * (centre - transform().position());
    if (local.z + radius < nearClipPlane || local.z - radius > farClipPlane) return false;
    // Each side plane through the eye, by its inward normal in the camera's space.
    const float h = HalfHeight(), w = h * aspect();
    // Unit length makes each dot product a distance comparable with radius. With h = w = 1, a
    // centre at (-6, 0, 4) gives (-6 + 4) / 1.414 = -1.41 for the left plane: radius 1 is
    // rejected, radius 2 is kept.
    const Vector3 sides[] = {
        glm::normalize(Vector3(1.0f, 0.0f, w)), glm::normalize(Vector3(-1.0f, 0.0f, w)),
        glm::normalize(Vector3(0.0f, 1.0f, h)), glm::normalize(Vector3(0.0f, -1.0f, h))};
    for (const Vector3& inward : sides) {
        if (glm::dot(inward, local) < -radius) return false;
    }
    return true;
}

Vector3 Camera::WorldToScreenPoint(const Vector3& worldPoint) const {
    Vector3 v = WorldToViewportPoint(worldPoint);
    return Vector3(v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()),
                   v.z);
}

// The inverse of WorldToViewportPoint(): the offsets grow with depth, so at depth 0 every viewport
// point gives the camera's own position.
Vector3 Camera::ViewportToWorldPoint(const Vector3& viewportPoint) const {
    float halfHeight = HalfHeight();
    float depth = viewportPoint.z;
    Vector3 local((2.0f * viewportPoint.x - 1.0f) * halfHeight * aspect() * depth,
                  (2.0f * viewportPoint.y - 1.0f) * halfHeight * depth, depth);
    return transform().position() + transform().rotation() * local;
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screenPoint) const {
    return ViewportToWorldPoint(Vector3(screenPoint.x / static_cast<float>(pixelWidth()),
                                        screenPoint.y / static_cast<float>(pixelHeight()),
                                        screenPoint.z));
}

namespace {
/// The runtime's enabled cameras on active objects (between their OnEnable and OnDisable), in
/// creation order.
struct LiveCameras {
    std::vector<Camera*> cameras;
};
}  // namespace

void Camera::OnEnable() {
    auto& live = runtime().ClassState<LiveCameras>().cameras;
    // Inserting by creation order keeps the list sorted, so a camera that is switched off and on
    // returns to its old place and main() does not depend on the order of enabling.
    auto at = std::upper_bound(
        live.begin(), live.end(), creationOrder(),
        [](uint64_t order, const Camera* c) { return order < c->creationOrder(); });
    live.insert(at, this);
}

void Camera::OnDisable() {
    std::erase(runtime().ClassState<LiveCameras>().cameras, this);
}

Camera* Camera::main() {
    for (Camera* camera : Runtime::Require().ClassState<LiveCameras>().cameras) {
        // The tag is compared at each call, so retagging a listed camera counts at once.
        if (camera->gameObject().CompareTag("MainCamera")) return camera;
    }
    return nullptr;
}

void Camera::Describe(TypeBuilder<Camera>& t) {
    t.Name("Camera");
    t.Field("fieldOfView", &Camera::fieldOfView, Range{1.0f, 179.0f});
    // Reads give the effective ratio, the screen's while none is set; writing a positive value
    // fixes it.
    t.Property<float>(
        "aspect", [](const Camera& x) { return x.aspect(); },
        [](Camera& x, float v) { x.SetAspect(v); }, Range{0.001f, 1000.0f});
    t.Field("nearClipPlane", &Camera::nearClipPlane, Range{0.0001f, 1e06f});
    t.Field("farClipPlane", &Camera::farClipPlane, Range{0.001f, 1e07f});
    t.Field("shakeAngles", &Camera::shakeAngles);
}

}  // namespace engine
