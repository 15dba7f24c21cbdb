#pragma once
/// The shape a `MeshRenderer` on the same object draws: one of the built-in primitives or a model
/// file.
///
/// Built-in primitives, each one unit across at scale 1 and centred on the object: "cube",
/// "sphere" (diameter 1), "capsule" (diameter 1, height 2, along y), "cylinder" (diameter 1,
/// height 2, along y), "tube" (the cylinder's side without its ends: a wall such as the safe
/// zone's), "plane" (10 x 10 in x-z, facing up), "quad" (1 x 1 in x-y, facing -z).
/// The round ones come coarser too, for distant levels of detail: "sphere@1", "capsule@1",
/// "cylinder@1" and "tube@1" have half the facets around (12 instead of 24) and "...@2" a third
/// (8); the shape and size stay the same.
/// A model file is a path relative to the scenes directory that must stay inside it: a Wavefront
/// OBJ ("models/crate.obj"), or a glTF binary with the name of one of its meshes after '#'
/// ("models/car.glb#Body": the mesh of the node called Body, else the mesh of that name). A
/// glTF file is read when the mesh is set: a missing or broken file or a mesh the file does not
/// hold is refused there, naming the file.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Reflection.h"
#include "engine/media/Model.h"

namespace engine {

class MeshFilter : public Component {
  public:
    /// A primitive's name or a model path; "cube" unless set.
    const std::string& mesh() const { return mesh_; }
    /// Sets the mesh; throws std::invalid_argument (saying why) for a name that is neither a
    /// primitive nor a safe model path.
    void SetMesh(std::string mesh);

    /// A built-in primitive's shape and detail ("capsule@2": "capsule", 2; 0 for a plain name).
    struct PrimitiveName {
        std::string_view shape;
        int detail = 0;
    };
    /// The coarsest detail a round primitive comes in.
    static constexpr int kCoarsestDetail = 2;

    /// Whether `mesh` names a built-in primitive, at any detail it comes in.
    static bool IsPrimitive(std::string_view mesh) { return ParsePrimitive(mesh).has_value(); }
    /// The primitive `mesh` names, or nullopt when it names none.
    static std::optional<PrimitiveName> ParsePrimitive(std::string_view mesh);
    /// Why `mesh` cannot be a mesh source, or "" when it can (the path alone: whether a glTF
    /// file holds the mesh is checked by SetMesh).
    static std::string Refusal(std::string_view mesh);
    /// Whether `mesh` names a mesh in a glTF file ("models/car.glb#Body").
    static bool IsModelMesh(std::string_view mesh);

    static void Describe(TypeBuilder<MeshFilter>& t);

  private:
    std::string mesh_ = "cube";
};

/// A mesh of a model file and the file that keeps it alive.
struct ModelMeshRef {
    std::shared_ptr<const Model> model;
    const ModelMesh* mesh = nullptr;
};
/// The mesh a glTF mesh source ("models/car.glb#Body") names, read through the run's models.
/// Throws std::invalid_argument naming the file when it cannot be read or lacks the mesh.
ModelMeshRef FindModelMesh(Runtime& runtime, std::string_view source);

}  // namespace engine
