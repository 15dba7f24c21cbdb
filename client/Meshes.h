#pragma once
/// Mesh geometry for the window, without any graphics calls: the built-in primitives of
/// `MeshFilter` and model files read from disk.

#include <filesystem>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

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

/// A Wavefront OBJ file (triangulated on reading; missing normals are computed per face).
/// Throws std::runtime_error naming the file and what is wrong.
MeshData LoadObj(const std::filesystem::path& path);

}  // namespace client
