#pragma once
/// Mesh geometry for the window, without any graphics calls: the built-in primitives of
/// `MeshFilter` and model files read from disk.

#include <filesystem>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/media/Model.h"

namespace client {

struct Vertex {
    engine::Vector3 position;
    engine::Vector3 normal;
    engine::Vector2 uv;
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;  // triangles, counter-clockwise seen from outside
};

/// A built-in primitive by its MeshFilter name ("cube", "sphere", "capsule", "cylinder",
/// "tube", "plane", "quad", and the round ones coarser: "capsule@1", "sphere@2"...); empty for
/// an unknown name.
MeshData Primitive(std::string_view mesh);

/// A Wavefront OBJ model: positions, texture coordinates, normals and faces (a face of n corners
/// becomes a fan of n - 2 triangles; missing normals are computed per face). Groups, smoothing
/// and materials are not read. Every index is checked against what the file defines before it.
/// Throws std::runtime_error naming the model, the line and what is wrong.
MeshData ParseObj(std::string_view text, std::string_view name);

/// The OBJ file `path` (relative to `scenesDir`), read under the asset-file rules. Throws
/// std::runtime_error naming the file and what is wrong.
MeshData LoadObj(const std::filesystem::path& scenesDir, std::string_view path);

/// A list of triangles over fewer vertices: the vertices whose keys are the same, bit for bit,
/// stand as one. Keys are `stride` words a vertex in `keys`, whatever of a vertex its drawing
/// reads (a shadow caster its position, a flat face no normal).
struct Welded {
    /// The same corners in the same order, each into `sources`.
    std::vector<uint32_t> indices;
    /// For each vertex of the welded list, the first vertex of the original that it stands for,
    /// in the order the triangles first reach them.
    std::vector<uint32_t> sources;
};
Welded WeldVertices(const std::vector<uint32_t>& indices, const std::vector<uint32_t>& keys,
                    size_t stride);

/// Whether every triangle of `count` corners from `first` carries its face's own normal at each
/// corner (to within about a degree): a flat-shaded surface, which can be lit by the normal of
/// its faces without the vertices' normals. Degenerate triangles do not count against it.
bool FlatShaded(const std::vector<engine::ModelVertex>& vertices, const uint32_t* first,
                size_t count);

}  // namespace client
