#pragma once
/// Draws a mesh that bends with a skeleton: a skinned mesh of a glTF file whose bones are
/// scene objects, so that a gun can hang under the right hand and a muzzle be found by path.
///
///     {"type": "SkinnedMeshRenderer", "mesh": "models/maria.glb#Body",
///      "rootBone": {"ref": "Maria/Armature"}}
///
/// The rules:
/// - `mesh` names a skinned mesh of a .glb as a MeshFilter does; a file that cannot be read, a
///   mesh it does not hold and a mesh without a skin are load errors that name the file.
/// - When it wakes it binds each joint of the skin, by name, to an object under `rootBone`
///   (`rootBone` itself included; its own object's parent when none is set). A joint the scene
///   leaves out is made there, under its parent joint; every bone takes the file's rest pose, so
///   a template lists only the bones it hangs things on (in the skeleton's own tree). The
///   file's empties under a joint (a "Grip.R" in the hand) are bound or made the same way.
/// - Each vertex is drawn at the weighted sum of its (up to four) bones' world matrices times
///   their inverse bind matrices: where the bones are now, not where the renderer's object is.
/// - The material, when set, tints the file's materials (colour times colour) and adds its
///   emission while its "_EMISSION" keyword is on, as a MeshRenderer's does.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/media/MeshRenderer.h"
#include "engine/media/Model.h"

namespace engine {

class Camera;

class SkinnedMeshRenderer : public Renderer {
  public:
    MeshRenderer::ShadowCastingMode shadowCastingMode = MeshRenderer::ShadowCastingMode::On;
    /// Where its bones are looked up by name.
    Ref<Transform> rootBone;

    const std::string& mesh() const { return mesh_; }
    /// Sets the mesh source (binding its bones at once when it is already awake); throws
    /// std::invalid_argument naming the file when it cannot be drawn skinned.
    void SetMesh(std::string mesh);

    const Model* model() const { return model_.get(); }
    const ModelMesh* modelMesh() const { return modelMesh_; }
    const ModelSkin* skin() const { return skin_; }

    /// Its bones in the skin's joint order (bound when it wakes; a destroyed bone reads as
    /// nullptr).
    std::vector<Transform*> bones() const;
    /// Each joint's matrix from the mesh's bind space to the world: the bone's world matrix
    /// times its inverse bind matrix (identity for a destroyed bone).
    void JointMatrices(std::vector<glm::mat4>& out) const;
    /// A sphere round the mesh as its bones pose it now: the rest pose's bounds placed by the
    /// skeleton's root, with room for the limbs to swing. Radius 0 without a mesh.
    void BoundingSphere(Vector3& centre, float& radius) const;
    /// Whether the camera sees its bounding sphere.
    bool IsSeenBy(const Camera& camera) const;

    void Awake() override;

    static void Describe(TypeBuilder<SkinnedMeshRenderer>& t);

  private:
    void BindBones();

    std::string mesh_;
    std::shared_ptr<const Model> model_;
    const ModelMesh* modelMesh_ = nullptr;
    const ModelSkin* skin_ = nullptr;
    std::vector<Ref<Transform>> bones_;
    float radius_ = 1.0f;  // of the mesh's rest bounds, from its centre
    bool awake_ = false;   // bones are bound from now on when the mesh changes
};

/// The matrix from an object's local space to the world (position, rotation, scale of it and
/// of every parent).
glm::mat4 LocalToWorldMatrix(const Transform& transform);

/// The first object named `name` at or below `root` (`root` itself included), depth first: a
/// bone or a file's empty by its node's name.
Transform* FindBone(Transform& root, std::string_view name);

}  // namespace engine
