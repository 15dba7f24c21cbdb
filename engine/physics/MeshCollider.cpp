/*
 * Checks a collider's triangle list before storing it and exposes center, mesh and trigger flag as
 * named properties, whose setters run the same checks as direct calls.
 */
#include "engine/physics/MeshCollider.h"

#include <stdexcept>

#include <fmt/format.h>

#include "engine/core/Codecs.h"

namespace engine {

void MeshCollider::SetMesh(Mesh mesh) {
    const auto& t = mesh.triangles;
    // An empty list passes (0 % 3 is 0) and gives a collider without triangles.
    if (t.size() % 3 != 0) {
        throw std::invalid_argument(
            fmt::format("a mesh needs three indices per triangle, found {} indices", t.size()));
    }
    for (size_t i = 0; i < t.size(); ++i) {
        // The physics world later looks up vertices by these indices unchecked; with 4 vertices, 3
        // passes and 4 throws.
        if (t[i] < 0 || static_cast<size_t>(t[i]) >= mesh.vertices.size()) {
            throw std::invalid_argument(fmt::format("triangles[{}] is {}, outside the {} vertices",
                                                    i, t[i], mesh.vertices.size()));
        }
    }
    // Stored only after the checks, so a refused mesh leaves the old one intact.
    mesh_ = std::move(mesh);
    ShapeChanged();
}

void MeshCollider::Mesh::Describe(RecordBuilder<Mesh>& r) {
    r.Field("vertices", &Mesh::vertices);
    r.Field("triangles", &Mesh::triangles);
}

void MeshCollider::Describe(TypeBuilder<MeshCollider>& t) {
    t.Name("MeshCollider");
    t.Property<Vector3>(
        "center", [](const MeshCollider& c) { return c.center(); },
        [](MeshCollider& c, Vector3 v) { c.SetCenter(v); });
    t.Property<Mesh>(
        "mesh", [](const MeshCollider& c) { return c.mesh(); },
        [](MeshCollider& c, Mesh v) { c.SetMesh(std::move(v)); });
    t.Property<bool>(
        "isTrigger", [](const MeshCollider& c) { return c.isTrigger(); },
        [](MeshCollider& c, bool v) { c.SetIsTrigger(v); });
}

}  // namespace engine
