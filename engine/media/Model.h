#pragma once
/// Model files: glTF 2.0 binaries (.glb) under the scenes directory, read once per run and shared
/// by everything that names them (mesh filters, skinned renderers, animators).
///
/// The only file that speaks tinygltf is Model.cpp. What it takes from a file:
/// - meshes (by the name of the node that holds them, or the mesh's own name), each primitive a
///   part with its material: positions, normals (computed per face when missing), the first UV
///   set, the first colour set, tangents (computed per triangle from the UVs for a part with a
///   normal map when the file has none), and the first four joints and weights of a skinned
///   mesh;
/// - materials: base colour factor, base-colour texture and normal map with its scale (embedded
///   images only), emissive factor, alpha mode (OPAQUE, MASK with its cutoff, BLEND) and
///   double-sidedness;
/// - nodes with their rest placement, skins with their joints and inverse bind matrices;
/// - animations: translation, rotation and scale channels, with step, linear or cubic-spline
///   keys (a cubic spline is read through its key values, its tangents left out); a clip's
///   length is its last key's time.
/// Missing: morph targets, cameras, lights, extensions, occlusion and metal-roughness maps,
/// external buffer or image
/// files (a .glb holds its own data; a file that names another file is refused, so a model can
/// never reach outside the scenes directory).
///
/// glTF is right-handed (+Y up, a model's front facing +Z); the runtime is left-handed with the
/// same axes. Reading mirrors X: positions and normals (x, y, z) -> (-x, y, z), rotations
/// (x, y, z, w) -> (x, -y, -z, w), matrices M -> S M S with S = diag(-1, 1, 1), and each
/// triangle's winding is turned so that it stays counter-clockwise seen from outside. A model
/// made facing glTF's +Z so faces its object's +Z, with its right hand on +X.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/core/Math.h"

namespace engine {

class Runtime;

/// A model file that cannot be read, or a name it does not hold. The message names the file.
class ModelError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct ModelVertex {
    Vector3 position{0.0f};
    Vector3 normal{0.0f, 1.0f, 0.0f};
    Vector2 uv{0.0f};
    Color color{1.0f};
    /// The direction of increasing u along the surface (xyz, unit length) and the handedness of
    /// the normal map's frame (w, 1 or -1): its up is cross(normal, tangent) * w.
    glm::vec4 tangent{1.0f, 0.0f, 0.0f, 1.0f};
    /// Joint indices into the skin's joint list and their weights (summing to 1); all zero for
    /// a mesh without a skin.
    glm::u16vec4 joints{0};
    glm::vec4 weights{0.0f};
};

struct ModelImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows from the top
};

struct ModelMaterial {
    enum class AlphaMode { Opaque, Mask, Blend };
    std::string name;
    Color baseColor{1.0f};
    /// Index into the model's images, or -1.
    int texture = -1;
    /// The tangent-space normal map: index into the model's images, or -1; its scale multiplies
    /// the map's x and y.
    int normalTexture = -1;
    float normalScale = 1.0f;
    Vector3 emission{0.0f};
    AlphaMode alphaMode = AlphaMode::Opaque;
    float alphaCutoff = 0.5f;
    bool doubleSided = false;
};

struct ModelMesh {
    /// One range of indices drawn with one material.
    struct Part {
        uint32_t firstIndex = 0, indexCount = 0;
        int material = -1;  // index into the model's materials, or -1 for a plain white one
    };
    std::string name;
    std::vector<ModelVertex> vertices;
    std::vector<uint32_t> indices;  // triangles, counter-clockwise seen from outside
    std::vector<Part> parts;
    bool skinned = false;  // has joints and weights
    Vector3 boundsMin{0.0f}, boundsMax{0.0f};
};

struct ModelNode {
    std::string name;
    int parent = -1;
    std::vector<int> children;
    Vector3 translation{0.0f};
    Quaternion rotation = kIdentity;
    Vector3 scale{1.0f};
    int mesh = -1, skin = -1;
};

struct ModelSkin {
    std::string name;
    std::vector<int> joints;  // node indices
    std::vector<glm::mat4> inverseBind;
};

struct ModelClip {
    enum class Path { Translation, Rotation, Scale };
    enum class Interpolation { Step, Linear };
    struct Channel {
        std::string node;  // the animated node's name (bones are bound by name)
        Path path = Path::Translation;
        Interpolation interpolation = Interpolation::Linear;
        std::vector<float> times;
        std::vector<glm::vec4> values;  // xyz (and w for rotations), already mirrored
        /// The value at `time` (clamped to the keys).
        glm::vec4 Sample(float time) const;
    };
    std::string name;
    float length = 0.0f;
    std::vector<Channel> channels;
};

class Model {
  public:
    /// Reads a .glb from memory; `fileName` names it in errors. Throws ModelError.
    static std::shared_ptr<const Model> Read(const std::string& bytes, const std::string& fileName);

    const std::string& fileName() const { return fileName_; }
    const std::vector<ModelMesh>& meshes() const { return meshes_; }
    const std::vector<ModelMaterial>& materials() const { return materials_; }
    const std::vector<ModelImage>& images() const { return images_; }
    const std::vector<ModelNode>& nodes() const { return nodes_; }
    const std::vector<ModelSkin>& skins() const { return skins_; }
    const std::vector<ModelClip>& clips() const { return clips_; }

    /// The mesh held by the node of that name, else the mesh of that name; nullptr when none.
    const ModelMesh* FindMesh(std::string_view name) const;
    /// The skin of the node that holds the mesh `name` (or of the first node drawing that mesh
    /// with a skin); nullptr when it has none.
    const ModelSkin* FindSkin(std::string_view meshName) const;
    const ModelClip* FindClip(std::string_view name) const;
    /// A node by name, or -1.
    int FindNode(std::string_view name) const;

  private:
    std::string fileName_;
    std::vector<ModelMesh> meshes_;
    std::vector<ModelMaterial> materials_;
    std::vector<ModelImage> images_;
    std::vector<ModelNode> nodes_;
    std::vector<ModelSkin> skins_;
    std::vector<ModelClip> clips_;
};

/// A mesh source "models/car.glb#Body": the file path and the name after '#'.
struct ModelMeshName {
    std::string file;
    std::string mesh;
};
/// Splits a mesh source at its last '#'; `mesh` is empty when there is none.
ModelMeshName SplitModelMeshName(std::string_view source);

/// The run's model files, each read once (a file that fails is tried again on the next ask).
class ModelLibrary {
  public:
    /// The model at `path` (relative to the runtime's scenes directory; the caller has checked
    /// that it stays inside). Throws ModelError naming the file.
    std::shared_ptr<const Model> Get(Runtime& runtime, const std::string& path);

  private:
    std::vector<std::pair<std::string, std::shared_ptr<const Model>>> models_;
};

/// The model of a run by its scenes-relative path (the run's ModelLibrary).
std::shared_ptr<const Model> LoadModel(Runtime& runtime, const std::string& path);

}  // namespace engine
