#pragma once
/// Static level geometry: triangles in the object's local space, collided on both faces. It never
/// moves with a body; put it on static objects.

#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

template <class R>
class RecordBuilder;
template <class T>
class TypeBuilder;

class MeshCollider : public Collider {
  public:
    /// Vertices, and three vertex indices per triangle.
    struct Mesh {
        std::vector<Vector3> vertices;
        std::vector<int> triangles;
        static void Describe(RecordBuilder<Mesh>& r);
    };

    Shape shape() const override { return Shape::Mesh; }

    const Mesh& mesh() const { return mesh_; }
    /// Replaces the mesh. An index outside the vertices, or a count of indices that is not a
    /// multiple of three, is refused with std::invalid_argument.
    void SetMesh(Mesh mesh);

    static void Describe(TypeBuilder<MeshCollider>& t);

  private:
    Mesh mesh_;
};

}  // namespace engine
