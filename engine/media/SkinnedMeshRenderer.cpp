/*
 * Ties a skinned mesh of a model file to a hierarchy of transforms and yields the joint matrices
 * and bounds for drawing it. SetMesh checks the name and takes the mesh and its skin; BindBones
 * then finds or creates a transform for the skin's joints, at once when already awake, else in
 * Awake. From then on whatever moves those transforms poses the mesh, since JointMatrices and
 * BoundingSphere read them afresh on each call. Entry j of bones_ stands for joint j of the skin
 * throughout.
 */
#include "engine/media/SkinnedMeshRenderer.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Codecs.h"
#include "engine/core/Runtime.h"
#include "engine/media/MeshFilter.h"
#include "engine/render/Camera.h"

namespace engine {

namespace {

/// How far an animated limb may reach beyond the rest pose's bounds, as a share of their radius.
constexpr float kPoseSlack = 1.5f;

}  // namespace

// Depth-first, with the root itself included: of several transforms with the same name, the first
// one met wins.
Transform* FindBone(Transform& root, std::string_view name) {
    if (root.gameObject().name() == name) return &root;
    for (Transform* child : root.children()) {
        if (Transform* found = FindBone(*child, name)) return found;
    }
    return nullptr;
}

// Each parent's translation * rotation * scale goes on the left while walking up. A bone at x = 1
// under a parent at x = 10 with scale 2 ends at 10 + 2 * 1 = 12. A full matrix also keeps the
// shear that uneven scale above a rotation causes.
glm::mat4 LocalToWorldMatrix(const Transform& transform) {
    glm::mat4 m(1.0f);
    for (const Transform* t = &transform; t; t = t->parent()) {
        glm::mat4 local = glm::translate(glm::mat4(1.0f), t->localPosition()) *
                          glm::mat4_cast(t->localRotation());
        m = glm::scale(local, t->localScale()) * m;
    }
    return m;
}

void SkinnedMeshRenderer::SetMesh(std::string mesh) {
    if (!MeshFilter::IsModelMesh(mesh)) {
        throw std::invalid_argument(fmt::format(
            "'{}' is no skinned mesh: name a mesh of a .glb file (models/maria.glb#Body)", mesh));
    }
    if (std::string why = MeshFilter::Refusal(mesh); !why.empty()) throw std::invalid_argument(why);
    ModelMeshRef found = FindModelMesh(runtime(), mesh);
    const ModelSkin* skin = found.model->FindSkin(SplitModelMeshName(mesh).mesh);
    if (!skin || !found.mesh->skinned) {
        throw std::invalid_argument(fmt::format(
            "model file {}: mesh '{}' has no skin (joints, weights and a node with a skin), so it "
            "cannot be drawn by a SkinnedMeshRenderer; use a MeshFilter and MeshRenderer",
            found.model->fileName(), SplitModelMeshName(mesh).mesh));
    }
    // Nothing is assigned until every check has passed, so a refused name leaves the former mesh
    // in place. The skin and mesh point into the model, so all three change together.
    mesh_ = std::move(mesh);
    model_ = found.model;
    modelMesh_ = found.mesh;
    skin_ = skin;
    // Half the diagonal of the rest bounds: a box of 2 x 2 x 1 has a diagonal of 3, so a radius of
    // 1.5.
    radius_ = 0.5f * glm::length(found.mesh->boundsMax - found.mesh->boundsMin);
    bones_.clear();
    if (awake_) BindBones();
}

void SkinnedMeshRenderer::Awake() {
    awake_ = true;
    BindBones();
}

void SkinnedMeshRenderer::BindBones() {
    bones_.clear();
    if (!skin_) return;
    Transform* root = rootBone.Get();
    // Without a rootBone the search starts at the parent, so bones that are siblings of this
    // object are found too.
    if (!root) root = transform().parent() ? transform().parent() : &transform();
    const std::vector<ModelNode>& nodes = model_->nodes();
    std::vector<Transform*> bound(skin_->joints.size(), nullptr);
    // Parents come before children in a skin's usual order, but not always: bind in passes.
    for (size_t pass = 0; pass <= skin_->joints.size(); ++pass) {
        bool missing = false;
        for (size_t j = 0; j < skin_->joints.size(); ++j) {
            if (bound[j]) continue;
            const ModelNode& node = nodes[static_cast<size_t>(skin_->joints[j])];
            Transform* bone = FindBone(*root, node.name);
            if (!bone) {
                // Made under its parent joint (or the root when its parent is no joint).
                Transform* parent = root;
                bool parentPending = false;
                for (size_t k = 0; k < skin_->joints.size(); ++k) {
                    if (skin_->joints[k] != node.parent) continue;
                    parent = bound[k];
                    parentPending = parent == nullptr;
                }
                if (parentPending) {
                    missing = true;
                    continue;
                }
                bone = &runtime().CreateObject(node.name, parent).transform();
            }
            // Bones that already existed are put back to the file's rest placement as well, but
            // keep their parent.
            bone->SetLocalPosition(node.translation);
            bone->SetLocalRotation(node.rotation);
            bone->SetLocalScale(node.scale);
            bound[j] = bone;
        }
        if (!missing) break;
    }
    // Joints left unbound stay in the list as null, so that indices still match inverseBind.
    for (Transform* bone : bound)
        bones_.emplace_back(bone);
    // Empties the file hangs on a bone (a grip in the hand) come too, where a held thing goes.
    for (const ModelNode& node : nodes) {
        if (node.mesh >= 0 || node.parent < 0) continue;
        auto joint = std::find(skin_->joints.begin(), skin_->joints.end(), node.parent);
        if (joint == skin_->joints.end()) continue;
        if (std::find(skin_->joints.begin(), skin_->joints.end(),
                      static_cast<int>(&node - nodes.data())) != skin_->joints.end())
            continue;
        Transform* parent = bound[static_cast<size_t>(joint - skin_->joints.begin())];
        if (!parent) continue;
        // Searched from its own bone, not the root, so a grip of the same name in each hand
        // resolves to two objects.
        Transform* empty = FindBone(*parent, node.name);
        if (!empty) empty = &runtime().CreateObject(node.name, parent).transform();
        empty->SetLocalPosition(node.translation);
        empty->SetLocalRotation(node.rotation);
        empty->SetLocalScale(node.scale);
    }
}

std::vector<Transform*> SkinnedMeshRenderer::bones() const {
    std::vector<Transform*> out;
    out.reserve(bones_.size());
    for (const Ref<Transform>& bone : bones_)
        out.push_back(bone.Get());
    return out;
}

// The inverse bind matrix takes a rest-pose vertex into its joint's space, and the bone's matrix
// takes it on to the world. The renderer's own transform has no part in this unless it is an
// ancestor of the bones. A joint without a bone gets the identity.
void SkinnedMeshRenderer::JointMatrices(std::vector<glm::mat4>& out) const {
    out.resize(bones_.size());
    for (size_t j = 0; j < bones_.size(); ++j) {
        const Transform* bone = bones_[j].Get();
        out[j] = bone ? LocalToWorldMatrix(*bone) * skin_->inverseBind[j] : glm::mat4(1.0f);
    }
}

void SkinnedMeshRenderer::BoundingSphere(Vector3& centre, float& radius) const {
    if (!modelMesh_) {
        centre = transform().position();
        radius = 0.0f;
        return;
    }
    // The first joint carries the sphere, since bones may move away from the renderer's own
    // transform; that transform serves when there is no such bone.
    const Transform* anchor = bones_.empty() ? nullptr : bones_.front().Get();
    const Vector3 restCentre = (modelMesh_->boundsMin + modelMesh_->boundsMax) * 0.5f;
    centre = transform().TransformPoint(restCentre);
    float scale = 1.0f;
    if (anchor) {
        const glm::mat4 m = LocalToWorldMatrix(*anchor) * skin_->inverseBind.front();
        centre = Vector3(m * glm::vec4(restCentre, 1.0f));
        // The longest axis counts, so uneven scale cannot make the sphere too small. A rest radius
        // of 1.5 at scale 2 gives 1.5 * 2 * 1.5 = 4.5.
        scale = std::max(
            {glm::length(Vector3(m[0])), glm::length(Vector3(m[1])), glm::length(Vector3(m[2]))});
    }
    radius = radius_ * scale * kPoseSlack;
}

bool SkinnedMeshRenderer::IsSeenBy(const Camera& camera) const {
    if (!modelMesh_) return false;
    Vector3 centre;
    float radius = 0.0f;
    BoundingSphere(centre, radius);
    return camera.SeesSphere(centre, radius);
}

void SkinnedMeshRenderer::Describe(TypeBuilder<SkinnedMeshRenderer>& t) {
    t.Name("SkinnedMeshRenderer");
    DescribeRenderer(t);
    // Writing the property goes through SetMesh, so it throws on an unusable name and rebinds the
    // bones of an awake renderer. BindBones reads rootBone only when it runs.
    t.Property<std::string>(
        "mesh", [](const SkinnedMeshRenderer& x) { return x.mesh(); },
        [](SkinnedMeshRenderer& x, std::string v) { x.SetMesh(std::move(v)); });
    t.Field("rootBone", &SkinnedMeshRenderer::rootBone);
    t.Field("shadowCastingMode", &SkinnedMeshRenderer::shadowCastingMode);
}

}  // namespace engine
