/*
 * Turns the bytes of a glTF binary into a read-only Model and hands it out by path. Model::Read
 * parses with tinygltf, then copies images, materials, meshes, nodes, skins and clips in that
 * order, as materials look up images and mesh parts are checked against materials already copied.
 * Positions, directions, rotations and matrices pass through Mirror on the way. Array data is
 * reached through Accessors, whose Fail throws the ModelError that names the file. LoadModel goes
 * to the runtime's ModelLibrary, which parses a path once and then shares the result.
 */
#include "engine/media/Model.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fmt/format.h>
#include <tiny_gltf.h>
#include <glm/gtx/matrix_decompose.hpp>

#include "engine/core/Runtime.h"
#include "engine/media/AssetPath.h"

namespace engine {

namespace {

// ---- the mirror from glTF's right-handed frame into the runtime's ----

Vector3 Mirror(const Vector3& v) {
    // Negating one axis changes the handedness: (1, 2, 3) becomes (-1, 2, 3). It also turns
    // triangles inside out, which ReadMesh undoes by reordering their corners.
    return {-v.x, v.y, v.z};
}
Quaternion Mirror(const Quaternion& q) {
    // A rotation about x looks the same in the mirror, while rotations about y and z run the other
    // way, so those two components change sign and w and x stay.
    return Quaternion(q.w, q.x, -q.y, -q.z);
}
glm::mat4 Mirror(const glm::mat4& m) {
    const glm::mat4 s = glm::scale(glm::mat4(1.0f), Vector3(-1.0f, 1.0f, 1.0f));
    // The right-hand factor takes a mirrored point back to glTF's frame, m acts there, and the
    // left-hand factor mirrors the result. Since s is its own inverse, mirrored matrices still
    // multiply and invert consistently: the mirror of an inverse is the inverse of the mirror.
    return s * m * s;
}

// ---- file access: a .glb holds everything, and may name no other file ----

bool NoFileExists(const std::string&, void*) {
    // Saying no for each path keeps the loader from finding anything on disk.
    return false;
}
std::string SameFilePath(const std::string& path, void*) {
    return path;
}
bool RefuseRead(std::vector<unsigned char>*, std::string* error, const std::string& path, void*) {
    // The text joins the loader's error string, which Model::Read puts in its exception; the line
    // break is trimmed there.
    if (error) *error += "names an outside file '" + path + "' (a .glb must hold its own data)\n";
    return false;
}
bool RefuseWrite(std::string* error, const std::string&, const std::vector<unsigned char>&, void*) {
    if (error) *error += "writes no files\n";
    return false;
}

/// Reads the elements of an accessor as floats (normalised integers scaled to 0..1), checking
/// every byte it touches against its buffer.
class Accessors {
  public:
    // Keeps a reference to the parsed model, which must outlive this object, but its own copy of
    // the file name.
    Accessors(const tinygltf::Model& gltf, const std::string& fileName)
        : gltf_(gltf), fileName_(fileName) {}

    /// `components` floats per element, `count` elements.
    std::vector<float> Floats(int index, int components, const char* what) const {
        const tinygltf::Accessor& a = Get(index, what);
        if (tinygltf::GetNumComponentsInType(a.type) != components)
            Fail(fmt::format("{} (accessor {}) has {} components, expected {}", what, index,
                             tinygltf::GetNumComponentsInType(a.type), components));
        std::vector<float> out(a.count * static_cast<size_t>(components));
        // The visitor receives the element's first byte and the size of one component, so
        // component c lies c * size bytes on. Element 2 of a three-component accessor fills out[6]
        // to out[8].
        ForEach(a, index, what, [&](size_t i, const unsigned char* p, int size) {
            for (int c = 0; c < components; ++c) {
                out[i * components + c] = Component(a, p + static_cast<size_t>(c) * size);
            }
        });
        return out;
    }

    /// Integers (indices, joint numbers), one per component.
    std::vector<uint32_t> Integers(int index, int components, const char* what) const {
        const tinygltf::Accessor& a = Get(index, what);
        if (tinygltf::GetNumComponentsInType(a.type) != components)
            Fail(fmt::format("{} (accessor {}) has the wrong element type", what, index));
        // Signed and float accessors are refused rather than converted, so the branches below need
        // only the sizes 1, 2 and 4.
        if (a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
            a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
            a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
            Fail(fmt::format("{} (accessor {}) is not of unsigned integers", what, index));
        std::vector<uint32_t> out(a.count * static_cast<size_t>(components));
        ForEach(a, index, what, [&](size_t i, const unsigned char* p, int size) {
            for (int c = 0; c < components; ++c) {
                const unsigned char* q = p + static_cast<size_t>(c) * size;
                uint32_t v = 0;
                if (size == 1) {
                    v = *q;
                } else if (size == 2) {
                    uint16_t s;
                    // Copied rather than read through a cast pointer, because nothing ensures that
                    // the offset is aligned for the type.
                    std::memcpy(&s, q, 2);
                    v = s;
                } else {
                    std::memcpy(&v, q, 4);
                }
                out[i * components + c] = v;
            }
        });
        return out;
    }

    // Goes through Get, so an index that names no accessor fails here as well.
    size_t Count(int index, const char* what) const { return Get(index, what).count; }

    [[noreturn]] void Fail(const std::string& message) const {
        throw ModelError(fmt::format("model file {}: {}", fileName_, message));
    }

  private:
    // The one place where an accessor index from the file is checked; the sign comes first, since
    // the cast would turn -1 into a huge number.
    const tinygltf::Accessor& Get(int index, const char* what) const {
        if (index < 0 || static_cast<size_t>(index) >= gltf_.accessors.size())
            Fail(fmt::format("{} names accessor {}, which does not exist", what, index));
        return gltf_.accessors[static_cast<size_t>(index)];
    }

    // Converts one component. Normalised unsigned values divide by their maximum, so a byte of 255
    // gives 1. Signed ones lie in -1..1.
    static float Component(const tinygltf::Accessor& a, const unsigned char* p) {
        switch (a.componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float f;
                std::memcpy(&f, p, 4);
                return f;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return a.normalized ? *p / 255.0f : *p;
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                auto v = static_cast<float>(static_cast<int8_t>(*p));
                // The signed range has one more step below zero than above: -128 / 127 is about
                // -1.008, so it is held at -1.
                return a.normalized ? std::max(v / 127.0f, -1.0f) : v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t s;
                std::memcpy(&s, p, 2);
                return a.normalized ? s / 65535.0f : s;
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                int16_t s;
                std::memcpy(&s, p, 2);
                return a.normalized ? std::max(s / 32767.0f, -1.0f) : static_cast<float>(s);
            }
            default:
                return 0.0f;
        }
    }

    // Calls `visit` for each element in order, after checking the whole range once, so the
    // visitors need no bounds checks of their own. An accessor that is sparse, or that has
    // elements but no buffer view, is refused; one with no elements visits nothing.
    template <class F>
    void ForEach(const tinygltf::Accessor& a, int index, const char* what, F&& visit) const {
        const int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
        const int components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
        if (size <= 0 || components <= 0)
            Fail(fmt::format("{} (accessor {}) has an unknown component type", what, index));
        if (a.sparse.isSparse) Fail(fmt::format("{} (accessor {}) is sparse", what, index));
        if (a.count == 0) return;
        if (a.bufferView < 0 || static_cast<size_t>(a.bufferView) >= gltf_.bufferViews.size())
            Fail(fmt::format("{} (accessor {}) has no buffer view", what, index));
        const tinygltf::BufferView& view = gltf_.bufferViews[static_cast<size_t>(a.bufferView)];
        if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= gltf_.buffers.size())
            Fail(fmt::format("{} (accessor {}) has no buffer", what, index));
        const std::vector<unsigned char>& data =
            gltf_.buffers[static_cast<size_t>(view.buffer)].data;
        const size_t element = static_cast<size_t>(size) * static_cast<size_t>(components);
        // A stride of 0 means that the elements are packed one after another.
        const size_t stride = view.byteStride ? view.byteStride : element;
        const size_t start = view.byteOffset + a.byteOffset;
        // The last element needs only its own bytes, not a full stride: 3 elements of 12 bytes at
        // stride 16 end at start + 2 * 16 + 12 = start + 44. The count was tested against 0 above,
        // so count - 1 does not wrap.
        const size_t last = start + stride * (a.count - 1) + element;
        // The range must fit both the view and the data actually loaded. A stride below the
        // element size would make neighbours overlap and is refused too.
        if (stride < element || last > view.byteOffset + view.byteLength || last > data.size() ||
            a.count > data.size())
            Fail(fmt::format("{} (accessor {}) reaches past the end of its buffer", what, index));
        for (size_t i = 0; i < a.count; ++i)
            visit(i, data.data() + start + stride * i, size);
    }

    const tinygltf::Model& gltf_;
    std::string fileName_;
};

// Components that are given replace the fallback's, the others keep it: {1, 0.5, 0} over all zeros
// gives (1, 0.5, 0, 0). Entries past the fourth are ignored.
Color ColorOf(const std::vector<double>& v, Color fallback) {
    for (size_t i = 0; i < v.size() && i < 4; ++i)
        fallback[static_cast<int>(i)] = static_cast<float>(v[i]);
    return fallback;
}

/// Tangents for the vertices from `base` on, from the triangles from index `first` on: each
/// corner sums its triangles' directions of increasing u and v, then the sum of u is made square
/// to the normal. A glTF image's v runs down, so the map's up is the direction of decreasing v.
void ComputeTangents(ModelMesh& out, uint32_t base, uint32_t first) {
    const size_t count = out.vertices.size() - base;
    // Both sums are indexed from `base`, so the triangles from `first` on must use only vertices
    // from `base` on. ReadMesh ensures this by adding `base` to indices it has checked.
    std::vector<Vector3> alongU(count, Vector3(0.0f)), alongV(count, Vector3(0.0f));
    for (size_t t = first; t + 2 < out.indices.size(); t += 3) {
        const uint32_t i[3] = {out.indices[t], out.indices[t + 1], out.indices[t + 2]};
        const ModelVertex &a = out.vertices[i[0]], &b = out.vertices[i[1]], &c = out.vertices[i[2]];
        const Vector3 e1 = b.position - a.position, e2 = c.position - a.position;
        const Vector2 d1 = b.uv - a.uv, d2 = c.uv - a.uv;
        // Solves e1 = d1.x * u + d1.y * v and e2 = d2.x * u + d2.y * v for u and v. With edges
        // (1,0,0) and (0,1,0) and UV steps (1,0) and (0,1), det is 1, u is (1,0,0) and v is
        // (0,1,0).
        const float det = d1.x * d2.y - d2.x * d1.y;
        if (std::abs(det) < 1e-12f) continue;  // no UV area: nothing to tell the way
        const Vector3 u = (e1 * d2.y - e2 * d1.y) / det;
        const Vector3 v = (e2 * d1.x - e1 * d2.x) / det;
        for (uint32_t k : i) {
            alongU[k - base] += u;
            alongV[k - base] += v;
        }
    }
    for (size_t k = 0; k < count; ++k) {
        ModelVertex& vertex = out.vertices[base + k];
        const Vector3 n = vertex.normal;
        // Takes away the part of the sum that runs along the normal, leaving the part in the
        // surface.
        Vector3 t = alongU[k] - n * glm::dot(n, alongU[k]);
        if (glm::length(t) < 1e-8f) {
            // Any direction along the surface will do where the UVs say none.
            t = glm::cross(std::abs(n.y) < 0.99f ? Vector3(0, 1, 0) : Vector3(1, 0, 0), n);
        }
        t = glm::normalize(t);
        // w tells whether cross(n, t) points to the map's up. For the example above with n =
        // (0,0,1), the cross product is (0,1,0) and the up is (0,-1,0), so w is -1.
        const float w = glm::dot(glm::cross(n, t), -alongV[k]) < 0.0f ? -1.0f : 1.0f;
        vertex.tangent = glm::vec4(t, w);
    }
}

// Merges a mesh's triangle primitives into one vertex list and one index list, with a Part for
// each range of indices drawn with one material. For each primitive the order matters: positions
// set the vertex count, turned indices come before computed normals, and normals before computed
// tangents. An attribute the file lacks leaves the vertex's initial value, unless it is computed
// here.
ModelMesh ReadMesh(const tinygltf::Model& gltf, const tinygltf::Mesh& mesh, const Accessors& read) {
    ModelMesh out;
    out.name = mesh.name;
    bool anyJoints = false;
    for (const tinygltf::Primitive& primitive : mesh.primitives) {
        // A mode of -1 means that the file gave none, for which glTF's default is triangles.
        // Points, lines, strips and fans are skipped.
        if (primitive.mode != TINYGLTF_MODE_TRIANGLES && primitive.mode != -1) continue;
        auto attribute = [&](const char* name) {
            auto found = primitive.attributes.find(name);
            return found == primitive.attributes.end() ? -1 : found->second;
        };
        const int positionAt = attribute("POSITION");
        if (positionAt < 0)
            read.Fail(fmt::format("mesh '{}' has a part without POSITION", mesh.name));
        // The primitive's indices count from its own first vertex, so `base` shifts them into the
        // shared list.
        const auto base = static_cast<uint32_t>(out.vertices.size());
        std::vector<float> positions = read.Floats(positionAt, 3, "POSITION");
        const size_t count = positions.size() / 3;
        out.vertices.resize(base + count);
        for (size_t i = 0; i < count; ++i) {
            out.vertices[base + i].position =
                Mirror(Vector3(positions[i * 3], positions[i * 3 + 1], positions[i * 3 + 2]));
        }
        // Reads an attribute and insists on one element per position, so that the loops below can
        // index it up to `count`.
        auto perVertex = [&](int at, int components, const char* what) {
            std::vector<float> v = read.Floats(at, components, what);
            if (v.size() != count * static_cast<size_t>(components))
                read.Fail(fmt::format("mesh '{}': {} has a different count than POSITION",
                                      mesh.name, what));
            return v;
        };
        const int normalAt = attribute("NORMAL");
        if (normalAt >= 0) {
            std::vector<float> n = perVertex(normalAt, 3, "NORMAL");
            for (size_t i = 0; i < count; ++i)
                out.vertices[base + i].normal =
                    Mirror(Vector3(n[i * 3], n[i * 3 + 1], n[i * 3 + 2]));
        }
        const int tangentAt = attribute("TANGENT");
        if (tangentAt >= 0) {
            // The mirror turns the frame's handedness.
            std::vector<float> t = perVertex(tangentAt, 4, "TANGENT");
            // Mirroring reverses the sign of a cross product of two mirrored vectors, so w must
            // flip for the bitangent to stay in place: 1 in the file becomes -1.
            for (size_t i = 0; i < count; ++i) {
                const Vector3 along = Mirror(Vector3(t[i * 4], t[i * 4 + 1], t[i * 4 + 2]));
                out.vertices[base + i].tangent =
                    glm::vec4(along, t[i * 4 + 3] < 0.0f ? 1.0f : -1.0f);
            }
        }
        const int uvAt = attribute("TEXCOORD_0");
        if (int at = uvAt; at >= 0) {
            std::vector<float> uv = perVertex(at, 2, "TEXCOORD_0");
            for (size_t i = 0; i < count; ++i)
                out.vertices[base + i].uv = Vector2(uv[i * 2], uv[i * 2 + 1]);
        }
        if (int at = attribute("COLOR_0"); at >= 0) {
            // Count is called first because it refuses an index outside the accessors, which makes
            // the direct lookup after it valid. Three-component colours get an alpha of 1.
            const bool rgba = read.Count(at, "COLOR_0") == count &&
                              gltf.accessors[static_cast<size_t>(at)].type == TINYGLTF_TYPE_VEC4;
            std::vector<float> c = perVertex(at, rgba ? 4 : 3, "COLOR_0");
            const int n = rgba ? 4 : 3;
            for (size_t i = 0; i < count; ++i) {
                out.vertices[base + i].color =
                    Color(c[i * n], c[i * n + 1], c[i * n + 2], rgba ? c[i * n + 3] : 1.0f);
            }
        }
        const int jointsAt = attribute("JOINTS_0"), weightsAt = attribute("WEIGHTS_0");
        if (jointsAt >= 0 && weightsAt >= 0) {
            anyJoints = true;
            std::vector<uint32_t> j = read.Integers(jointsAt, 4, "JOINTS_0");
            std::vector<float> w = perVertex(weightsAt, 4, "WEIGHTS_0");
            if (j.size() != count * 4)
                read.Fail(fmt::format("mesh '{}': JOINTS_0 has a different count", mesh.name));
            for (size_t i = 0; i < count; ++i) {
                glm::vec4 weights(w[i * 4], w[i * 4 + 1], w[i * 4 + 2], w[i * 4 + 3]);
                const float sum = weights.x + weights.y + weights.z + weights.w;
                // Weights are scaled to add up to 1: (2, 1, 1, 0) becomes (0.5, 0.25, 0.25, 0). A
                // vertex with next to no weight follows its first joint fully, which also avoids
                // dividing by zero.
                weights = sum > 1e-6f ? weights / sum : glm::vec4(1, 0, 0, 0);
                ModelVertex& v = out.vertices[base + i];
                for (int k = 0; k < 4; ++k) {
                    // The vertex stores joints in 16 bits, so a larger number would be cut to a
                    // different joint.
                    if (j[i * 4 + k] > 0xffff)
                        read.Fail(fmt::format("mesh '{}': a joint index is too large", mesh.name));
                    v.joints[k] = static_cast<uint16_t>(j[i * 4 + k]);
                }
                v.weights = weights;
            }
        }
        // Indices, turned for the mirror.
        std::vector<uint32_t> indices;
        if (primitive.indices >= 0) {
            indices = read.Integers(primitive.indices, 1, "indices");
        } else {
            // Without indices the vertices are taken in order, three to a triangle.
            indices.resize(count);
            for (size_t i = 0; i < count; ++i)
                indices[i] = static_cast<uint32_t>(i);
        }
        // Drops an unfinished last triangle, as 7 indices become 6; the loop below reads three at
        // a time.
        indices.resize(indices.size() / 3 * 3);
        ModelMesh::Part part;
        part.firstIndex = static_cast<uint32_t>(out.indices.size());
        part.indexCount = static_cast<uint32_t>(indices.size());
        part.material = primitive.material;
        for (size_t t = 0; t < indices.size(); t += 3) {
            // Swapping the second and third corner restores the winding that the mirror reversed:
            // 4, 5, 6 is stored as 4, 6, 5, each plus `base`.
            for (size_t k : {size_t{0}, size_t{2}, size_t{1}}) {
                // Tested before `base` is added, so that one primitive cannot reach into the
                // vertices of another.
                if (indices[t + k] >= count)
                    read.Fail(
                        fmt::format("mesh '{}': an index points past its vertices", mesh.name));
                out.indices.push_back(base + indices[t + k]);
            }
        }
        // Runs on the mirrored positions and the turned indices, so the cross product already
        // points outward in the runtime's frame.
        if (normalAt < 0) {
            // Flat normals, face by face (vertices shared between faces take the last face's).
            for (size_t t = part.firstIndex; t < out.indices.size(); t += 3) {
                ModelVertex& a = out.vertices[out.indices[t]];
                ModelVertex& b = out.vertices[out.indices[t + 1]];
                ModelVertex& c = out.vertices[out.indices[t + 2]];
                // Outward for corners counter-clockwise seen from outside (the primitives' rule).
                Vector3 n = glm::cross(b.position - a.position, c.position - a.position);
                if (glm::length(n) > 1e-12f) n = glm::normalize(n);
                a.normal = b.normal = c.normal = n;
            }
        }
        // Tangents are worked out only where a normal map will use them, the file brings none and
        // there are UVs to derive them from.
        const bool normalMapped =
            primitive.material >= 0 &&
            static_cast<size_t>(primitive.material) < gltf.materials.size() &&
            gltf.materials[static_cast<size_t>(primitive.material)].normalTexture.index >= 0;
        if (normalMapped && tangentAt < 0 && uvAt >= 0) ComputeTangents(out, base, part.firstIndex);
        // A primitive without a whole triangle adds no part, though its vertices stay in the list
        // and count for the bounds.
        if (part.indexCount > 0) out.parts.push_back(part);
    }
    out.skinned = anyJoints;
    if (!out.vertices.empty()) {
        // Starts from a real vertex so that the box does not take in the origin by accident. A
        // mesh without vertices keeps its initial bounds.
        out.boundsMin = out.boundsMax = out.vertices.front().position;
        for (const ModelVertex& v : out.vertices) {
            out.boundsMin = glm::min(out.boundsMin, v.position);
            out.boundsMax = glm::max(out.boundsMax, v.position);
        }
    }
    return out;
}

}  // namespace

// Before the first key and after the last the end values hold, so looping is left to the caller.
// Read gives each time exactly one value, which the indexing relies on.
glm::vec4 ModelClip::Channel::Sample(float time) const {
    if (times.empty()) return glm::vec4(0.0f);
    if (time <= times.front() || times.size() == 1) return values.front();
    if (time >= times.back()) return values.back();
    // Finds the first key later than `time`; the returns above ensure there is one with a key
    // before it. With times 0, 1, 3 and time 2, next is 2, prev is 1 and t is 0.5. Where keys
    // between the ends share a time, the last of them counts.
    const size_t next =
        static_cast<size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin());
    const size_t prev = next - 1;
    if (interpolation == Interpolation::Step) return values[prev];
    const float span = times[next] - times[prev];
    const float t = span > 0.0f ? (time - times[prev]) / span : 0.0f;
    if (path == Path::Rotation) {
        // Values are stored as x, y, z, w, while the quaternion's constructor takes w first.
        Quaternion a(values[prev].w, values[prev].x, values[prev].y, values[prev].z);
        Quaternion b(values[next].w, values[next].x, values[next].y, values[next].z);
        Quaternion q = Slerp(a, b, t);
        return {q.x, q.y, q.z, q.w};
    }
    return values[prev] + (values[next] - values[prev]) * t;
}

// Builds the whole model or throws ModelError; a partly filled one never leaves the function.
// Damage that would break indexing or the node tree is refused, while a bad material, texture,
// mesh or skin number on its user is treated as none.
std::shared_ptr<const Model> Model::Read(const std::string& bytes, const std::string& fileName) {
    tinygltf::TinyGLTF loader;
    // Must be set before loading, so that files named inside the .glb are refused rather than
    // opened.
    loader.SetFsCallbacks(
        tinygltf::FsCallbacks{&NoFileExists, &SameFilePath, &RefuseRead, &RefuseWrite, nullptr});
    tinygltf::Model gltf;
    std::string error, warning;
    // The loader takes the length as an unsigned int; a larger one would be cut short by the cast
    // below.
    if (bytes.size() >= std::numeric_limits<unsigned int>::max())
        throw ModelError(fmt::format("model file {}: is too large", fileName));
    const bool ok = loader.LoadBinaryFromMemory(
        &gltf, &error, &warning, reinterpret_cast<const unsigned char*>(bytes.data()),
        static_cast<unsigned int>(bytes.size()), "");
    if (!ok) {
        while (!error.empty() && (error.back() == '\n' || error.back() == ' '))
            error.pop_back();
        throw ModelError(fmt::format("model file {}: is not a readable glTF binary ({})", fileName,
                                     error.empty() ? "no reason given" : error));
    }
    auto model = std::make_shared<Model>();
    model->fileName_ = fileName;
    const Accessors read(gltf, fileName);

    // An image that is not 8-bit RGBA of the expected size is still pushed, but empty, so that the
    // image numbers used by textures keep matching.
    for (const tinygltf::Image& image : gltf.images) {
        ModelImage out;
        if (image.width > 0 && image.height > 0 && image.component == 4 && image.bits == 8 &&
            image.image.size() == static_cast<size_t>(image.width) * image.height * 4) {
            out.width = image.width;
            out.height = image.height;
            out.rgba = image.image;
        }
        model->images_.push_back(std::move(out));
    }
    for (const tinygltf::Material& m : gltf.materials) {
        ModelMaterial out;
        out.name = m.name;
        out.baseColor = ColorOf(m.pbrMetallicRoughness.baseColorFactor, Color(1.0f));
        // A material names a texture, and the texture names an image; `out.texture` stores the
        // image's number. It is set only if that image has pixels.
        if (int t = m.pbrMetallicRoughness.baseColorTexture.index;
            t >= 0 && static_cast<size_t>(t) < gltf.textures.size()) {
            int source = gltf.textures[static_cast<size_t>(t)].source;
            if (source >= 0 && static_cast<size_t>(source) < model->images_.size() &&
                !model->images_[static_cast<size_t>(source)].rgba.empty())
                out.texture = source;
        }
        if (int t = m.normalTexture.index;
            t >= 0 && static_cast<size_t>(t) < gltf.textures.size()) {
            int source = gltf.textures[static_cast<size_t>(t)].source;
            if (source >= 0 && static_cast<size_t>(source) < model->images_.size() &&
                !model->images_[static_cast<size_t>(source)].rgba.empty()) {
                out.normalTexture = source;
                out.normalScale = static_cast<float>(m.normalTexture.scale);
            }
        }
        // Only red, green and blue are kept; a missing factor gives no emission.
        out.emission = Vector3(ColorOf(m.emissiveFactor, Color(0.0f)));
        out.alphaMode = m.alphaMode == "BLEND"  ? ModelMaterial::AlphaMode::Blend
                        : m.alphaMode == "MASK" ? ModelMaterial::AlphaMode::Mask
                                                : ModelMaterial::AlphaMode::Opaque;
        out.alphaCutoff = static_cast<float>(m.alphaCutoff);
        out.doubleSided = m.doubleSided;
        model->materials_.push_back(std::move(out));
    }
    for (const tinygltf::Mesh& mesh : gltf.meshes)
        model->meshes_.push_back(ReadMesh(gltf, mesh, read));
    for (auto& mesh : model->meshes_) {
        for (auto& part : mesh.parts) {
            // Done once the meshes are read, since ReadMesh copies the file's material number
            // unchecked. Later users can then index materials_ with any number that is not
            // negative.
            if (part.material >= static_cast<int>(model->materials_.size())) part.material = -1;
        }
    }

    // Sized in advance, so node numbers equal the file's and children can be checked in any order.
    model->nodes_.resize(gltf.nodes.size());
    for (size_t i = 0; i < gltf.nodes.size(); ++i) {
        const tinygltf::Node& n = gltf.nodes[i];
        ModelNode& out = model->nodes_[i];
        out.name = n.name;
        out.mesh = n.mesh >= 0 && static_cast<size_t>(n.mesh) < gltf.meshes.size() ? n.mesh : -1;
        // Checked against the file's list because skins_ is still empty here; it gets one entry
        // for each of those.
        out.skin = n.skin >= 0 && static_cast<size_t>(n.skin) < gltf.skins.size() ? n.skin : -1;
        if (n.matrix.size() == 16) {
            glm::mat4 m;
            for (int k = 0; k < 16; ++k)
                m[k / 4][k % 4] = static_cast<float>(n.matrix[static_cast<size_t>(k)]);
            glm::vec3 skew;
            glm::vec4 perspective;
            glm::quat rotation;
            // Mirrored before it is split, so that the parts come out in the runtime's frame. Skew
            // and perspective have no place in a node and are dropped.
            glm::decompose(Mirror(m), out.scale, rotation, out.translation, skew, perspective);
            out.rotation = rotation;
        } else {
            if (n.translation.size() == 3)
                out.translation =
                    Mirror(Vector3(n.translation[0], n.translation[1], n.translation[2]));
            if (n.rotation.size() == 4)
                out.rotation = glm::normalize(Mirror(Quaternion(
                    static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                    static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2]))));
            // Scale needs no mirror: negating x before and after scaling along the axes cancels
            // out.
            if (n.scale.size() == 3) out.scale = Vector3(n.scale[0], n.scale[1], n.scale[2]);
        }
        for (int child : n.children) {
            if (child < 0 || static_cast<size_t>(child) >= gltf.nodes.size() ||
                static_cast<size_t>(child) == i)
                read.Fail(fmt::format("node '{}' names a child that does not exist", n.name));
            out.children.push_back(child);
        }
    }
    for (size_t i = 0; i < model->nodes_.size(); ++i) {
        for (int child : model->nodes_[i].children) {
            // Also catches a child listed twice by the same node. With at most one parent each,
            // the walk upward below has a single path.
            if (model->nodes_[static_cast<size_t>(child)].parent >= 0)
                read.Fail("a node has two parents");
            model->nodes_[static_cast<size_t>(child)].parent = static_cast<int>(i);
        }
    }
    // A parent chain longer than the node count is a cycle.
    for (size_t i = 0; i < model->nodes_.size(); ++i) {
        // A sound chain among 3 nodes climbs at most 2 parents, whereas a cycle would climb
        // without end.
        size_t steps = 0;
        for (int p = model->nodes_[i].parent; p >= 0;
             p = model->nodes_[static_cast<size_t>(p)].parent) {
            if (++steps > model->nodes_.size()) read.Fail("its nodes form a cycle");
        }
    }

    for (const tinygltf::Skin& s : gltf.skins) {
        ModelSkin out;
        out.name = s.name;
        for (int joint : s.joints) {
            if (joint < 0 || static_cast<size_t>(joint) >= gltf.nodes.size())
                read.Fail(fmt::format("skin '{}' names a joint that does not exist", s.name));
            out.joints.push_back(joint);
        }
        // Matrices pair with joints by position, so their number must match. Without any, each
        // joint gets the identity.
        if (s.inverseBindMatrices >= 0) {
            std::vector<float> m = read.Floats(s.inverseBindMatrices, 16, "inverseBindMatrices");
            if (m.size() != out.joints.size() * 16)
                read.Fail(fmt::format("skin '{}' has {} inverse bind matrices for {} joints",
                                      s.name, m.size() / 16, out.joints.size()));
            for (size_t j = 0; j < out.joints.size(); ++j) {
                glm::mat4 ibm;
                for (int k = 0; k < 16; ++k)
                    ibm[k / 4][k % 4] = m[j * 16 + static_cast<size_t>(k)];
                out.inverseBind.push_back(Mirror(ibm));
            }
        } else {
            out.inverseBind.assign(out.joints.size(), glm::mat4(1.0f));
        }
        model->skins_.push_back(std::move(out));
    }

    for (const tinygltf::Animation& a : gltf.animations) {
        ModelClip clip;
        clip.name = a.name;
        for (const tinygltf::AnimationChannel& c : a.channels) {
            // A channel whose target is no node of the file has nothing to move and is skipped,
            // whereas a bad sampler number fails the whole file.
            if (c.target_node < 0 || static_cast<size_t>(c.target_node) >= gltf.nodes.size())
                continue;
            if (c.sampler < 0 || static_cast<size_t>(c.sampler) >= a.samplers.size())
                read.Fail(fmt::format("clip '{}' names a sampler that does not exist", a.name));
            const tinygltf::AnimationSampler& s = a.samplers[static_cast<size_t>(c.sampler)];
            ModelClip::Channel channel;
            // Channels keep the node's name rather than its number.
            channel.node = gltf.nodes[static_cast<size_t>(c.target_node)].name;
            if (c.target_path == "translation") {
                channel.path = ModelClip::Path::Translation;
            } else if (c.target_path == "rotation") {
                channel.path = ModelClip::Path::Rotation;
            } else if (c.target_path == "scale") {
                channel.path = ModelClip::Path::Scale;
            } else {
                continue;  // morph weights
            }
            channel.interpolation = s.interpolation == "STEP" ? ModelClip::Interpolation::Step
                                                              : ModelClip::Interpolation::Linear;
            channel.times = read.Floats(s.input, 1, "animation input");
            for (size_t k = 1; k < channel.times.size(); ++k) {
                // Written as a negated comparison so that a NaN in either time is refused as well.
                // Equal times are allowed. Sample's binary search needs this order.
                if (!(channel.times[k] >= channel.times[k - 1]))
                    read.Fail(fmt::format("clip '{}' has key times out of order", a.name));
            }
            const int n = channel.path == ModelClip::Path::Rotation ? 4 : 3;
            std::vector<float> v = read.Floats(s.output, n, "animation output");
            const size_t keys = channel.times.size();
            // A cubic spline stores (in-tangent, value, out-tangent) per key: keep the values.
            const bool cubic = s.interpolation == "CUBICSPLINE";
            if (v.size() != keys * static_cast<size_t>(n) * (cubic ? 3 : 1))
                read.Fail(fmt::format("clip '{}' has {} values for {} keys", a.name,
                                      v.size() / static_cast<size_t>(n), keys));
            for (size_t k = 0; k < keys; ++k) {
                // In a spline the value is the middle of three entries: for key 1 of a rotation it
                // starts at (1 * 3 + 1) * 4 = 16, against 4 without tangents. Splines are then
                // played as linear keys.
                const float* x = v.data() + (cubic ? (k * 3 + 1) : k) * static_cast<size_t>(n);
                if (channel.path == ModelClip::Path::Rotation) {
                    Quaternion q = glm::normalize(Mirror(Quaternion(x[3], x[0], x[1], x[2])));
                    channel.values.emplace_back(q.x, q.y, q.z, q.w);
                } else if (channel.path == ModelClip::Path::Translation) {
                    channel.values.emplace_back(Mirror(Vector3(x[0], x[1], x[2])), 0.0f);
                } else {
                    channel.values.emplace_back(x[0], x[1], x[2], 0.0f);
                }
            }
            // Times are in order, so the last is the channel's greatest; the clip lasts as long as
            // its longest channel.
            if (!channel.times.empty()) clip.length = std::max(clip.length, channel.times.back());
            clip.channels.push_back(std::move(channel));
        }
        model->clips_.push_back(std::move(clip));
    }
    return model;
}

// A node's name wins over a mesh's, and the first match in file order is taken. The pointer leads
// into this model, so the caller must keep the model alive.
const ModelMesh* Model::FindMesh(std::string_view name) const {
    for (const ModelNode& node : nodes_) {
        if (node.name == name && node.mesh >= 0) return &meshes_[static_cast<size_t>(node.mesh)];
    }
    for (const ModelMesh& mesh : meshes_) {
        if (mesh.name == name) return &mesh;
    }
    return nullptr;
}

const ModelSkin* Model::FindSkin(std::string_view meshName) const {
    const ModelMesh* mesh = FindMesh(meshName);
    if (!mesh) return nullptr;
    // FindMesh returns an element of meshes_, so the distance from its start is the mesh's number.
    const auto meshIndex = static_cast<int>(mesh - meshes_.data());
    for (const ModelNode& node : nodes_) {
        if (node.name == meshName && node.mesh == meshIndex && node.skin >= 0)
            return &skins_[static_cast<size_t>(node.skin)];
    }
    // No node of that name carries a skin for this mesh, as when the name was the mesh's own: the
    // first skinned node that uses the mesh decides.
    for (const ModelNode& node : nodes_) {
        if (node.mesh == meshIndex && node.skin >= 0)
            return &skins_[static_cast<size_t>(node.skin)];
    }
    return nullptr;
}

const ModelClip* Model::FindClip(std::string_view name) const {
    for (const ModelClip& clip : clips_) {
        if (clip.name == name) return &clip;
    }
    return nullptr;
}

int Model::FindNode(std::string_view name) const {
    for (size_t i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

ModelMeshName SplitModelMeshName(std::string_view source) {
    // Splits at the last '#', so "a#b.glb#Body" gives "a#b.glb" and "Body". Without one the mesh
    // name is empty.
    const size_t at = source.rfind('#');
    if (at == std::string_view::npos) return {std::string(source), {}};
    return {std::string(source.substr(0, at)), std::string(source.substr(at + 1))};
}

std::shared_ptr<const Model> ModelLibrary::Get(Runtime& runtime, const std::string& path) {
    for (const auto& [name, model] : models_) {
        // Compares the path as written, so two spellings of one file are read and kept separately.
        if (name == path) return model;
    }
    const std::filesystem::path full = runtime.scenes().directory() / path;
    std::string bytes;
    try {
        // A failure here or in Model::Read throws before anything is stored, so the next request
        // tries the file again.
        bytes = ReadAssetFile(runtime.scenes().directory(), path, {".glb"});
    } catch (const AssetFileError& e) {
        throw ModelError(e.what());
    }
    auto model = Model::Read(bytes, full.string());
    models_.emplace_back(path, model);
    return model;
}

std::shared_ptr<const Model> LoadModel(Runtime& runtime, const std::string& path) {
    // The library belongs to the given runtime, so models are shared within it.
    return runtime.ClassState<ModelLibrary>().Get(runtime, path);
}

}  // namespace engine
