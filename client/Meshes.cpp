#include "client/Meshes.h"

#include <array>
#include <cmath>
#include <stdexcept>

#include <tiny_obj_loader.h>

#include "engine/media/MeshFilter.h"

namespace client {

using engine::Vector2;
using engine::Vector3;

namespace {

constexpr float kPi = 3.14159265358979f;

/// How finely a round primitive is cut, by its detail: 0 the finest, each coarser for a
/// distant level of detail. Ring counts stay even (a capsule splits at the middle ring).
struct Facets {
    int segments;  // around
    int rings;     // from pole to pole of a sphere
};
constexpr Facets kFacets[] = {{24, 12}, {12, 6}, {8, 4}};
static_assert(std::size(kFacets) == engine::MeshFilter::kCoarsestDetail + 1);

void AddQuad(MeshData& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 normal) {
    auto base = static_cast<uint32_t>(m.vertices.size());
    m.vertices.push_back({a, normal, {0, 0}});
    m.vertices.push_back({b, normal, {1, 0}});
    m.vertices.push_back({c, normal, {1, 1}});
    m.vertices.push_back({d, normal, {0, 1}});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

MeshData Cube() {
    MeshData m;
    const float h = 0.5f;
    // Each face: corners counter-clockwise seen from outside.
    AddQuad(m, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});
    AddQuad(m, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}, {-1, 0, 0});
    AddQuad(m, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0});
    AddQuad(m, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {0, -1, 0});
    AddQuad(m, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}, {0, 0, 1});
    AddQuad(m, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}, {0, 0, -1});
    return m;
}

/// A surface of revolution about y: `profile` gives (radius, y, normal radius, normal y) for
/// each ring from bottom to top.
MeshData Revolve(const std::vector<std::array<float, 4>>& profile, int segments) {
    MeshData m;
    for (size_t r = 0; r < profile.size(); ++r) {
        auto [radius, y, nr, ny] = profile[r];
        for (int s = 0; s <= segments; ++s) {
            float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            float c = std::cos(a), sn = std::sin(a);
            m.vertices.push_back(
                {{radius * c, y, radius * sn},
                 glm::normalize(Vector3(nr * c, ny, nr * sn) + Vector3(1e-9f)),
                 {static_cast<float>(s) / static_cast<float>(segments),
                  static_cast<float>(r) / static_cast<float>(profile.size() - 1)}});
        }
    }
    const auto row = static_cast<uint32_t>(segments + 1);
    for (uint32_t r = 0; r + 1 < profile.size(); ++r) {
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            uint32_t a = r * row + s, b = a + 1, c = a + row, d = c + 1;
            m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
        }
    }
    return m;
}

void AddDisc(MeshData& m, float y, float radius, bool up, int segments) {
    auto centre = static_cast<uint32_t>(m.vertices.size());
    Vector3 normal(0, up ? 1.0f : -1.0f, 0);
    m.vertices.push_back({{0, y, 0}, normal, {0.5f, 0.5f}});
    for (int s = 0; s <= segments; ++s) {
        float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
        m.vertices.push_back({{radius * std::cos(a), y, radius * std::sin(a)},
                              normal,
                              {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}});
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
        uint32_t a = centre + 1 + s, b = a + 1;
        if (up) {
            m.indices.insert(m.indices.end(), {centre, b, a});
        } else {
            m.indices.insert(m.indices.end(), {centre, a, b});
        }
    }
}

MeshData Sphere(float radius, float stretch, Facets facets) {
    // `stretch` pulls the two halves apart (a capsule's straight middle).
    const int rings = facets.rings;
    std::vector<std::array<float, 4>> profile;
    for (int r = 0; r <= rings; ++r) {
        float a = -kPi / 2 + kPi * static_cast<float>(r) / static_cast<float>(rings);
        float y = radius * std::sin(a) + (r < rings / 2 ? -stretch : r > rings / 2 ? stretch : 0);
        profile.push_back({radius * std::cos(a), y, std::cos(a), std::sin(a)});
        if (r == rings / 2 && stretch > 0) {
            profile.back()[1] = -stretch;
            profile.push_back({radius, stretch, 1, 0});
        }
    }
    return Revolve(profile, facets.segments);
}

}  // namespace

MeshData Primitive(std::string_view mesh) {
    auto parsed = engine::MeshFilter::ParsePrimitive(mesh);
    if (!parsed) return {};
    const std::string_view name = parsed->shape;
    const Facets facets = kFacets[parsed->detail];
    if (name == "cube") return Cube();
    if (name == "sphere") return Sphere(0.5f, 0.0f, facets);
    if (name == "capsule") return Sphere(0.5f, 0.5f, facets);
    if (name == "cylinder" || name == "tube") {
        MeshData m = Revolve({{0.5f, -1.0f, 1, 0}, {0.5f, 1.0f, 1, 0}}, facets.segments);
        if (name == "cylinder") {
            AddDisc(m, 1.0f, 0.5f, true, facets.segments);
            AddDisc(m, -1.0f, 0.5f, false, facets.segments);
        }
        return m;
    }
    if (name == "plane") {
        MeshData m;
        AddQuad(m, {-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, {0, 1, 0});
        return m;
    }
    if (name == "quad") {
        MeshData m;
        AddQuad(m, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0},
                {0, 0, -1});
        return m;
    }
    return {};
}

MeshData LoadObj(const std::filesystem::path& path) {
    tinyobj::ObjReaderConfig config;
    config.triangulate = true;
    config.vertex_color = false;
    tinyobj::ObjReader reader;
    if (!reader.ParseFromFile(path.string(), config)) {
        std::string why = reader.Error().empty() ? "cannot be read" : reader.Error();
        while (!why.empty() && why.back() == '\n')
            why.pop_back();
        throw std::runtime_error("model '" + path.string() + "': " + why);
    }
    const auto& attrib = reader.GetAttrib();
    MeshData m;
    for (const auto& shape : reader.GetShapes()) {
        const auto& idx = shape.mesh.indices;
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
            Vector3 p[3];
            for (int k = 0; k < 3; ++k) {
                int v = idx[i + k].vertex_index;
                if (v < 0 || static_cast<size_t>(3 * v + 2) >= attrib.vertices.size())
                    throw std::runtime_error("model '" + path.string() +
                                             "': a face names a "
                                             "vertex that does not exist");
                p[k] = Vector3(attrib.vertices[3 * v], attrib.vertices[3 * v + 1],
                               attrib.vertices[3 * v + 2]);
            }
            Vector3 faceNormal = glm::cross(p[1] - p[0], p[2] - p[0]);
            if (glm::length(faceNormal) > 0) faceNormal = glm::normalize(faceNormal);
            for (int k = 0; k < 3; ++k) {
                const auto& ix = idx[i + k];
                Vertex vx{p[k], faceNormal, {0, 0}};
                if (ix.normal_index >= 0 &&
                    static_cast<size_t>(3 * ix.normal_index + 2) < attrib.normals.size()) {
                    vx.normal = Vector3(attrib.normals[3 * ix.normal_index],
                                        attrib.normals[3 * ix.normal_index + 1],
                                        attrib.normals[3 * ix.normal_index + 2]);
                }
                if (ix.texcoord_index >= 0 &&
                    static_cast<size_t>(2 * ix.texcoord_index + 1) < attrib.texcoords.size()) {
                    vx.uv = Vector2(attrib.texcoords[2 * ix.texcoord_index],
                                    attrib.texcoords[2 * ix.texcoord_index + 1]);
                }
                m.indices.push_back(static_cast<uint32_t>(m.vertices.size()));
                m.vertices.push_back(vx);
            }
        }
    }
    if (m.vertices.empty())
        throw std::runtime_error("model '" + path.string() + "' holds no faces");
    return m;
}

}  // namespace client
