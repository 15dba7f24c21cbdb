/*
 * Builds triangle meshes in main memory, from a primitive's name or from the text of an OBJ model,
 * and makes no graphics calls. Primitives are put together from quads, discs and surfaces of
 * revolution; a model goes line by line through a parser that collects positions, texture
 * coordinates and normals and turns faces into triangles as it meets them. An unknown primitive
 * comes back as an empty mesh, while a bad model throws. Two helpers then work on finished
 * triangle lists: one merges vertices with equal keys, the other tells whether a surface is
 * flat-shaded.
 */
#include "client/Meshes.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include <fmt/format.h>

#include "engine/media/AssetPath.h"
#include "engine/media/MeshFilter.h"

namespace client {

using engine::Vector2;
using engine::Vector3;

namespace {

constexpr float kPi = 3.14159265358979f;

/// Triangle corners one model may hold (each a vertex of its own: 128 MiB). A detailed real
/// model has a few hundred thousand.
constexpr size_t kMaxModelVertices = size_t{1} << 22;

/// How finely a round primitive is cut, by its detail: 0 the finest, each coarser for a
/// distant level of detail. Ring counts stay even (a capsule splits at the middle ring).
struct Facets {
    int segments;  // around
    int rings;     // from pole to pole of a sphere
};
// Primitive indexes this table with the parsed detail directly, so it needs one row for each
// detail from 0 to the coarsest; the assertion below ties the two together.
constexpr Facets kFacets[] = {{24, 12}, {12, 6}, {8, 4}};
static_assert(std::size(kFacets) == engine::MeshFilter::kCoarsestDetail + 1);

// Adds the triangles a b c and a c d over four vertices of their own. The normal is taken as
// given, so the corners must run so that cross(b - a, c - a) points the same way.
void AddQuad(MeshData& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 normal) {
    auto base = static_cast<uint32_t>(m.vertices.size());
    m.vertices.push_back({a, normal, {0, 0}});
    m.vertices.push_back({b, normal, {1, 0}});
    m.vertices.push_back({c, normal, {1, 1}});
    m.vertices.push_back({d, normal, {0, 1}});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Six faces with four corners each give 24 vertices and 36 indices. The eight corner points are
// not shared, since a point has a different normal on each of its three faces.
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
    // A ring has segments + 1 vertices: the last stands where the first does but has u = 1 instead
    // of 0, so the texture does not run backwards across the seam. The profile needs two rings or
    // more, because v divides by the ring count less one.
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
            // a and b lie on the lower ring, c and d above them. With 24 segments a row is 25
            // long, so ring 1, segment 0 gives a = 25, b = 26, c = 50, d = 51. The order a c b, b
            // c d is counter-clockwise from outside.
            uint32_t a = r * row + s, b = a + 1, c = a + row, d = c + 1;
            m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
        }
    }
    return m;
}

// The disc has its own rim vertices even where a side wall ends at the same points, so its flat
// normal stays apart from the wall's. Its texture coordinates cut a circle out of the middle of
// the texture.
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
        // The angle runs from +x towards +z, which is clockwise seen from above, so the upward
        // disc takes its rim vertices in reverse to face outwards.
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
    // The rings run from the bottom pole at -90 degrees to the top at +90, with the lower half
    // moved down by `stretch` and the upper half up. The ring count must be even for a ring to
    // fall on the equator.
    std::vector<std::array<float, 4>> profile;
    for (int r = 0; r <= rings; ++r) {
        float a = -kPi / 2 + kPi * static_cast<float>(r) / static_cast<float>(rings);
        float y = radius * std::sin(a) + (r < rings / 2 ? -stretch : r > rings / 2 ? stretch : 0);
        profile.push_back({radius * std::cos(a), y, std::cos(a), std::sin(a)});
        // A capsule needs the equator twice, at both ends of its straight middle. With radius 0.5
        // and stretch 0.5 the rings lie at y = -0.5 and 0.5 and the poles at -1 and 1; the finest
        // cut then has 14 rings instead of 13.
        if (r == rings / 2 && stretch > 0) {
            profile.back()[1] = -stretch;
            profile.push_back({radius, stretch, 1, 0});
        }
    }
    return Revolve(profile, facets.segments);
}

}  // namespace

// Picks the builder by the parsed shape. The detail only changes the round shapes; a cube, plane
// or quad is the same at any detail. A shape with no builder here ends as the same empty mesh as a
// name that does not parse.
MeshData Primitive(std::string_view mesh) {
    auto parsed = engine::MeshFilter::ParsePrimitive(mesh);
    if (!parsed) return {};
    const std::string_view name = parsed->shape;
    const Facets facets = kFacets[parsed->detail];
    if (name == "cube") return Cube();
    if (name == "sphere") return Sphere(0.5f, 0.0f, facets);
    if (name == "capsule") return Sphere(0.5f, 0.5f, facets);
    if (name == "cylinder" || name == "tube") {
        // Two rings with level normals make the side wall, from y = -1 to 1. A cylinder is this
        // wall closed by two discs, a tube the wall alone.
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

namespace {

/// One corner of a face: indices into the file's positions, texture coordinates and normals
/// (-1 where the corner names none).
struct Corner {
    int64_t position, uv = -1, normal = -1;
};

// Holds the state of one parse. The lists grow as lines are read, so a face can only name what
// stands above it. Parse moves the mesh out at the end, so a parser serves for one text.
class ObjParser {
  public:
    explicit ObjParser(std::string_view name) : name_(name) {}

    MeshData Parse(std::string_view text) {
        size_t begin = 0;
        while (begin < text.size()) {
            size_t end = text.find('\n', begin);
            // A last line without a line break ends at the end of the text; `begin` then lands one
            // past it and the loop stops.
            if (end == std::string_view::npos) end = text.size();
            ++line_;
            Line(text.substr(begin, end - begin));
            begin = end + 1;
        }
        // A text that defines points but no face also ends here, since vertices are only added by
        // faces.
        if (mesh_.vertices.empty())
            throw std::runtime_error("model '" + name_ + "' holds no faces");
        return std::move(mesh_);
    }

  private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error("model '" + name_ + "', line " + std::to_string(line_) + ": " +
                                 what);
    }

    // Cuts the first word off `rest` and returns it as a view into the same text; an empty word
    // means the line is used up. Carriage returns count as blanks, so lines ending in CR LF read
    // the same.
    static std::string_view NextWord(std::string_view& rest) {
        size_t start = rest.find_first_not_of(" \t\r");
        if (start == std::string_view::npos) {
            rest = {};
            return {};
        }
        size_t stop = rest.find_first_of(" \t\r", start);
        if (stop == std::string_view::npos) stop = rest.size();
        std::string_view word = rest.substr(start, stop - start);
        rest.remove_prefix(stop);
        return word;
    }

    float Number(std::string_view& rest) {
        std::string_view word = NextWord(rest);
        float value = 0;
        // The whole word has to be a number, so "1.5x" fails, and so does a missing coordinate,
        // which arrives as an empty word. from_chars also reads "inf" and "nan", which the finite
        // check turns away.
        auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (word.empty() || error != std::errc() || end != word.data() + word.size() ||
            !std::isfinite(value))
            Fail("'" + std::string(word) + "' is not a finite number");
        return value;
    }

    /// An index as the file writes it (1 the first, -1 the latest), checked against `count` in
    /// 64-bit arithmetic; the index from 0.
    int64_t Index(std::string_view word, size_t count, const char* what) {
        int64_t value = 0;
        auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (word.empty() || error != std::errc() || end != word.data() + word.size())
            Fail("'" + std::string(word) + "' is not a " + what + " index");
        const auto size = static_cast<int64_t>(count);
        // With 8 entries so far, 3 gives 2, -1 gives 7 and -8 gives 0, while 9 and -9 fall
        // outside. Zero is refused by itself, as it would otherwise come out as 8.
        const int64_t index = value > 0 ? value - 1 : size + value;
        if (value == 0 || index < 0 || index >= size) {
            Fail(fmt::format("a face names {} {}, but the file has {} before it", what, value,
                             count));
        }
        return index;
    }

    void Line(std::string_view line) {
        std::string_view rest = line;
        std::string_view keyword = NextWord(rest);
        if (keyword == "v") {
            // Declared one after another, the three reads happen in this order; as arguments of a
            // single call their order would be open. Words after the third are ignored.
            float x = Number(rest), y = Number(rest), z = Number(rest);
            positions_.emplace_back(x, y, z);
        } else if (keyword == "vn") {
            float x = Number(rest), y = Number(rest), z = Number(rest);
            normals_.emplace_back(x, y, z);
        } else if (keyword == "vt") {
            float u = Number(rest);
            float v = NextWordAhead(rest) ? Number(rest) : 0.0f;
            uvs_.emplace_back(u, v);
        } else if (keyword == "f") {
            Face(rest);
        }
        // Everything else (groups, smoothing, materials and their libraries) is not drawn, and
        // no other file is opened for it.
    }

    static bool NextWordAhead(std::string_view rest) {
        return rest.find_first_not_of(" \t\r") != std::string_view::npos;
    }

    // Works in corners_, a list kept between faces to reuse its memory. In "5//2" the tail is
    // "/2": its slash comes first, so the texture coordinate is empty and stays -1, and the normal
    // is read from "2".
    void Face(std::string_view rest) {
        corners_.clear();
        for (std::string_view word = NextWord(rest); !word.empty(); word = NextWord(rest)) {
            // v, v/vt, v//vn or v/vt/vn
            size_t slash = word.find('/');
            Corner corner{Index(word.substr(0, slash), positions_.size(), "vertex")};
            if (slash != std::string_view::npos) {
                std::string_view tail = word.substr(slash + 1);
                size_t second = tail.find('/');
                std::string_view uv = tail.substr(0, second);
                if (!uv.empty()) corner.uv = Index(uv, uvs_.size(), "texture coordinate");
                if (second != std::string_view::npos)
                    corner.normal = Index(tail.substr(second + 1), normals_.size(), "normal");
            }
            corners_.push_back(corner);
        }
        if (corners_.size() < 3) Fail("a face needs at least three corners");
        // A fan from the first corner: linear in the corners, exact for the convex faces that
        // modelling tools write.
        const size_t triangles = corners_.size() - 2;
        // Checked before the face adds anything, so a face over the limit takes no memory for its
        // triangles. A face of five corners counts as three triangles, thus nine vertices.
        if (mesh_.vertices.size() + 3 * triangles > kMaxModelVertices) {
            Fail(fmt::format(
                "the model has more than {} triangle corners, the most a model may have",
                kMaxModelVertices));
        }
        // Five corners give the triangles 0 1 2, 0 2 3 and 0 3 4.
        for (size_t t = 0; t < triangles; ++t)
            Triangle(corners_[0], corners_[t + 1], corners_[t + 2]);
    }

    void Triangle(const Corner& a, const Corner& b, const Corner& c) {
        const Corner* corners[3] = {&a, &b, &c};
        Vector3 p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = positions_[static_cast<size_t>(corners[k]->position)];
        Vector3 faceNormal = glm::cross(p[1] - p[0], p[2] - p[0]);
        // A triangle without area keeps a zero normal here; normalising it would divide by zero
        // and put NaN into the vertices.
        if (glm::length(faceNormal) > 0) faceNormal = glm::normalize(faceNormal);
        for (int k = 0; k < 3; ++k) {
            Vertex vx{p[k], faceNormal, {0, 0}};
            if (corners[k]->normal >= 0)
                vx.normal = normals_[static_cast<size_t>(corners[k]->normal)];
            if (corners[k]->uv >= 0) vx.uv = uvs_[static_cast<size_t>(corners[k]->uv)];
            // Corners are not shared between triangles, so the index is simply the number of the
            // vertex about to be added. WeldVertices can merge equal ones later.
            mesh_.indices.push_back(static_cast<uint32_t>(mesh_.vertices.size()));
            mesh_.vertices.push_back(vx);
        }
    }

    std::string name_;
    size_t line_ = 0;
    std::vector<Vector3> positions_, normals_;
    std::vector<Vector2> uvs_;
    std::vector<Corner> corners_;
    MeshData mesh_;
};

}  // namespace

MeshData ParseObj(std::string_view text, std::string_view name) {
    return ObjParser(name).Parse(text);
}

MeshData LoadObj(const std::filesystem::path& scenesDir, std::string_view path) {
    std::string text;
    try {
        text = engine::ReadAssetFile(scenesDir, path, {".obj"});
    } catch (const engine::AssetFileError& error) {
        // Reading errors are rethrown as the same type the parser uses, so a caller has one kind
        // of exception to catch.
        throw std::runtime_error(std::string("model: ") + error.what());
    }
    return ParseObj(text, path);
}

// Walks the triangles once and gives a key the next free number when it first appears. If vertex 3
// equals 0 and 5 equals 2, the indices 0 1 2 3 4 5 become 0 1 2 0 3 2 with sources 0 1 2 4.
// Vertices that no triangle uses drop out.
Welded WeldVertices(const std::vector<uint32_t>& indices, const std::vector<uint32_t>& keys,
                    size_t stride) {
    Welded welded;
    welded.indices.reserve(indices.size());
    // Each key's bytes as the map's key: equal bits, one vertex.
    const char* bytes = reinterpret_cast<const char*>(keys.data());
    const size_t size = stride * sizeof(uint32_t);
    std::unordered_map<std::string_view, uint32_t> shared;
    for (uint32_t i : indices) {
        // With a stride of 3 words, vertex 5 has bytes 60 to 71. The map holds views into `keys`,
        // not copies. Comparing bits keeps 0.0 and -0.0 apart.
        const std::string_view key(bytes + size * i, size);
        auto [at, added] = shared.try_emplace(key, static_cast<uint32_t>(welded.sources.size()));
        if (added) welded.sources.push_back(i);
        welded.indices.push_back(at->second);
    }
    return welded;
}

bool FlatShaded(const std::vector<engine::ModelVertex>& vertices, const uint32_t* first,
                size_t count) {
    for (size_t t = 0; t + 2 < count; t += 3) {
        const engine::ModelVertex* corner[3] = {&vertices[first[t]], &vertices[first[t + 1]],
                                                &vertices[first[t + 2]]};
        const Vector3 face = glm::cross(corner[1]->position - corner[0]->position,
                                        corner[2]->position - corner[0]->position);
        const float length = glm::length(face);
        if (!(length > 1e-12f)) continue;
        for (const engine::ModelVertex* v : corner) {
            const float normal = glm::length(v->normal);
            // Compares the cosine of the angle without dividing: 0.9998 is about 1.1 degrees. A
            // zero normal fails, as 0 is not greater than 0, and so does a normal pointing the
            // opposite way.
            if (!(glm::dot(face, v->normal) > 0.9998f * length * normal)) return false;
        }
    }
    return true;
}

}  // namespace client
